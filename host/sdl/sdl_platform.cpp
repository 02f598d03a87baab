/*
 * Implements the platform on SDL2: a window that shows the game picture through a streaming
 * texture, event translation into window messages, a timer thread, message boxes and audio output.
 * sdl_platform_create starts SDL, builds the objects and wires them together: the menu UI draws
 * and lays out through callbacks into the window, and its commands are posted into the event
 * queue. SDL events flow through SdlEvents::translate, which offers each one to the UI first and
 * then turns it into zero or more messages on one queue that also holds posted messages.
 * SdlPlatform's destructor tears the parts down in an order that keeps every reference valid until
 * its user is gone.
 */
#include "host/sdl/sdl_platform.h"

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "host/frame_store.h"
#include "host/input_tracker.h"
#include "host/main_window.h"
#include "host/message_queue.h"
#include "host/sdl/display_lost.h"
#include "host/sdl/sdl_joystick.h"
#include "host/sdl/sdl_keymap.h"
#include "host/sdl/sdl_ui.h"
#include "host/sdl/sdl_record.h"
#include "host/sjis.h"
#include "host/virtual_keys.h"

namespace r72 {

namespace {

// ---- window --------------------------------------------------------------

class SdlWindow : public Window {
public:
    // Destroys in the reverse order of creation; after a failed open() it frees whatever had
    // already been made.
    ~SdlWindow() override
    {
        if (texture_) SDL_DestroyTexture(texture_);
        if (renderer_) SDL_DestroyRenderer(renderer_);
        if (window_) SDL_DestroyWindow(window_);
    }

    // True for positive sizes up to 16384 in each direction, and only when the first display's
    // desktop mode can be read; the mode itself is not compared with the size.
    bool can_open(int width, int height) override
    {
        SDL_DisplayMode mode;
        if (width <= 0 || height <= 0 || SDL_GetDesktopDisplayMode(0, &mode) != 0)
            return false;
        return width <= 16384 && height <= 16384;
    }

    bool open(int width, int height, std::string_view title_sjis) override
    {
        // The window starts hidden until show(); the title is converted from Shift JIS to UTF-8
        // for SDL.
        window_ = SDL_CreateWindow(sjis_to_utf8(title_sjis).c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   width, height, SDL_WINDOW_HIDDEN | SDL_WINDOW_ALLOW_HIGHDPI);
        if (!window_)
            return false;
        // An accelerated renderer synchronised to the display is tried first, the software
        // renderer only if that fails.
        renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
        if (!renderer_)
            renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
        if (!renderer_)
            return false;
        // 24-bit BGR at the picture's size, 3 bytes a pixel, which is why present() offsets a row
        // by x * 3.
        texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_BGR24, SDL_TEXTUREACCESS_STREAMING, width, height);
        if (!texture_)
            return false;
        // The logical size makes SDL scale the picture (aspect kept) and
        // report pointer positions in the game's own coordinates.
        width_ = width;
        height_ = height;
        // Keeps a copy of the picture, which present() uploads from and last_frame() returns.
        frame_.resize(width, height);
        // set_ui() runs before open() in sdl_platform_create, so the UI is attached to the new
        // window here.
        if (ui_)
            ui_->attach(window_, renderer_);
        // Sizes the window for the picture and the bar, then draws it once.
        layout();
        return true;
    }

    void set_title(std::string_view title_sjis) override
    {
        if (window_) SDL_SetWindowTitle(window_, sjis_to_utf8(title_sjis).c_str());
    }
    void show() override
    {
        if (window_) SDL_ShowWindow(window_);
    }
    int client_width() const override { return width_; }
    int client_height() const override { return height_; }

    void set_fullscreen(bool on) override
    {
        // Asking for the mode already in effect does nothing.
        if (!window_ || on == fullscreen_)
            return;
        SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
        fullscreen_ = on;
        // Whole-number scaling when the screen holds at least one copy of
        // the picture; otherwise the largest aspect-kept fit.
        int out_w = 0, out_h = 0;
        SDL_GetRendererOutputSize(renderer_, &out_w, &out_h);
        // In full screen a 640x480 picture on a 1920x1080 output meets the test and gets
        // whole-number scaling; on an output only 400 rows high it gets the fractional aspect-kept
        // fit. The output size is read after the mode switch.
        SDL_RenderSetIntegerScale(renderer_, (on && out_w >= width_ && out_h >= height_) ? SDL_TRUE : SDL_FALSE);
        layout();
    }
    bool fullscreen() const override { return fullscreen_; }

    void present(const FrameView& frame, const PixelRect& area) override
    {
        if (!texture_)
            return;
        // Copies the area into frame_ and gets back the rectangle actually copied; an empty one
        // means nothing to upload or draw.
        const PixelRect copied = frame_.update(frame, area);
        if (copied.w <= 0)
            return;
        // Only the changed rectangle goes to the streaming texture.
        SDL_Rect rect{copied.x, copied.y, copied.w, copied.h};
        // Uploads from the stored copy, not the caller's frame: for a rectangle at x = 10 the
        // source starts 30 bytes into row y, with the stored row stride.
        SDL_UpdateTexture(texture_, &rect, frame_.row(copied.y) + copied.x * 3, frame_stride(width_));
        redraw();
    }

    // The last picture presented, as held in frame_.
    FrameView last_frame() const override { return frame_.view(); }

    void raise() override
    {
        if (window_) SDL_RaiseWindow(window_);
    }
    void restore() override
    {
        if (window_) SDL_RestoreWindow(window_);
    }

    void move_to(int x, int y) override
    {
        if (window_) SDL_SetWindowPosition(window_, x, y);
    }
    PixelRect position() const override
    {
        int x = 0, y = 0;
        if (window_) SDL_GetWindowPosition(window_, &x, &y);
        // Position comes from SDL, but the size is the picture's and leaves out the menu bar rows.
        return {x, y, width_, height_};
    }
    void desktop(PixelRect& all_displays, int& primary_width, int& primary_height) const override
    {
        // Pre-filled with 640x480 at the origin before display 0 is asked for its bounds.
        SDL_Rect bounds{0, 0, 640, 480};
        SDL_GetDisplayBounds(0, &bounds);
        primary_width = bounds.w;
        primary_height = bounds.h;
        int left = bounds.x, top = bounds.y, right = bounds.x + bounds.w, bottom = bounds.y + bounds.h;
        // Takes the bounding box of all displays, skipping any whose bounds cannot be read: a
        // 1920x1080 primary at 0,0 beside a 1280x1024 display at -1280,0 gives -1280,0 with a size
        // of 3200x1080.
        for (int i = 1; i < SDL_GetNumVideoDisplays(); ++i) {
            SDL_Rect other;
            if (SDL_GetDisplayBounds(i, &other) != 0)
                continue;
            left = std::min(left, other.x);
            top = std::min(top, other.y);
            right = std::max(right, other.x + other.w);
            bottom = std::max(bottom, other.y + other.h);
        }
        all_displays = {left, top, right - left, bottom - top};
    }

    void set_cursor_visible(bool visible) override { SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE); }
    void set_mouse_capture(bool on) override { SDL_CaptureMouse(on ? SDL_TRUE : SDL_FALSE); }
    void set_screen_saver_allowed(bool allowed) override
    {
        if (allowed) SDL_EnableScreenSaver();
        else SDL_DisableScreenSaver();
    }

    // Draws the window's whole content; it runs after each present, on layout and from
    // set_fullscreen.
    void redraw()
    {
        if (!renderer_) return;
        if (ui_ && ui_->bar_height() > 0) {
            // While the bar has height, the UI draws the frame instead, and it reaches
            // draw_picture through the link set in sdl_platform_create; nothing is presented here
            // in that case.
            ui_->draw_overlay();
            return;
        }
        draw_picture();
        SDL_RenderPresent(renderer_);
    }

    // The game picture under the menu bar (in a window the bar takes its
    // own rows above the picture).
    void draw_picture()
    {
        if (!renderer_) return;
        const int top = picture_top();
        // The logical size makes SDL scale the picture (aspect kept) and
        // report pointer positions in the game's own coordinates.
        SDL_RenderSetLogicalSize(renderer_, width_, height_ + top);
        // The clear fills the bar's rows and any letterbox borders with black before the picture
        // is copied below the bar.
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
        SDL_Rect picture{0, top, width_, height_};
        SDL_RenderCopy(renderer_, texture_, nullptr, &picture);
    }

    // The window is sized for the picture and, in a window, the bar.
    void layout()
    {
        if (!window_) return;
        // Only a windowed window is resized; in full screen the window keeps the desktop's size
        // and the logical size alone places the picture.
        if (!fullscreen_)
            SDL_SetWindowSize(window_, width_, height_ + picture_top());
        SDL_RenderSetLogicalSize(renderer_, width_, height_ + picture_top());
        redraw();
    }

    // Rows the bar takes above the picture: 0 without a UI or in full screen, where the bar does
    // not push the picture down.
    int picture_top() const { return ui_ && !fullscreen_ ? ui_->bar_height() : 0; }
    void set_ui(SdlUi* ui) { ui_ = ui; }

    SDL_Window* handle() const { return window_; }

private:
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    SdlUi* ui_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    bool fullscreen_ = false;
    FrameStore frame_;
};

// ---- events --------------------------------------------------------------

class SdlInput : public InputTracker {
public:
    bool toggle_on(uint32_t vk) override
    {
        // Caps Lock is read from SDL's modifier state; every other toggle comes from the tracker.
        if (vk == vk::capital)
            return (SDL_GetModState() & KMOD_CAPS) != 0;
        return InputTracker::toggle_on(vk);
    }
    void set_toggle(uint32_t vk, bool on) override
    {
        // SDL can only change its own idea of the toggle; the keyboard's
        // light stays as the system has it.
        if (vk == vk::capital) {
            SDL_Keymod mod = SDL_GetModState();
            SDL_SetModState(static_cast<SDL_Keymod>(on ? (mod | KMOD_CAPS) : (mod & ~KMOD_CAPS)));
        }
        // The tracker is updated for every key, Caps Lock included, so both views agree.
        InputTracker::set_toggle(vk, on);
    }
};

// One queue, posted_, holds messages translated from SDL events and messages given to post(); poll
// and wait always hand those out before reading more SDL events.
class SdlEvents : public EventQueue {
public:
    SdlEvents(SdlInput& input, SdlJoystick& joystick, SdlWindow& window, SdlUi& ui)
        : input_(input), joystick_(joystick), window_(window), ui_(ui)
    {
        // The wake event type; when SDL has no type left to give this is (uint32_t)-1, and post()
        // then only queues without waking.
        wake_event_ = SDL_RegisterEvents(1);
    }

    bool poll(WindowMessage& out) override
    {
        if (take_posted(out))
            return true;
        SDL_Event event;
        // SDL events are translated one at a time and only until one yields a message; the rest
        // stay in SDL's queue for the next call.
        while (SDL_PollEvent(&event)) {
            translate(event);
            if (take_posted(out))
                return true;
        }
        return false;
    }

    bool wait(WindowMessage& out, uint32_t timeout_ms) override
    {
        const uint32_t start = SDL_GetTicks();
        for (;;) {
            if (poll(out))
                return true;
            // Unsigned subtraction keeps the elapsed time right across a wrap of the tick counter;
            // with a 100 ms timeout and 30 ms spent, the next wait is at most 70 ms.
            const uint32_t spent = SDL_GetTicks() - start;
            if (spent >= timeout_ms)
                return false;
            SDL_Event event;
            if (SDL_WaitEventTimeout(&event, static_cast<int>(timeout_ms - spent)))
                translate(event);
        }
    }

    void post(const WindowMessage& message) override
    {
        posted_.push(message);
        // Wake a waiting main thread.
        if (wake_event_ != static_cast<uint32_t>(-1)) {
            SDL_Event wake{};
            wake.type = wake_event_;
            SDL_PushEvent(&wake);
        }
    }

private:
    bool take_posted(WindowMessage& out) { return posted_.take(out); }
    void push(const WindowMessage& message) { posted_.push(message); }

    void translate(const SDL_Event& event)
    {
        // The menu bar takes what happens over it and in its open menus.
        if (ui_.handle(event))
            return;
        int x = 0, y = 0;
        // Pointer positions are shifted up by the bar's rows, so with a 20-row bar an SDL y of 25
        // becomes 5 and the picture's first row is 0.
        const int top = window_.picture_top();
        switch (event.type) {
        case SDL_QUIT:
            push({wm::close, 0, 0});
            break;
        case SDL_WINDOWEVENT:
            switch (event.window.event) {
            case SDL_WINDOWEVENT_CLOSE: push({wm::close, 0, 0}); break;
            // A paint message; the screen output's hook answers it by repainting the whole window.
            case SDL_WINDOWEVENT_EXPOSED: push({wm::paint, 0, 0}); break;
            // The maximise button asks for full screen.
            case SDL_WINDOWEVENT_MAXIMIZED: push({maximise_message, 0, 0}); break;
            case SDL_WINDOWEVENT_FOCUS_GAINED: push({wm::activate_app, 1, 0}); break;
            case SDL_WINDOWEVENT_FOCUS_LOST:
                // Held keys and buttons are released before the focus message, so none stays down
                // while their release goes to another window.
                input_.release_all();
                push({wm::activate_app, 0, 0});
                break;
            default: break;
            }
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            // Keys that map to 0 are dropped.
            if (uint32_t vk = sdl_key_to_virtual_key(event.key.keysym.sym))
                push(input_.key(vk, event.type == SDL_KEYDOWN));
            break;
        case SDL_TEXTINPUT:
            // The UTF-8 text becomes Shift JIS and each byte is its own character message, so a
            // two-byte character arrives as two messages in order.
            for (unsigned char byte : utf8_to_sjis(event.text.text))
                push({wm::character, byte, 1});
            break;
        case SDL_MOUSEMOTION:
            push(input_.mouse_move(event.motion.x, event.motion.y - top));
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            const bool down = event.type == SDL_MOUSEBUTTONDOWN;
            x = event.button.x;
            y = event.button.y - top;
            const uint32_t t = event.button.timestamp;
            // Only the left, right and middle buttons send messages; the event's millisecond
            // timestamp is handed to the tracker with the position.
            if (event.button.button == SDL_BUTTON_LEFT) push(input_.mouse_button(MouseButton::left, down, x, y, t));
            else if (event.button.button == SDL_BUTTON_RIGHT) push(input_.mouse_button(MouseButton::right, down, x, y, t));
            else if (event.button.button == SDL_BUTTON_MIDDLE) push(input_.mouse_button(MouseButton::middle, down, x, y, t));
            break;
        }
        case SDL_MOUSEWHEEL:
            // A zero delta, as from a purely sideways scroll, sends nothing.
            if (const int delta = sdl_wheel_delta(event.wheel))
                push(input_.wheel(delta));
            break;
        case SDL_CONTROLLERDEVICEADDED:
        case SDL_CONTROLLERDEVICEREMOVED:
        case SDL_CONTROLLERAXISMOTION:
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            // Controller events send no message and the changed flag is ignored; the new state
            // waits for the timer thread's read().
            joystick_.handle(event);
            break;
        default:
            break;
        }
    }

    SdlInput& input_;
    SdlJoystick& joystick_;
    SdlWindow& window_;
    SdlUi& ui_;
    uint32_t wake_event_;
    MessageQueue posted_;
};

// ---- clock and timer -----------------------------------------------------

class SdlClock : public Clock {
public:
    // Stops and joins the timer thread, so no tick runs after destruction.
    ~SdlClock() override { stop_timer(); }

    uint32_t milliseconds() override { return SDL_GetTicks(); }
    void sleep(uint32_t ms) override { SDL_Delay(ms); }

    bool start_timer(uint32_t period_ms, std::function<void()> tick) override
    {
        // Any running timer is stopped first, so at most one timer thread exists; a zero period is
        // refused with no timer left running.
        stop_timer();
        if (period_ms == 0)
            return false;
        running_ = true;
        thread_ = std::thread([this, period_ms, tick = std::move(tick)] {
            auto next = std::chrono::steady_clock::now();
            while (running_) {
                // Deadlines count from the start, so ticks do not drift: with a 10 ms period they
                // aim at start + 10, + 20 and so on, and after a late tick sleep_until returns at
                // once until the schedule is caught up.
                next += std::chrono::milliseconds(period_ms);
                std::this_thread::sleep_until(next);
                // Checked again after sleeping, so a stop during the sleep yields no further tick.
                if (running_)
                    tick();
            }
        });
        return true;
    }

    void stop_timer() override
    {
        // Joining can wait up to one period while the thread sleeps toward its next deadline.
        running_ = false;
        if (thread_.joinable())
            thread_.join();
    }

private:
    std::atomic<bool> running_{false};
    std::thread thread_;
};

// ---- message boxes -------------------------------------------------------

class SdlBoxes : public MessageBoxes {
public:
    explicit SdlBoxes(SdlWindow& window) : window_(window) {}

    BoxAnswer show(BoxKind kind, std::string_view title_sjis, std::string_view text_sjis) override
    {
        const std::string title = sjis_to_utf8(title_sjis);
        const std::string text = sjis_to_utf8(text_sjis);
        // Button id 1 is the affirmative answer and 0 the negative; Return chooses the first
        // button and Escape the second.
        const SDL_MessageBoxButtonData ok_cancel[] = {
            {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, "OK"},
            {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "Cancel"},
        };
        const SDL_MessageBoxButtonData yes_no[] = {
            {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, "Yes"},
            {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "No"},
        };
        const SDL_MessageBoxButtonData ok_only[] = {
            {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 1, "OK"},
        };
        SDL_MessageBoxData data{};
        data.flags = kind == BoxKind::error ? SDL_MESSAGEBOX_ERROR : SDL_MESSAGEBOX_INFORMATION;
        // The box is parented to the game window.
        data.window = window_.handle();
        data.title = title.c_str();
        data.message = text.c_str();
        switch (kind) {
        case BoxKind::confirm: data.buttons = ok_cancel; data.numbuttons = 2; break;
        case BoxKind::question: data.buttons = yes_no; data.numbuttons = 2; break;
        default: data.buttons = ok_only; data.numbuttons = 1; break;
        }
        int pressed = 0;  // closing the box counts as Cancel / No
        if (SDL_ShowMessageBox(&data, &pressed) != 0)
            pressed = kind == BoxKind::error || kind == BoxKind::info;
        if (kind == BoxKind::question)
            return pressed == 1 ? BoxAnswer::yes : BoxAnswer::no;
        if (kind == BoxKind::confirm)
            return pressed == 1 ? BoxAnswer::ok : BoxAnswer::cancel;
        // Error, info and any other kind always answer OK.
        return BoxAnswer::ok;
    }

private:
    SdlWindow& window_;
};

// ---- audio ---------------------------------------------------------------

class SdlAudio : public AudioOutput {
public:
    ~SdlAudio() override { close(); }

    bool available() override
    {
        // The audio subsystem starts on the first call; a failed start is tried again on the next
        // call, since initialised_ stays false.
        if (!initialised_)
            initialised_ = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
        return initialised_ && SDL_GetNumAudioDevices(0) != 0;
    }

    bool open(int rate, AudioFill fill) override
    {
        // Refused when audio is unavailable or a device is already open.
        if (!available() || device_)
            return false;
        fill_ = std::move(fill);
        SDL_AudioSpec want{}, have{};
        want.freq = rate;
        want.format = AUDIO_S16SYS;
        want.channels = 2;
        want.samples = 1024;
        // Runs on SDL's audio thread; each frame is two channels of 16-bit samples, 4 bytes, so a
        // 4096-byte buffer asks fill_ for 1024 frames.
        want.callback = [](void* self, Uint8* stream, int bytes) {
            auto* audio = static_cast<SdlAudio*>(self);
            audio->fill_(reinterpret_cast<int16_t*>(stream), static_cast<size_t>(bytes) / 4);
        };
        want.userdata = this;
        // With no allowed changes SDL converts to the requested format; the device opens paused,
        // and pause(false) starts the callback.
        device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        return device_ != 0;
    }

    void pause(bool paused) override
    {
        if (device_) SDL_PauseAudioDevice(device_, paused ? 1 : 0);
    }

    void close() override
    {
        if (device_) SDL_CloseAudioDevice(device_);
        // Cleared so a second close and the destructor do nothing.
        device_ = 0;
    }

    void lock() override
    {
        // Holding the lock keeps the callback from running while data that fill_ reads changes.
        if (device_) SDL_LockAudioDevice(device_);
    }
    void unlock() override
    {
        if (device_) SDL_UnlockAudioDevice(device_);
    }

private:
    bool initialised_ = false;
    SDL_AudioDeviceID device_ = 0;
    AudioFill fill_;
};

struct SdlPlatform : Platform {
    ~SdlPlatform() override
    {
        // The devices go first, then SDL itself.
        audio.reset();
        clock.reset();
        boxes.reset();
        // The event queue and the boxes hold references to the window, UI and joystick, so they go
        // before those.
        events.reset();
        joystick.reset();
        ui.reset();
        window.reset();
        // SDL itself ends only after every object that uses it has been destroyed.
        SDL_Quit();
    }
};

}  // namespace

std::unique_ptr<Platform> sdl_platform_create(const Options& options, std::string& error)
{
    // SDL installs no signal handlers of its own, and a click that focuses the window is also
    // passed to the game.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
        error = std::string("no display is available (") + SDL_GetError() +
                "); run with --headless to play without a window";
        return nullptr;
    }
    // SDL falls back to its off-screen driver when there is no display;
    // that is only wanted when asked for by name.
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* requested = SDL_getenv("SDL_VIDEODRIVER");
    // An off-screen driver is accepted only when the SDL_VIDEODRIVER variable names it, matched
    // without regard to case.
    if (driver && (SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0) &&
        !(requested && SDL_strcasecmp(requested, driver) == 0)) {
        SDL_Quit();
        error = "no display is available; run with --headless to play without a window";
        return nullptr;
    }
    // The lost-display handler is installed only for the X11 driver.
    if (driver && SDL_strcmp(driver, "x11") == 0)
        display_lost_handler_install();
    // A failed controller start is not checked; no controller events then arrive and the joystick
    // stays at its default state.
    SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);

    auto platform = std::make_unique<SdlPlatform>();
    platform->options = options;
    auto window = std::make_unique<SdlWindow>();
    auto input = std::make_unique<SdlInput>();
    auto joystick = std::make_unique<SdlJoystick>();
    // The UI's links call the window through this pointer; the platform destroys the UI before the
    // window, so the links never outlive it.
    SdlWindow* shown = window.get();
    SdlUi::Links links;
    links.draw_picture = [shown] { shown->draw_picture(); };
    links.layout_changed = [shown] { shown->layout(); };
    links.fullscreen = [shown] { return shown->fullscreen(); };
    auto ui = std::make_unique<SdlUi>(std::move(links));
    window->set_ui(ui.get());
    auto events = std::make_unique<SdlEvents>(*input, *joystick, *window, *ui);
    SdlEvents* queue = events.get();
    // Menu commands become command messages carrying the id, and post() also wakes a main thread
    // waiting in wait().
    ui->set_command_sink([queue](uint32_t id) { queue->post({wm::command, id, 0}); });
    platform->events = std::move(events);
    platform->ui = std::move(ui);
    // The boxes keep a reference to the window object, which stays at the same address after it
    // moves into the platform.
    platform->boxes = std::make_unique<SdlBoxes>(*window);
    platform->window = std::move(window);
    platform->input = std::move(input);
    platform->joystick = std::move(joystick);
    platform->clock = std::make_unique<SdlClock>();
    platform->audio = std::make_unique<SdlAudio>();
    platform->paths = host_paths_resolve(options.config_dir, options.data_dir);
    // A failed recording set-up returns null, and destroying the platform object then ends SDL
    // through its destructor.
    if (!options.record_file.empty() && !sdl_record_install(*platform, error))
        return nullptr;
    return platform;
}

}  // namespace r72
