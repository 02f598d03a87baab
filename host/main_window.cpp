#include "host/main_window.h"

#include <string>

#include "host/boxes.h"
#include "host/message_pump.h"
#include "host/platform.h"
#include "host/sjis.h"
#include "host/virtual_keys.h"
#include "host/window_placement.h"

namespace r72 {

namespace {

int current_mode = 0;
bool toggle_enabled = true;
void (*before_quit_question)() = nullptr;
void (*after_quit_ok)() = nullptr;
void (*position_hook)(int, int) = nullptr;

void remember_position()
{
    if (current_mode != 0 || !position_hook)
        return;
    const PixelRect at = host().window->position();
    position_hook(at.x, at.y);
}

int main_hook(const WindowMessage& message)
{
    if (message.id == wm::close) {
        quit_confirm();
        return 1;  // claimed: the window stays until the quit message
    }
    return 0;
}

void toggle()
{
    if (!toggle_enabled)
        return;
    if (current_mode == 1)
        to_window();
    else
        to_fullscreen();
}

int window_mode_hook(const WindowMessage& message)
{
    if (message.id == wm::key_down && message.wparam == vk::f1 + 3)
        toggle();
    else if (message.id == wm::sys_key_down && message.wparam == vk::enter)
        toggle();
    return 0;
}

}  // namespace

int screen_height_for_width(int width) { return width == 720 ? 480 : width * 3 / 4; }

bool main_window_create(int width, int height, std::string_view title_sjis)
{
    if (!host().window->open(width, height, title_sjis))
        return false;
    boxes_set_caption(title_sjis);
    AddWndPorc(main_hook);
    AddWndPorc(window_mode_hook);
    return true;
}

void main_window_set_title(std::string_view title_sjis)
{
    host().window->set_title(title_sjis);
    boxes_set_caption(title_sjis);
}

void main_window_set_position_hook(void (*hook)(int x, int y)) { position_hook = hook; }

void main_window_place(std::string_view win_show, int x, int y)
{
    Window& window = *host().window;
    int mode = 1;
    if (win_show == "Normal") {
        mode = 0;
    } else if (win_show != "Zoomed") {
        x = 0;
        y = 0;
    }
    PixelRect all;
    int primary_width = 0, primary_height = 0;
    window.desktop(all, primary_width, primary_height);
    const WindowPoint at = window_placement_clamp(x, y, window.client_width(), window.client_height(),
                                                  {all.x, all.y, all.w, all.h}, primary_width, primary_height);
    window.move_to(at.x, at.y);
    window_mode_set(mode);
}

void window_mode_set(int index)
{
    Window& window = *host().window;
    window.set_fullscreen(index == 1);
    if (index == 1 && !window.fullscreen()) {
        error_box(utf8_to_sjis("このディスプレイドライバでは、全画面化出来ません"));
        index = 0;
    }
    current_mode = index;
    remember_position();
}

int window_mode() { return current_mode; }

void to_window()
{
    if (current_mode == 1)
        window_mode_set(0);
}

void to_fullscreen()
{
    if (current_mode == 0)
        window_mode_set(1);
}

void window_mode_toggle_enable(bool enabled) { toggle_enabled = enabled; }

void quit_confirm_set_hooks(void (*before_question)(), void (*after_ok)())
{
    before_quit_question = before_question;
    after_quit_ok = after_ok;
}

void quit_confirm()
{
    if (before_quit_question)
        before_quit_question();
    if (!confirm_box(utf8_to_sjis("終了してよろしいですか？")))
        return;
    if (after_quit_ok)
        after_quit_ok();
    post_quit(0);
}

}  // namespace r72
