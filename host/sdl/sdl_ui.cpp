/*
 * Draws a Dear ImGui interface over the game picture in an SDL window: a menu bar and modal
 * dialogs, all through one SDL renderer. The bar is drawn on demand: handle() passes an SDL event
 * to ImGui only when the pointer is on the bar, a menu is open, or the pointer has just left the
 * bar. Each such event redraws the picture with the bar over it through frame(). Each dialog runs
 * its own event loop in modal(), which redraws every 20 ms or sooner until the dialog's contents
 * report that it is done. attach() must run before anything draws; until then every entry point
 * returns at once.
 */
#include "host/sdl/sdl_ui.h"

#include <imgui.h>
#include <imgui_impl_sdl.h>
#include <imgui_impl_sdlrenderer.h>

#include <array>
#include <cstring>

#include "host/font_files.h"

namespace r72 {

namespace {

// The size asked for the Japanese font; the built-in fallback font is drawn at 13 instead.
constexpr float font_pixels = 16.0f;
// The longest a modal loop waits for an event, and the least time between two calls of a dialog's
// tick.
constexpr Uint32 tick_ms = 20;

bool is_pointer_event(const SDL_Event& event)
{
    return event.type == SDL_MOUSEMOTION || event.type == SDL_MOUSEBUTTONDOWN || event.type == SDL_MOUSEBUTTONUP ||
           event.type == SDL_MOUSEWHEEL;
}

bool is_key_event(const SDL_Event& event)
{
    return event.type == SDL_KEYDOWN || event.type == SDL_KEYUP || event.type == SDL_TEXTINPUT ||
           event.type == SDL_TEXTEDITING;
}

// True on the frame the Escape key goes down; the dialogs treat it as their cancel.
bool escape_pressed() { return ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape)); }

// A text field's buffer.
template <size_t N>
void copy_into(std::array<char, N>& buffer, const std::string& text)
{
    // Zeroing first and copying at most N - 1 bytes keeps the last byte zero, so a 200-byte name
    // in a 128-byte buffer keeps 127 bytes and stays terminated.
    buffer.fill(0);
    std::strncpy(buffer.data(), text.c_str(), N - 1);
}

// The decide button and the cancel button (or Escape) side by side, at
// the foot of a dialog.
void decide_cancel_buttons(const char* decide_label, bool& decided, bool& done)
{
    // Both flags are set by the decide button, and only `done` by cancel. Callers keep `decided`
    // false on cancel and copy back no field.
    if (ImGui::Button(decide_label, ImVec2(100, 0)))
        decided = done = true;
    ImGui::SameLine();
    if (ImGui::Button("ｷｬﾝｾﾙ", ImVec2(100, 0)) || escape_pressed())
        done = true;
}

// Places the next dialog window in the middle of the screen.
void centre_next_window()
{
    const ImGuiIO& io = ImGui::GetIO();
    ImGui::SetNextWindowPos(ImVec2(io.DisplaySize.x * 0.5f, io.DisplaySize.y * 0.5f), ImGuiCond_Always,
                            ImVec2(0.5f, 0.5f));
}

// Dialogs are fixed in place and sized to their contents, and nothing about them is written to
// disk.
constexpr ImGuiWindowFlags dialog_flags = ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoResize |
                                          ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoSavedSettings |
                                          ImGuiWindowFlags_NoMove;

// Where the input method shows its candidates: under the field just drawn.
void text_input_near_last_item(SDL_Window* window)
{
    // Only the field holding keyboard focus moves the input method's window, so a later field that
    // is not active leaves the rectangle where the active one put it.
    if (!ImGui::IsItemActive())
        return;
    int width = 0, height = 0;
    SDL_GetWindowSize(window, &width, &height);
    const ImVec2 low = ImGui::GetItemRectMin();
    const ImVec2 high = ImGui::GetItemRectMax();
    SDL_Rect rect{int(low.x), int(low.y), int(high.x - low.x), int(high.y - low.y)};
    SDL_SetTextInputRect(&rect);
}

}  // namespace

SdlUi::~SdlUi()
{
    // Without a window attach() never created the ImGui context or backends, so there is nothing
    // to shut down.
    if (!window_)
        return;
    ImGui_ImplSDLRenderer_Shutdown();
    ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext();
}

void SdlUi::attach(SDL_Window* window, SDL_Renderer* renderer)
{
    window_ = window;
    renderer_ = renderer;
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    // No settings or log files are written by ImGui.
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    ImGui::StyleColorsLight();
    ImGuiStyle& style = ImGui::GetStyle();
    style.WindowRounding = 0;
    style.PopupRounding = 0;
    style.FrameBorderSize = 1;
    const FontFile font = font_file_any_japanese(false);
    ImFontConfig config;
    config.FontNo = font.index;
    float size = font_pixels;
    // An empty path or a font ImGui cannot load falls back to the built-in font, and the bar
    // height below then uses 13 instead of 16.
    if (font.path.empty() ||
        !io.Fonts->AddFontFromFileTTF(font.path.c_str(), font_pixels, &config, io.Fonts->GetGlyphRangesJapanese())) {
        io.Fonts->AddFontDefault();
        size = 13.0f;
    }
    ImGui_ImplSDL2_InitForSDLRenderer(window_);
    ImGui_ImplSDLRenderer_Init(renderer_);
    // One line of text plus padding above and below; with a vertical frame padding of 3 and the
    // 16-pixel font this is 22.
    bar_height_ = static_cast<int>(size + style.FramePadding.y * 2);
}

// Zero while there is no bar or no window, so the picture takes the whole window.
int SdlUi::bar_height() const { return bar_.empty() || !window_ ? 0 : bar_height_; }

bool SdlUi::bar_visible() const
{
    if (bar_.empty())
        return false;
    // In a window the bar always shows. In fullscreen it shows only while the pointer is in the
    // top strip or a menu is open, so it does not hide the picture.
    if (!links_.fullscreen())
        return true;
    int x = 0, y = 0;
    SDL_GetMouseState(&x, &y);
    return popup_open_ || y < bar_height_;
}

void SdlUi::frame(const std::function<void()>& contents)
{
    ImGui_ImplSDLRenderer_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGui::NewFrame();
    contents();
    // Render only builds the draw lists. The picture is drawn first and the interface is drawn
    // over it.
    ImGui::Render();
    links_.draw_picture();
    // The interface is drawn at the window's own pixels, outside the
    // picture's scaling.
    int logical_w = 0, logical_h = 0;
    SDL_RenderGetLogicalSize(renderer_, &logical_w, &logical_h);
    SDL_RenderSetLogicalSize(renderer_, 0, 0);
    ImGui_ImplSDLRenderer_RenderDrawData(ImGui::GetDrawData());
    // The logical size is put back only if one was set; zero means none was set, and setting it
    // back to zero would change nothing.
    if (logical_w > 0 && logical_h > 0)
        SDL_RenderSetLogicalSize(renderer_, logical_w, logical_h);
    SDL_RenderPresent(renderer_);
}

void SdlUi::draw_items(const std::vector<MenuBarItem>& items)
{
    for (const MenuBarItem& entry : items) {
        const std::string label = menu_label_text(entry.label);
        switch (entry.kind) {
        case MenuBarItem::Kind::separator: ImGui::Separator(); break;
        case MenuBarItem::Kind::popup: {
            const std::string title = entry.hint.empty() ? label : label + "  " + entry.hint;
            if (ImGui::BeginMenu(title.c_str(), entry.enabled)) {
                draw_items(entry.items);
                ImGui::EndMenu();
            }
            break;
        }
        case MenuBarItem::Kind::command: {
            // An item disabled in the bar's own data can still be enabled by the callback given
            // with the bar, which is asked on each draw.
            const bool enabled = entry.enabled || (enabled_now_ && enabled_now_(entry.command));
            if (ImGui::MenuItem(label.c_str(), entry.hint.empty() ? nullptr : entry.hint.c_str(), entry.checked, enabled)) {
                links_.command(entry.command);
                chosen_ = true;
            }
            break;
        }
        }
    }
}

void SdlUi::draw_bar()
{
    // Hiding the bar also clears the open flag, so bar_visible() and handle() do not think a menu
    // is still open.
    if (!bar_visible()) {
        popup_open_ = false;
        return;
    }
    bool open = false;
    if (ImGui::BeginMainMenuBar()) {
        for (const MenuBarItem& top : bar_) {
            const std::string label = menu_label_text(top.label);
            // An item marked `right` is pushed to the right edge by its own text width plus
            // spacing.
            if (top.right) {
                const float width = ImGui::CalcTextSize(label.c_str()).x + ImGui::GetStyle().ItemSpacing.x * 2;
                ImGui::SetCursorPosX(ImGui::GetWindowWidth() - width);
            }
            // While a dialog is up the bar is still drawn but its menus cannot open.
            ImGui::BeginDisabled(in_modal_);
            if (ImGui::BeginMenu(label.c_str())) {
                open = true;
                draw_items(top.items);
                ImGui::EndMenu();
            }
            ImGui::EndDisabled();
        }
        ImGui::EndMainMenuBar();
    }
    popup_open_ = open;
}

void SdlUi::draw_overlay()
{
    if (!window_)
        return;
    frame([this] { draw_bar(); });
}

bool SdlUi::handle(const SDL_Event& event)
{
    // With no window or no bar every event belongs to the game.
    if (!window_ || bar_.empty())
        return false;
    const bool pointer = is_pointer_event(event);
    const bool key = is_key_event(event);
    if (!pointer && !key)
        return false;
    int x = 0, y = 0;
    SDL_GetMouseState(&x, &y);
    const bool was_open = popup_open_;
    const bool over_bar = y < bar_height_;
    // Events away from the bar go to the game. The exception is the first event after the pointer
    // leaves the bar, which still goes to ImGui (through `hovering_`) so its hover state clears.
    if (!was_open && !over_bar && !hovering_)
        return false;
    // The event is fed to ImGui and a frame is drawn at once, since ImGui acts on input only while
    // it draws.
    ImGui_ImplSDL2_ProcessEvent(&event);
    chosen_ = false;
    draw_overlay();
    // A chosen item closes its menus before the command runs (it may open
    // a dialog over the picture).
    if (chosen_)
        draw_overlay();
    // Remembered for the next event, so that the first event after leaving the bar is still routed
    // here.
    hovering_ = over_bar;
    // Pointer events on the bar are kept from the game. Key events are kept only while a menu is
    // or was open, so typing goes to the game while the bar is idle.
    if (pointer)
        return was_open || popup_open_ || over_bar;
    return was_open || popup_open_;
}

void SdlUi::set_menu_bar(std::vector<MenuBarItem> bar, std::function<bool(uint32_t)> enabled_now)
{
    const bool had = !bar_.empty();
    bar_ = std::move(bar);
    enabled_now_ = std::move(enabled_now);
    // Only a bar appearing or disappearing changes bar_height(), so only then is the layout told.
    if (had != !bar_.empty())
        links_.layout_changed();
    // A hidden window is not drawn; the new bar appears on its next frame.
    if (window_ && SDL_GetWindowFlags(window_) & SDL_WINDOW_SHOWN)
        draw_overlay();
}

bool SdlUi::modal(const std::function<bool()>& contents, const std::function<void()>& tick)
{
    // Without a window no dialog can show, and it reports itself closed; callers treat that as a
    // cancel.
    if (!window_)
        return true;
    in_modal_ = true;
    popup_open_ = false;
    // Quit and window-close events are held here instead of being handled by the dialog, and
    // pushed back onto SDL's queue when the loop ends.
    std::vector<SDL_Event> deferred;
    bool closed = false;
    Uint32 last_tick = SDL_GetTicks();
    bool open = true;
    while (open && !closed) {
        SDL_Event event;
        // One wait of up to 20 ms, then the whole queue is drained, so a burst of input costs a
        // single redraw.
        if (SDL_WaitEventTimeout(&event, tick_ms)) {
            do {
                if (event.type == SDL_QUIT ||
                    (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE)) {
                    deferred.push_back(event);
                    closed = true;
                } else if (event.type == SDL_TEXTEDITING) {
                    // Input-method composition text is kept to be drawn beside the active field.
                    // Committed text clears it below.
                    editing_ = event.edit.text;
                    ImGui_ImplSDL2_ProcessEvent(&event);
                } else {
                    if (event.type == SDL_TEXTINPUT)
                        editing_.clear();
                    ImGui_ImplSDL2_ProcessEvent(&event);
                }
            } while (SDL_PollEvent(&event));
        }
        // The tick runs at most once per 20 ms, whether the loop woke for an event or for the
        // timeout. Unsigned subtraction keeps this right when SDL's tick count wraps.
        if (SDL_GetTicks() - last_tick >= tick_ms) {
            tick();
            last_tick = SDL_GetTicks();
        }
        // After a close no more frames are drawn; the dialog ends with whatever its fields hold.
        if (closed)
            break;
        // The bar is drawn, disabled, under the dialog, so the screen does not change when the
        // dialog opens. The dialog ends on the first frame its contents return false.
        frame([&] {
            draw_bar();
            open = contents();
        });
    }
    // The window's close comes to the game after the dialog.
    for (SDL_Event& event : deferred)
        SDL_PushEvent(&event);
    in_modal_ = false;
    editing_.clear();
    draw_overlay();
    // True only for a window close or quit; a dialog ended by its own buttons returns false.
    return closed;
}

bool SdlUi::name_entry(NameEntryForm& form)
{
    // The form's strings are edited in fixed buffers and copied back only if the user decides.
    std::array<char, 128> family{}, given{};
    copy_into(family, form.family);
    copy_into(given, form.given);
    bool decided = false;
    bool first_frame = true;
    // Text input is on only while the dialog is up, so the input method serves these fields and
    // not the game.
    SDL_StartTextInput();
    const bool closed = modal(
        [&] {
            bool done = false;
            centre_next_window();
            ImGui::Begin(form.title.c_str(), nullptr, dialog_flags);
            ImGui::TextUnformatted(form.explanation.c_str());
            ImGui::Separator();
            const float label_width = 60.0f;
            auto field = [&](const char* id, const std::string& label, std::array<char, 128>& buffer,
                             const std::string& hint) {
                ImGui::AlignTextToFramePadding();
                ImGui::TextUnformatted(label.c_str());
                ImGui::SameLine(label_width);
                ImGui::SetNextItemWidth(160.0f);
                if (ImGui::InputText(id, buffer.data(), buffer.size(), ImGuiInputTextFlags_EnterReturnsTrue))
                    decided = done = true;
                text_input_near_last_item(window_);
                // Text still being composed is drawn in blue after the active field, since ImGui
                // does not show it in the field itself.
                if (ImGui::IsItemActive() && !editing_.empty()) {
                    ImGui::SameLine();
                    ImGui::TextColored(ImVec4(0.1f, 0.2f, 0.8f, 1), "%s", editing_.c_str());
                }
                ImGui::SameLine();
                ImGui::TextDisabled("%s", hint.c_str());
            };
            // Focus goes to the first field on the first frame only; asking again on later frames
            // would keep pulling focus back from the second field.
            if (first_frame)
                ImGui::SetKeyboardFocusHere();
            first_frame = false;
            field("##family", form.family_label, family, form.family_hint);
            field("##given", form.given_label, given, form.given_hint);
            ImGui::Separator();
            ImGui::TextUnformatted(form.note.c_str());
            decide_cancel_buttons("決定", decided, done);
            ImGui::End();
            return !done;
        },
        [] {});
    SDL_StopTextInput();
    // A close or a cancel leaves the form as it was.
    if (closed || !decided)
        return false;
    form.family = family.data();
    form.given = given.data();
    return true;
}

bool SdlUi::file_picker(FilePickerForm& form)
{
    std::array<char, 256> name{};
    copy_into(name, form.name);
    bool decided = false;
    bool first_frame = true;
    SDL_StartTextInput();
    const bool closed = modal(
        [&] {
            bool done = false;
            centre_next_window();
            ImGui::Begin(form.title.c_str(), nullptr, dialog_flags);
            ImGui::TextUnformatted(form.filter.c_str());
            ImGui::BeginChild("files", ImVec2(460, 200), true);
            for (const std::string& file : form.files) {
                // The row whose text matches the name field is drawn as selected. A click copies
                // the file name into the field; a double click also decides.
                if (ImGui::Selectable(file.c_str(), file == name.data(), ImGuiSelectableFlags_AllowDoubleClick)) {
                    copy_into(name, file);
                    if (ImGui::IsMouseDoubleClicked(0))
                        decided = done = true;
                }
            }
            if (form.files.empty())
                ImGui::TextDisabled("(なし)");
            ImGui::EndChild();
            ImGui::AlignTextToFramePadding();
            ImGui::TextUnformatted("ファイル名:");
            ImGui::SameLine();
            ImGui::SetNextItemWidth(360.0f);
            if (first_frame)
                ImGui::SetKeyboardFocusHere();
            first_frame = false;
            if (ImGui::InputText("##name", name.data(), name.size(), ImGuiInputTextFlags_EnterReturnsTrue))
                decided = done = true;
            text_input_near_last_item(window_);
            if (!form.error.empty())
                ImGui::TextColored(ImVec4(0.8f, 0.1f, 0.1f, 1), "%s", form.error.c_str());
            // The decide button reads save or open according to the form.
            decide_cancel_buttons(form.saving ? "保存" : "開く", decided, done);
            ImGui::End();
            return !done;
        },
        [] {});
    SDL_StopTextInput();
    if (closed || !decided)
        return false;
    form.name = name.data();
    return true;
}

int SdlUi::form(FormDialog& dialog)
{
    int result = 0;
    const bool closed = modal(
        [&] {
            centre_next_window();
            ImGui::Begin(dialog.title.c_str(), nullptr, dialog_flags);
            // The vertical sliders stand side by side, their labels above.
            bool any_vertical = false;
            for (FormControl& control : dialog.controls) {
                if (control.kind != FormControl::Kind::slider || !control.vertical)
                    continue;
                if (any_vertical)
                    ImGui::SameLine(0, 24);
                any_vertical = true;
                ImGui::BeginGroup();
                ImGui::TextUnformatted(control.label.c_str());
                ImGui::BeginDisabled(!control.enabled);
                // The slider draws its high end at the top, so the value is mirrored to put `low`
                // at the top. With low 0, high 10 and value 3 it shows 7; dragging to 9 stores 1.
                int shown = control.low + control.high - control.value;  // the top is position 0
                ImGui::PushID(control.id);
                if (ImGui::VSliderInt("##v", ImVec2(40, 180), &shown, control.low, control.high, "")) {
                    control.value = control.low + control.high - shown;
                    dialog.changed(dialog, control.id);
                }
                ImGui::PopID();
                ImGui::EndDisabled();
                ImGui::EndGroup();
            }
            bool last_was_button = false;
            for (FormControl& control : dialog.controls) {
                // Once a closing button is pressed the rest of the controls are skipped, since
                // this is the dialog's last frame.
                if (result)
                    break;
                const std::string label = menu_label_text(control.label);
                ImGui::PushID(control.id);
                switch (control.kind) {
                case FormControl::Kind::slider:
                    if (control.vertical)
                        break;
                    ImGui::TextUnformatted(label.c_str());
                    ImGui::TextUnformatted("低速");
                    ImGui::SameLine();
                    ImGui::SetNextItemWidth(280.0f);
                    if (ImGui::SliderInt("##h", &control.value, control.low, control.high, ""))
                        dialog.changed(dialog, control.id);
                    ImGui::SameLine();
                    ImGui::TextUnformatted("高速");
                    break;
                case FormControl::Kind::check: {
                    bool on = control.value != 0;
                    if (ImGui::Checkbox(label.c_str(), &on)) {
                        control.value = on;
                        dialog.changed(dialog, control.id);
                    }
                    break;
                }
                case FormControl::Kind::note: ImGui::TextDisabled("%s", label.c_str()); break;
                case FormControl::Kind::button:
                    if (last_was_button)
                        ImGui::SameLine();
                    if (ImGui::Button(label.c_str(), ImVec2(100, 0))) {
                        dialog.changed(dialog, control.id);
                        // Every button reports a change, but only ids 1 and 2 end the dialog, and
                        // the result is that id.
                        if (control.id == 1 || control.id == 2)
                            result = control.id;
                    }
                    break;
                }
                last_was_button = control.kind == FormControl::Kind::button;
                ImGui::PopID();
            }
            // Escape counts as button 2 and is reported to the dialog like a press of it.
            if (!result && escape_pressed()) {
                dialog.changed(dialog, 2);
                result = 2;
            }
            ImGui::End();
            return result == 0;
        },
        [&] { dialog.tick(dialog); });
    // A window close also ends as 2 and is reported the same way. With no window this path is
    // taken as well, so the form returns 2.
    if (closed && !result) {
        dialog.changed(dialog, 2);
        result = 2;
    }
    return result;
}

void SdlUi::text_box(const std::string& title, const std::string& text)
{
    modal(
        [&] {
            bool done = false;
            centre_next_window();
            ImGui::Begin(title.c_str(), nullptr, dialog_flags);
            ImGui::TextUnformatted(text.c_str());
            ImGui::Separator();
            // The box closes on the OK button, Escape or Enter.
            if (ImGui::Button("OK", ImVec2(100, 0)) || escape_pressed() ||
                ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter)))
                done = true;
            ImGui::End();
            return !done;
        },
        [] {});
}

}  // namespace r72
