/*
 * Shows the load or save slot screen and turns the choice into a slot number. slot_screen_table
 * lays the thirteen entries out in two columns. run_screen draws a screen page, a look page and a
 * chosen page when its picture exists, hands them to page_menu, and has the highlight callbacks
 * rewrite the caption with help text. slot_screen maps the menu id through slot_screen_answer,
 * asks for confirmation and opens the named dialogs, looping until an answer stands. All text goes
 * through a drawer that draws nothing until one is set.
 */
#include "menu/slot_screen.h"

#include <array>
#include <cstring>
#include <filesystem>

#include "engine/game_state.h"
#include "graphics/draw_commands.h"
#include "graphics/picture_files.h"
#include "graphics/video_buffer.h"
#include "graphics/vidpage.h"
#include "host/boxes.h"
#include "host/sjis.h"
#include "menu/menu_shared_codes.h"
#include "resource/file_layer.h"
#include "save/save_files.h"
#include "save/save_folder.h"

namespace r72 {

namespace {

// One entry: its menu id, the ids of its four keyboard neighbours, and its help text for each
// mode.
struct SlotEntry {
    int32_t id;
    int32_t left, right, up, down;
    const char* help_load;
    const char* help_save;
};

// In the order of the table: the first column (slots 1 to 5 and the quick
// slot), the second (slots 6 to 10), then the named entry and the cancel
// sharing the second column's last row.
const std::array<SlotEntry, 13> entries{{
    {0, 5, 5, -1, 1, "１番にセーブされたデータを読込みます", "１番にデータを保存します"},
    {1, 6, 6, 0, 2, "２番にセーブされたデータを読込みます", "２番にデータを保存します"},
    {2, 7, 7, 1, 3, "３番にセーブされたデータを読込みます", "３番にデータを保存します"},
    {3, 8, 8, 2, 4, "４番にセーブされたデータを読込みます", "４番にデータを保存します"},
    {4, 9, 9, 3, 10, "５番にセーブされたデータを読込みます", "５番にデータを保存します"},
    {10, -1, -99, 4, 5, "直前にオートセーブされたデータを読込みます", "直前にオートセーブされたデータを保存します"},
    {5, 0, 0, 10, 6, "６番にセーブされたデータを読込みます", "６番にデータを保存します"},
    {6, 1, 1, 5, 7, "７番にセーブされたデータを読込みます", "７番にデータを保存します"},
    {7, 2, 2, 6, 8, "８番にセーブされたデータを読込みます", "８番にデータを保存します"},
    {8, 3, 3, 7, 9, "９番にセーブされたデータを読込みます", "９番にデータを保存します"},
    {9, 4, 4, 8, -99, "１０番にセーブされたデータを読込みます", "１０番にデータを保存します"},
    {-99, 10, -1, 9, -1, "名前付きで保存されたデータを読み込みます。", "データに名前を付けて保存します。"},
    {-1, -99, 10, -99, 0, "ロードをキャンセルします", "セーブをキャンセルします"},
}};

// Menu ids of the special entries. slot_screen_answer maps quick_entry to quick_slot, named_entry
// to -99 and cancel_entry to -1.
constexpr int32_t quick_entry = 10;
constexpr int32_t named_entry = -99;
constexpr int32_t cancel_entry = -1;

// Indexed by slot number 0 to 9.
const char* const full_width_digits[] = {"１", "２", "３", "４", "５", "６", "７", "８", "９", "１０"};

void no_text(int32_t, std::string_view, int32_t, int32_t, const SlotFont&, int32_t, int32_t) {}
SlotTextDrawer text_drawer = no_text;

// Byte count times the font width. With width 8, a 20-byte Shift-JIS line is 160 pixels, so a
// full-width character counts double.
int32_t text_width(std::string_view sjis, const SlotFont& font) { return int32_t(sjis.size()) * font.width; }

// The box of an item of the table, origin applied.
struct Box {
    int32_t x, y, width, height;
};

Box box_of(const PageMenuTable& table, const PageMenuItem& item)
{
    return {table.origin_x + item.x, table.origin_y + item.y, item.width, item.height};
}

// The pages the screen draws on, and what it puts back at the end.
struct SlotPages {
    // Page 0, which slot_screen has made the shown page.
    int32_t screen = 0;
    int32_t look = 0;
    int32_t chosen = -1;  // the selected look, when the game has one
    int32_t backup = 0;
    int32_t caption = 0;  // the caption area before any text
};

// Load with kind 'f' gives sl_loadf.ed8. Kind 'f' is used for the screen page, 'n' for the look
// page and 'c' for the chosen page.
std::string picture_name(SlotMode mode, char kind)
{
    return std::string(mode == SlotMode::load ? "sl_load" : "sl_save") + kind + ".ed8";
}

// A page the size of the screen for the screen's own use.
int32_t work_page(const VideoBuffer& screen)
{
    // Made at the screen's size and depth; run_screen releases every page it makes this way.
    const int32_t number = video_buffer_free_number();
    CreateVIDPAGE(number, screen.width, screen.height, !screen.is8bit);
    return number;
}

// Draws the picture on `page`, or, when the game has none, plain boxes in
// the given colour over a dark ground.
void draw_ground(SlotMode mode, char kind, int32_t page, const PageMenuTable& table, int32_t box_colour)
{
    // With a picture, the whole page comes from it and the table's boxes are not drawn.
    const std::string name = picture_name(mode, kind);
    if (file_exists(name)) {
        page_select(page);
        picture_draw(name, 0, 0);
        return;
    }
    const VideoBuffer* buffer = page_find(page);
    op_grp_boxfill(page, 0, 0, buffer->width, buffer->height, 0x00301808);
    for (const PageMenuItem& item : table.items) {
        const Box box = box_of(table, item);
        op_grp_boxfill(page, box.x, box.y, box.width, box.height, box_colour);
    }
}

void draw_centred(int32_t page, const Box& box, const SlotLabel& label, const SlotFont& font, int32_t colour,
                  int32_t shadow)
{
    // The lines are centred as a block, each on its own width. With box height 42, line height 20
    // and two lines, the top is y + 1.
    const int count = label.line2.empty() ? 1 : 2;
    const int32_t top = box.y + (box.height - count * font.line_height) / 2;
    const std::string* lines[] = {&label.line1, &label.line2};
    for (int i = 0; i < count; ++i) {
        const int32_t x = box.x + (box.width - text_width(*lines[i], font)) / 2;
        text_drawer(page, *lines[i], x, top + i * font.line_height, font, colour, shadow);
    }
}

bool quick_entry_shown(SlotMode mode)
{
    const SaveSettings& settings = save_settings();
    // Only loading shows the quick entry, and not when autosave is disabled while the quick key is
    // off.
    return mode == SlotMode::load && !(settings.asave_disable && !settings.use_quick_key);
}

void draw_entries(SlotMode mode, const PageMenuTable& table, const SlotPages& pages)
{
    const SlotScreenLook& look = slot_screen_look();
    const SlotFont font = slot_font(look.entry_font);
    const bool quick_key = save_settings().use_quick_key != 0;
    for (const PageMenuItem& item : table.items) {
        const int32_t entry = item.id;
        // Negative ids, the named and cancel entries, are skipped here; they get text only when
        // the screen picture is missing.
        if (entry < 0 || (entry == quick_entry && !quick_entry_shown(mode)))
            continue;
        const SlotLabel label = slot_entry_label(mode, entry, slot_info(entry == quick_entry ? quick_slot : entry),
                                                 quick_key);
        const Box box = box_of(table, item);
        // A used slot takes the first colour pair and an empty one the second; the look and chosen
        // pages always take the third pair.
        const int32_t* colours = label.used ? &look.colors[0] : &look.colors[2];
        draw_centred(pages.screen, box, label, font, colours[0], colours[1]);
        draw_centred(pages.look, box, label, font, look.colors[4], look.colors[5]);
        if (pages.chosen >= 0)
            draw_centred(pages.chosen, box, label, font, look.colors[4], look.colors[5]);
    }
    // Without pictures the two buttons need their names.
    if (!file_exists(picture_name(mode, 'f'))) {
        for (const PageMenuItem& item : table.items) {
            if (item.id >= 0)
                continue;
            SlotLabel label;
            label.line1 = utf8_to_sjis(item.id == named_entry ? "名前を付けて" : "キャンセル");
            label.line2 = utf8_to_sjis(item.id == named_entry ? (mode == SlotMode::load ? "ロード" : "セーブ") : "");
            for (int32_t page : {pages.screen, pages.look})
                draw_centred(page, box_of(table, item), label, font, look.colors[page == pages.screen ? 0 : 4],
                             look.colors[page == pages.screen ? 1 : 5]);
        }
    }
}

void caption_restore(const SlotPages& pages)
{
    const int32_t* area = slot_screen_look().caption_area;
    // Copies the caption area back from the caption page, which holds the screen before any text,
    // so new lines never land on old ones.
    op_grpcopy(pages.caption, area[0], area[1], area[2], area[3], pages.screen, area[0], area[1]);
}

// Lines of Shift-JIS text in the caption area, over its first look.
void caption_write(const SlotPages& pages, const std::vector<std::string>& lines)
{
    const SlotScreenLook& look = slot_screen_look();
    const SlotFont font = slot_font(look.caption_font);
    caption_restore(pages);
    int32_t y = look.caption_area[1];
    for (const std::string& line : lines) {
        text_drawer(pages.screen, line, look.caption_area[0], y, font, look.caption_colors[0], look.caption_colors[1]);
        y += font.line_height;
    }
}

// The title goes in as the game wrote it, whatever its bytes.
std::vector<std::string> caption_lines(SlotMode mode)
{
    if (mode == SlotMode::load)
        return {utf8_to_sjis("ロードするスロットを選択して下さい")};
    // The title ends at its first zero byte or at the end of the array, whichever comes first.
    const std::string title(game_state.title, strnlen(game_state.title, sizeof game_state.title));
    return {utf8_to_sjis("データセーブ　◇") + title + utf8_to_sjis("◇"), utf8_to_sjis("セーブするスロットを選択して下さい")};
}

// One showing of the screen: the id chosen in the page menu.
int32_t run_screen(SlotMode mode)
{
    // Without page 0 the screen counts as cancelled.
    VideoBuffer* screen = page_find(0);
    if (!screen)
        return cancel_entry;
    // The origin is set here because draw_ground and draw_entries need it before page_menu writes
    // it.
    PageMenuTable table = slot_screen_table(slot_screen_look());
    table.origin_x = table.x;
    table.origin_y = table.y;
    SlotPages pages;
    pages.backup = work_page(*screen);
    // This copy of page 0 is put back after the menu, so the screen leaves no trace.
    op_grpcopy(0, 0, 0, screen->width, screen->height, pages.backup, 0, 0);
    pages.look = work_page(*screen);
    pages.caption = work_page(*screen);
    if (file_exists(picture_name(mode, 'c')))
        pages.chosen = work_page(*screen);

    draw_ground(mode, 'f', pages.screen, table, 0x00603018);
    // The caption page is copied after the ground is drawn and before any text.
    op_grpcopy(pages.screen, 0, 0, screen->width, screen->height, pages.caption, 0, 0);
    draw_ground(mode, 'n', pages.look, table, 0x00A06030);
    if (pages.chosen >= 0)
        draw_ground(mode, 'c', pages.chosen, table, 0x00A06030);
    draw_entries(mode, table, pages);
    const std::vector<std::string> caption = caption_lines(mode);
    caption_write(pages, caption);

    // The disable, the callbacks and the break permission apply to this run only, since page_menu
    // clears them when it returns.
    if (!quick_entry_shown(mode))
        page_menu_disable(quick_entry);
    const bool quick_key = save_settings().use_quick_key != 0;
    page_menu_on_highlight(
        [&] { caption_write(pages, {utf8_to_sjis(slot_help_text(mode, page_menu_state().value, quick_key))}); });
    page_menu_on_unhighlight([&] { caption_write(pages, caption); });
    page_menu_allow_break();
    // Each -1 keeps the table's setting. The table's initial_id is -1, the cancel entry's id, so
    // the keyboard starts on cancel.
    const int32_t id = page_menu(table, pages.screen, pages.look, -1, -1, -1);

    // The chosen entry shows its selected look for a moment.
    if (pages.chosen >= 0 && id >= 0) {
        for (const PageMenuItem& item : table.items) {
            if (item.id != id)
                continue;
            const Box box = box_of(table, item);
            op_grpcopy(pages.chosen, box.x, box.y, box.width, box.height, pages.screen, box.x, box.y);
        }
    }
    op_grpcopy(pages.backup, 0, 0, screen->width, screen->height, pages.screen, 0, 0);
    // chosen is -1 when its page was never made, and it is skipped.
    for (int32_t page : {pages.backup, pages.look, pages.caption, pages.chosen})
        if (page >= 0)
            ReleaseVIDPAGE(page);
    return id;
}

// Saving over a file asks first, whether the file is a save or something
// foreign or damaged in its place; loading an empty slot does nothing and
// the screen stays.
bool slot_choice_confirmed(SlotMode mode, int slot)
{
    // Loading an unused slot is refused, so slot_screen shows the screen again.
    if (mode == SlotMode::load)
        return slot_info(slot).used;
    std::error_code error;
    // Saving needs no question when the file does not exist or its existence cannot be checked.
    if (!std::filesystem::exists(save_path(slot_file_name(slot)), error))
        return true;
    return confirm_box(utf8_to_sjis("既にあるデータに上書きします。よろしいですか？"));
}

}  // namespace

PageMenuTable slot_screen_table(const SlotScreenLook& look)
{
    // geometry holds x, y, width, height, column step and row step. A non-positive width or height
    // replaces all six with the defaults.
    int32_t g[6];
    std::memcpy(g, look.geometry, sizeof g);
    if (g[2] <= 0 || g[3] <= 0) {
        const int32_t defaults[6] = {10, 23, 305, 42, 315, 50};
        std::memcpy(g, defaults, sizeof g);
    }
    const auto [x, y, w, h, dx, dy] = g;
    PageMenuTable table;
    table.width = 642;
    table.height = 480;
    table.initial_id = -1;
    table.cancel_enabled = true;
    table.cancel_result = -1;
    // The last row of the second column is split: the named entry takes the left half, rounded up,
    // and cancel takes the rest. Width 305 gives 153 and 152.
    const int32_t half = (w + 1) / 2;
    for (size_t i = 0; i < entries.size(); ++i) {
        const SlotEntry& entry = entries[i];
        PageMenuItem item;
        item.id = entry.id;
        item.left = entry.left;
        item.right = entry.right;
        item.up = entry.up;
        item.down = entry.down;
        // The entry's index, which slot_help_text receives back through the state's value.
        item.value = int32_t(i);
        item.width = w;
        item.height = h;
        // The first six entries fill the first column, so the quick entry sits in its sixth row,
        // at y + 5 * dy.
        if (i < 6) {  // the first column
            item.x = x;
            item.y = y + int32_t(i) * dy;
        } else if (i < 11) {  // the second column
            item.x = x + dx;
            item.y = y + int32_t(i - 6) * dy;
        } else {  // the halves of the second column's last row
            item.y = y + 5 * dy;
            item.x = x + dx + (entry.id == named_entry ? 0 : half);
            item.width = entry.id == named_entry ? half : w - half;
        }
        table.items.push_back(item);
    }
    return table;
}

std::string slot_help_text(SlotMode mode, int32_t index, bool use_quick_key)
{
    // An index outside entries gives empty help.
    if (index < 0 || index >= int32_t(entries.size()))
        return {};
    const SlotEntry& entry = entries[index];
    if (mode == SlotMode::load && entry.id == quick_entry && use_quick_key)
        return "クイックセーブされたデータを読込みます";
    return mode == SlotMode::load ? entry.help_load : entry.help_save;
}

SlotLabel slot_entry_label(SlotMode mode, int entry, const SlotInfo& info, bool use_quick_key)
{
    SlotLabel label;
    label.used = info.used;
    std::string name;
    if (entry == quick_entry)
        name = use_quick_key ? "クイックセーブ" : "最新データ";
    else
        name = std::string(mode == SlotMode::load ? "ロードゲーム" : "セーブゲーム") +
               full_width_digits[std::clamp(entry, 0, 9)];
    // Names are padded with spaces to 19 bytes so the date starts at the same column on every
    // entry; a longer name is left as it is.
    label.line1 = utf8_to_sjis(name);
    if (label.line1.size() < 19)
        label.line1.append(19 - label.line1.size(), ' ');
    if (info.used) {
        label.line1 += info.date + " " + info.time;
        label.line2 = info.title;
    } else {
        label.line1 += "--/--/-- --:--:--";
        label.line2 = utf8_to_sjis("セーブされていません");
    }
    return label;
}

int slot_screen_answer(SlotMode mode, int32_t id)
{
    const bool load = mode == SlotMode::load;
    // The table holds no ids of these values and cancel returns -1, so these ids can only arrive
    // as break codes. Each one maps to -1, -99 or quick_slot depending on the mode.
    switch (uint32_t(id)) {
    case 0x800000FB: return load ? -1 : -99;
    case 0x800000FA: return load ? -99 : -1;
    case 0x800000FC: return load ? quick_slot : -1;
    case 0x800000FD: return load ? -1 : quick_slot;
    default: break;
    }
    // Slots 0 to 9 pass through unchanged, and any id not handled here gives -1, the cancel.
    if (id >= 0 && id <= 9)
        return id;
    if (id == quick_entry)
        return quick_slot;
    if (id == named_entry)
        return -99;
    return -1;
}

// A null drawer puts back the one that draws nothing.
void slot_screen_set_text_drawer(SlotTextDrawer drawer) { text_drawer = drawer ? drawer : no_text; }

SlotFont slot_font(const int32_t (&values)[4])
{
    SlotFont font;
    // Non-positive values take defaults from the size: size 16 gives line height 20 and width 8. A
    // font index outside 0 to 5 becomes -1.
    font.size = values[0] > 0 ? values[0] : 16;
    font.line_height = values[1] > 0 ? values[1] : font.size * 5 / 4;
    font.width = values[2] > 0 ? values[2] : font.size / 2;
    font.font = values[3] < 0 || values[3] > 5 ? -1 : values[3];
    return font;
}

// Shows the screen again after a refused confirmation or a named dialog that returns false.
// Otherwise it returns the answer, or -99 once a named dialog accepts, with path as that dialog
// left it.
int slot_screen(SlotMode mode, std::string& path)
{
    for (;;) {
        const int32_t display = display_current_number();
        const int32_t target = page_current_number();
        ++selection_menu_depth();
        // The screen is drawn on page 0, which must be the one shown.
        if (display != 0)
            display_select(0);
        const int answer = slot_screen_answer(mode, run_screen(mode));
        --selection_menu_depth();
        // The display and the current page are restored before any confirmation or dialog opens.
        display_select(display);
        page_select(target);
        if (answer >= 0 && !slot_choice_confirmed(mode, answer))
            continue;
        if (answer != -99)
            return answer;
        if (mode == SlotMode::save) {
            // The named save dialog is offered a name proposed from the game title.
            path = named_save_proposal(std::string_view(game_state.title, strnlen(game_state.title, sizeof game_state.title)));
            if (save_dialogs().named_save(path))
                return -99;
        } else if (save_dialogs().named_load(path)) {
            return -99;
        }
    }
}

}  // namespace r72
