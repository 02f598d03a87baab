// Sound output: one stereo 16-bit stream that the device pulls from a
// callback. The mixer that fills it belongs to the audio subsystem.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

namespace r72 {

// Fills `frames` stereo frames (2 * frames samples, left first).
using AudioFill = std::function<void(int16_t* samples, size_t frames)>;

class AudioOutput {
public:
    virtual ~AudioOutput() = default;

    // True when a sound device can be opened at all.
    virtual bool available() = 0;
    // Opens the device at `rate` frames per second, paused. False when no
    // device can be opened.
    virtual bool open(int rate, AudioFill fill) = 0;
    virtual void pause(bool paused) = 0;
    virtual void close() = 0;
    // Keeps the fill callback from running while the caller changes what it
    // reads (the callback runs on the device's thread).
    virtual void lock() = 0;
    virtual void unlock() = 0;
};

}  // namespace r72
