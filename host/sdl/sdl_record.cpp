#include "host/sdl/sdl_record.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>

#include "host/headless/headless_platform.h"
#include "host/main_window.h"
#include "host/sdl/sdl_joystick.h"
#include "host/sdl/sdl_keymap.h"
#include "host/window_message.h"

namespace r72 {

namespace {

using WallClock = std::chrono::steady_clock;

// The virtual clock held back to the wall clock: a sleep or a wait lasts
// as long as it says, but the clock reads what a headless run would read.
// When the engine falls behind the wall clock the game runs slower; the
// virtual clock never skips ahead.
class PacedClock : public HeadlessClock {
public:
    PacedClock() : HeadlessClock(0), origin_(WallClock::now()) {}

    void sleep(uint32_t ms) override
    {
        const int64_t target = now() + ms;
        std::this_thread::sleep_until(origin_ + std::chrono::milliseconds(target));
        advance_to(target);
    }

    // Wall-clock milliseconds since the start.
    int64_t wall() const
    {
        return std::chrono::duration_cast<std::chrono::milliseconds>(WallClock::now() - origin_).count();
    }

private:
    WallClock::time_point origin_;
};

// The record file, written a batch of lines at a time and flushed after
// each, so that a crash loses nothing the engine has seen.
class RecordFile {
public:
    explicit RecordFile(std::FILE* file) : file_(file)
    {
        std::fputs("# r72 recording: replay with r72 --headless --input FILE GAME\n", file_);
        std::fflush(file_);
    }
    ~RecordFile() { std::fclose(file_); }
    RecordFile(const RecordFile&) = delete;
    RecordFile& operator=(const RecordFile&) = delete;

    void write(const InputEvent* events, size_t count)
    {
        for (size_t i = 0; i < count; ++i)
            std::fputs(input_event_format(events[i]).c_str(), file_);
        std::fflush(file_);
    }

private:
    std::FILE* file_;
};

// The window's message boxes, their answers written to the record.
class RecordedBoxes : public MessageBoxes {
public:
    RecordedBoxes(std::unique_ptr<MessageBoxes> boxes, std::shared_ptr<RecordFile> file, HeadlessClock& clock)
        : boxes_(std::move(boxes)), file_(std::move(file)), clock_(clock)
    {
    }

    BoxAnswer show(BoxKind kind, std::string_view title_sjis, std::string_view text_sjis) override
    {
        const BoxAnswer answer = boxes_->show(kind, title_sjis, text_sjis);
        InputEvent event;
        event.time = static_cast<uint32_t>(clock_.now());
        event.kind = InputEventKind::answer;
        event.value = static_cast<int64_t>(answer);
        file_->write(&event, 1);
        return answer;
    }

private:
    std::unique_ptr<MessageBoxes> boxes_;
    std::shared_ptr<RecordFile> file_;
    HeadlessClock& clock_;
};

// The window's events as input events, written to the record file as they
// are handed to the engine.
class WindowRecording : public InputSource {
public:
    WindowRecording(PacedClock& clock, std::shared_ptr<RecordFile> file) : clock_(clock), file_(std::move(file)) {}

    void take_due(int64_t now, std::vector<InputEvent>& out) override
    {
        const size_t first = out.size();
        SDL_Event event;
        while (SDL_PollEvent(&event))
            translate(event, now, out);
        const bool caps = (SDL_GetModState() & KMOD_CAPS) != 0;
        if (caps != caps_) {
            caps_ = caps;
            add(now, InputEventKind::caps, out).value = caps;
        }
        if (out.size() > first)
            file_->write(&out[first], out.size() - first);
    }

    int64_t next_look(int64_t now, int64_t until) override
    {
        for (;;) {
            const int64_t wall = clock_.wall();
            if (wall >= until)
                return until;
            // An event in SDL's queue ends the wait; it stays there for the
            // next look.
            if (SDL_WaitEventTimeout(nullptr, static_cast<int>(until - wall)))
                return std::clamp(clock_.wall(), now + 1, until);
        }
    }

private:
    static InputEvent& add(int64_t now, InputEventKind kind, std::vector<InputEvent>& out)
    {
        InputEvent& event = out.emplace_back();
        event.time = static_cast<uint32_t>(now);
        event.kind = kind;
        return event;
    }

    static void add_message(int64_t now, uint32_t id, std::vector<InputEvent>& out)
    {
        add(now, InputEventKind::message, out).value = id;
    }

    static void add_point(InputEvent& event, int x, int y)
    {
        event.has_point = true;
        event.x = x;
        event.y = y;
    }

    void translate(const SDL_Event& event, int64_t now, std::vector<InputEvent>& out)
    {
        switch (event.type) {
        case SDL_QUIT: add(now, InputEventKind::close, out); break;
        case SDL_WINDOWEVENT:
            switch (event.window.event) {
            case SDL_WINDOWEVENT_CLOSE: add(now, InputEventKind::close, out); break;
            case SDL_WINDOWEVENT_EXPOSED: add_message(now, wm::paint, out); break;
            case SDL_WINDOWEVENT_MAXIMIZED: add_message(now, maximise_message, out); break;
            case SDL_WINDOWEVENT_FOCUS_GAINED: add(now, InputEventKind::focus, out).value = 1; break;
            case SDL_WINDOWEVENT_FOCUS_LOST: add(now, InputEventKind::focus, out).value = 0; break;
            default: break;
            }
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            if (uint32_t vk = sdl_key_to_virtual_key(event.key.keysym.sym))
                add(now, event.type == SDL_KEYDOWN ? InputEventKind::key_down : InputEventKind::key_up, out).value = vk;
            break;
        case SDL_TEXTINPUT:
            add(now, InputEventKind::text, out).text = event.text.text;
            break;
        case SDL_MOUSEMOTION:
            // Moves that come together reach the engine as one, the last.
            if (out.empty() || out.back().kind != InputEventKind::move || out.back().time != now)
                add(now, InputEventKind::move, out);
            add_point(out.back(), event.motion.x, event.motion.y);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (InputEventKind kind; button_kind(event.button.button, event.type == SDL_MOUSEBUTTONDOWN, kind))
                add_point(add(now, kind, out), event.button.x, event.button.y);
            break;
        case SDL_MOUSEWHEEL:
            if (const int delta = sdl_wheel_delta(event.wheel))
                add(now, InputEventKind::wheel, out).value = delta;
            break;
        case SDL_CONTROLLERDEVICEADDED:
        case SDL_CONTROLLERDEVICEREMOVED:
        case SDL_CONTROLLERAXISMOTION:
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            if (controller_.handle(event)) {
                const JoystickState state = controller_.read();
                if (!state.connected) {
                    add(now, InputEventKind::unplug, out);
                } else {
                    InputEvent& pad = add(now, InputEventKind::pad, out);
                    pad.value = state.buttons;
                    pad.x = state.x;
                    pad.y = state.y;
                }
            }
            break;
        default:
            break;
        }
    }

    static bool button_kind(uint8_t button, bool down, InputEventKind& kind)
    {
        switch (button) {
        case SDL_BUTTON_LEFT: kind = down ? InputEventKind::left_down : InputEventKind::left_up; return true;
        case SDL_BUTTON_RIGHT: kind = down ? InputEventKind::right_down : InputEventKind::right_up; return true;
        case SDL_BUTTON_MIDDLE: kind = down ? InputEventKind::middle_down : InputEventKind::middle_up; return true;
        default: return false;
        }
    }

    PacedClock& clock_;
    std::shared_ptr<RecordFile> file_;
    SdlJoystick controller_;
    bool caps_ = false;
};

}  // namespace

bool sdl_record_install(Platform& platform, std::string& error)
{
    std::FILE* file = std::fopen(platform.options.record_file.c_str(), "w");
    if (!file) {
        error = "cannot write the record file " + platform.options.record_file;
        return false;
    }
    auto record = std::make_shared<RecordFile>(file);
    auto clock = std::make_unique<PacedClock>();
    auto tracker = std::make_unique<InputTracker>();
    auto joystick = std::make_unique<HeadlessJoystick>();
    auto source = std::make_unique<WindowRecording>(*clock, record);
    platform.boxes = std::make_unique<RecordedBoxes>(std::move(platform.boxes), record, *clock);
    platform.events = std::make_unique<HeadlessEvents>(*clock, *tracker, *joystick, std::move(source));
    // The sound is mixed on the virtual clock as in a headless run (and
    // dumped by --dump-audio), so that what the game learns of its sound
    // is the same in the replay.
    platform.audio = std::make_unique<HeadlessAudio>(*clock, platform.options.dump_audio);
    platform.clock = std::move(clock);
    platform.input = std::move(tracker);
    platform.joystick = std::move(joystick);
    platform.virtual_clock = true;
    return true;
}

}  // namespace r72
