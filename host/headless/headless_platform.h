// The headless backend: no window and no sound device. Time is a virtual
// clock that moves only when the engine waits or sleeps, input comes from
// a file of timed events, message boxes are answered by a policy and
// logged, and the presented picture is kept for dumps. The same game and
// input always give the same frames and files.
#pragma once

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/frame_store.h"
#include "host/headless/input_script.h"
#include "host/message_queue.h"
#include "host/input_tracker.h"
#include "host/platform.h"

namespace r72 {

class HeadlessClock : public Clock {
public:
    // A limit of 0 or less means no limit.
    explicit HeadlessClock(int64_t limit_ms) : limit_(limit_ms) {}

    uint32_t milliseconds() override { return static_cast<uint32_t>(now_); }
    void sleep(uint32_t ms) override { advance_to(now_ + ms); }
    // Called each time the clock has moved (the sound device mixes up to
    // the new time).
    void set_moved_hook(std::function<void()> hook) { moved_ = std::move(hook); }
    bool start_timer(uint32_t period_ms, std::function<void()> tick) override;
    void stop_timer() override;

    int64_t now() const { return now_; }
    // The time of the next timer tick, or -1 without a timer.
    int64_t next_tick() const;
    // Moves the clock to `time`, running each timer tick on the way at its
    // own time. Reaching the limit ends the engine with code 124.
    void advance_to(int64_t time);

private:
    int64_t now_ = 0;
    int64_t limit_;
    uint32_t period_ = 0;
    int64_t next_tick_ = 0;
    std::function<void()> tick_;
    std::function<void()> moved_;
};

class HeadlessJoystick : public Joystick {
public:
    JoystickState read() override { return state_; }
    void set(const JoystickState& state) { state_ = state; }

private:
    JoystickState state_;
};

// Where the timed input of a virtual-clock run comes from: an input file,
// or a live window whose events are being recorded.
class InputSource {
public:
    virtual ~InputSource() = default;
    // Appends the events that reach the engine at the first look for input
    // at `now` (the clock has moved since the last look, or this is the
    // first one).
    virtual void take_due(int64_t now, std::vector<InputEvent>& out) = 0;
    // While the engine waits for a message: the time, after `now` and at
    // most `until`, at which to look for input next.
    virtual int64_t next_look(int64_t now, int64_t until) = 0;
};

// The events of an input file, each at its own time.
class ScriptSource : public InputSource {
public:
    explicit ScriptSource(std::vector<InputEvent> script) : script_(std::move(script)) {}
    void take_due(int64_t now, std::vector<InputEvent>& out) override;
    int64_t next_look(int64_t now, int64_t until) override;
    size_t pending() const { return script_.size() - next_; }

private:
    std::vector<InputEvent> script_;
    size_t next_ = 0;
};

// The message queue of a virtual-clock run. Input events become window
// messages here, in the same way whether they come from a file or from a
// window being recorded, so that a recording replays to the same messages.
class HeadlessEvents : public EventQueue {
public:
    HeadlessEvents(HeadlessClock& clock, InputTracker& tracker, HeadlessJoystick& joystick,
                   std::vector<InputEvent> script);
    HeadlessEvents(HeadlessClock& clock, InputTracker& tracker, HeadlessJoystick& joystick,
                   std::unique_ptr<InputSource> source);

    bool poll(WindowMessage& out) override;
    bool wait(WindowMessage& out, uint32_t timeout_ms) override;
    void post(const WindowMessage& message) override;

    // Scripted events not yet delivered (0 for a live source).
    size_t pending_script_events() const;

private:
    void deliver_due();
    void deliver(const InputEvent& event);
    bool take(WindowMessage& out);

    HeadlessClock& clock_;
    InputTracker& tracker_;
    HeadlessJoystick& joystick_;
    std::unique_ptr<InputSource> source_;
    int64_t last_look_ = -1;
    std::vector<InputEvent> due_;
    MessageQueue queue_;
};

class HeadlessWindow : public Window {
public:
    explicit HeadlessWindow(std::string frames_dir) : frames_dir_(std::move(frames_dir)) {}

    bool can_open(int width, int height) override;
    bool open(int width, int height, std::string_view title_sjis) override;
    void set_title(std::string_view title_sjis) override { title_ = title_sjis; }
    void show() override { shown_ = true; }
    int client_width() const override { return width_; }
    int client_height() const override { return height_; }
    void set_fullscreen(bool on) override { fullscreen_ = on; }
    bool fullscreen() const override { return fullscreen_; }
    void present(const FrameView& frame, const PixelRect& area) override;
    FrameView last_frame() const override;
    // Unseen, presents are only counted: nothing keeps them. A window that
    // dumps its frames stays seen.
    bool seen() const override { return seen_; }
    void set_seen(bool seen) override { seen_ = seen || !frames_dir_.empty(); }
    void set_cursor_visible(bool) override {}
    void set_mouse_capture(bool) override {}
    void set_screen_saver_allowed(bool) override {}

    const std::string& title() const { return title_; }
    bool shown() const { return shown_; }
    int present_count() const { return presents_; }

private:
    std::string frames_dir_;
    bool seen_ = true;
    std::string title_;
    int width_ = 0;
    int height_ = 0;
    bool shown_ = false;
    bool fullscreen_ = false;
    int presents_ = 0;
    FrameStore frame_;
};

// Answers the boxes by the answers of the input file in order, then by the
// policy, and writes one line per box to standard error:
//   r72: message box: KIND "CAPTION" "TEXT" -> ANSWER
// (UTF-8, line ends in the text written as \n). An answer that does not
// fit the box counts as its yes or no: ok and yes, cancel and no.
class HeadlessBoxes : public MessageBoxes {
public:
    explicit HeadlessBoxes(BoxAnswer policy, std::vector<BoxAnswer> answers = {})
        : policy_(policy), answers_(std::move(answers))
    {
    }
    BoxAnswer show(BoxKind kind, std::string_view title_sjis, std::string_view text_sjis) override;

    // Every line written so far, for tests.
    const std::vector<std::string>& log() const { return log_; }

private:
    BoxAnswer policy_;
    std::vector<BoxAnswer> answers_;
    size_t next_answer_ = 0;
    std::vector<std::string> log_;
};

// A sound device on the virtual clock: whenever the clock moves, the fill
// runs for the frames up to the new time (frame n belongs to virtual time
// n / rate seconds), so a run mixes the same samples at the same times on
// every machine. With a dump file every frame of the run, silence while
// the device is closed or paused included, is written to it as a 16-bit
// stereo WAV file at 44,100 Hz.
class HeadlessAudio : public AudioOutput {
public:
    static constexpr int dump_rate = 44100;

    HeadlessAudio(HeadlessClock& clock, std::string dump_path);
    ~HeadlessAudio() override;

    bool available() override { return true; }
    bool open(int rate, AudioFill fill) override;
    void pause(bool paused) override;
    void close() override;
    // The main thread is about to change what the fill reads: everything up
    // to now is mixed first.
    void lock() override { catch_up(); }
    void unlock() override {}

    // Mixes (and dumps) the frames up to the clock's time.
    void catch_up();
    // Frames produced since the start of the run.
    int64_t frames_done() const { return done_; }

private:
    void write_dump(const int16_t* samples, size_t frames);
    void finish_dump();

    HeadlessClock& clock_;
    std::string dump_path_;
    std::FILE* dump_ = nullptr;
    AudioFill fill_;
    bool open_ = false;
    bool paused_ = true;
    bool mixing_ = false;
    int64_t done_ = 0;
    std::vector<int16_t> samples_;
    std::vector<uint8_t> bytes_;
};

// Builds a headless platform from the options: reads the input file (false
// with `error` when it cannot be read or parsed).
std::unique_ptr<Platform> headless_platform_create(const Options& options, std::string& error);

}  // namespace r72
