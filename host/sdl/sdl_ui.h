// The menu bar and dialogs of the SDL backend, drawn with Dear ImGui over
// the game picture through SDL's renderer. In a window the bar sits above
// the picture (the window grows by its height); in full screen it appears
// over the picture while the pointer touches the top edge.
#pragma once

#include <SDL.h>

#include <functional>
#include <string>
#include <vector>

#include "host/host_ui.h"

namespace r72 {

class SdlUi : public HostUi {
public:
    // `draw_picture` draws the game picture with the renderer (no present);
    // `layout_changed` hears that the bar's height in window mode changed;
    // `command` receives a chosen menu command.
    struct Links {
        std::function<void()> draw_picture = [] {};
        std::function<void()> layout_changed = [] {};
        std::function<void(uint32_t)> command = [](uint32_t) {};
        std::function<bool()> fullscreen = [] { return false; };
    };

    explicit SdlUi(Links links) : links_(std::move(links)) {}
    ~SdlUi() override;

    // Starts drawing into the window once it exists; until then the bar is
    // only kept and dialogs answer as cancelled.
    void attach(SDL_Window* window, SDL_Renderer* renderer);

    void set_command_sink(std::function<void(uint32_t)> sink) { links_.command = std::move(sink); }

    // The height the bar takes above the picture in window mode (0 without a bar).
    int bar_height() const;
    // Offers an event to the bar: true when the bar took it (the game does
    // not see it).
    bool handle(const SDL_Event& event);
    // Draws the bar over the picture (in full screen only while revealed).
    void draw_overlay();

    void set_menu_bar(std::vector<MenuBarItem> bar, std::function<bool(uint32_t)> enabled_now) override;
    bool name_entry(NameEntryForm& form) override;
    bool file_picker(FilePickerForm& form) override;
    int form(FormDialog& dialog) override;
    void text_box(const std::string& title, const std::string& text) override;

private:
    void frame(const std::function<void()>& contents);
    bool bar_visible() const;
    void draw_bar();
    void draw_items(const std::vector<MenuBarItem>& items);
    // Runs a modal dialog: `contents` draws it each frame and returns false
    // once it ended; a window close ends it as cancelled.
    // Returns true when the window was closed.
    bool modal(const std::function<bool()>& contents, const std::function<void()>& tick);

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    int bar_height_ = 0;
    Links links_;
    std::vector<MenuBarItem> bar_;
    std::function<bool(uint32_t)> enabled_now_;
    bool popup_open_ = false;
    bool hovering_ = false;
    bool chosen_ = false;
    bool in_modal_ = false;
    std::string editing_;  // the input method's text being composed
};

}  // namespace r72
