// The main window: one top-level window with a client area of the screen's
// size. The engine hands it finished frames; the backend shows them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace r72 {

// A 24-bit picture in the engine's pixel layout: rows top to bottom, each
// row padded to a multiple of 4 bytes, pixels as blue, green, red.
struct FrameView {
    const uint8_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    int stride = 0;  // bytes per row
};

struct PixelRect {
    int x = 0, y = 0, w = 0, h = 0;
};

constexpr int frame_stride(int width) { return (width * 3 + 3) & ~3; }

class Window {
public:
    virtual ~Window() = default;

    // True when a window with a client area of this size can be opened
    // (the display check of the graphics start-up).
    virtual bool can_open(int width, int height) = 0;
    // Creates the window, hidden, with the client size and a title in
    // Shift-JIS. False when no window can be made.
    virtual bool open(int width, int height, std::string_view title_sjis) = 0;
    virtual void set_title(std::string_view title_sjis) = 0;
    virtual void show() = 0;
    virtual int client_width() const = 0;
    virtual int client_height() const = 0;

    // Full screen keeps the client size: the picture is scaled with its
    // aspect kept, by a whole factor when one fits.
    virtual void set_fullscreen(bool on) = 0;
    virtual bool fullscreen() const = 0;

    // Shows `area` of `frame` (the frame has the client size). An empty
    // area shows the whole frame.
    virtual void present(const FrameView& frame, const PixelRect& area) = 0;
    // The whole picture as last presented (empty before the first present).
    virtual FrameView last_frame() const = 0;

    // False when nothing ever shows or reads the presented frames (a
    // headless run with no frame, screen or capture dump): work whose only
    // result is a picture on the screen may then be left undone.
    virtual bool seen() const { return true; }
    // Asks for an unseen window; one that is shown on a display stays seen.
    virtual void set_seen(bool) {}

    // Brings the window to the foreground (before a message box).
    virtual void raise() {}

    // The window's top-left corner on the desktop, where the system lets
    // the program place windows, and the desktop's extent: the union of the
    // displays, and the size of the primary one.
    virtual void move_to(int x, int y) { position_ = {x, y, 0, 0}; }
    virtual PixelRect position() const { return position_; }
    virtual void desktop(PixelRect& all_displays, int& primary_width, int& primary_height) const
    {
        all_displays = {0, 0, 1920, 1080};
        primary_width = 1920;
        primary_height = 1080;
    }

    // Undoes a maximise of the window by the player.
    virtual void restore() {}

    virtual void set_cursor_visible(bool visible) = 0;
    virtual void set_mouse_capture(bool on) = 0;
    // Blocks or allows the screen saver while the game runs.
    virtual void set_screen_saver_allowed(bool allowed) = 0;

protected:
    PixelRect position_;
};

}  // namespace r72
