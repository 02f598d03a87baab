/*
 * Builds the forms for the host's name entry and file picker dialogs and checks what the player
 * types before handing it back. Text crosses between the Shift-JIS that the engine keeps and the
 * UTF-8 of the host forms. Environment strings and names are turned into UTF-8 for the forms, and
 * edited names are turned back and cut to 58 bytes. Each dialog wraps the host call in
 * msgbox_before_hook and msgbox_after_hook. It shows the form again until the input is usable or
 * the player cancels. Without an installed host every dialog returns as cancelled.
 */
#include "save/named_dialogs.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <vector>

#include "host/boxes.h"
#include "host/ime.h"
#include "host/platform.h"
#include "host/sjis.h"
#include "resource/environment.h"
#include "save/save_folder.h"

namespace r72 {

namespace fs = std::filesystem;

namespace {

constexpr size_t name_field_max = 58;
constexpr size_t file_name_max = 255;

// A null result makes each dialog return at once as cancelled.
HostUi* ui() { return host_installed() ? host().ui.get() : nullptr; }

std::string env_text(const char* key, const char* fallback_utf8)
{
    std::string value;
    // env_get_string returns 0 when the key is found; otherwise the UTF-8 fallback is used as it
    // stands.
    if (env_get_string(key, value) == 0)
        return sjis_to_utf8(value);
    return fallback_utf8;
}

bool env_present(const char* key, std::string& out_utf8)
{
    std::string value;
    if (env_get_string(key, value) != 0)
        return false;
    out_utf8 = sjis_to_utf8(value);
    return true;
}

NameEntryForm name_entry_form()
{
    NameEntryForm form;
    form.title = "名前登録";
    form.family_label = env_text("DEF_SEI_TOP", "姓");
    form.given_label = env_text("DEF_MEI_TOP", "名");
    form.family_hint = env_text("DEF_SEI_HELP", "標準：もるべる");
    form.given_hint = env_text("DEF_MEI_HELP", "標準：vuza");
    form.explanation = "主人公の名前を登録できます。\n姓、名を編集した後、決定ボタンを押して下さい。\n（姓、名ともに全角４文字まで）";
    std::string line;
    // NAMELINE11 replaces the built-in explanation. NAMELINE12 and NAMELINE13 are appended only
    // when NAMELINE11 is present, and a missing NAMELINE12 does not stop NAMELINE13.
    if (env_present("NAMELINE11", line)) {
        form.explanation = line;
        for (const char* key : {"NAMELINE12", "NAMELINE13"})
            if (env_present(key, line))
                form.explanation += "\n" + line;
    }
    form.note = "ｷｬﾝｾﾙボタンで、標準の名前で始める事が出来ます。\nまた、名前を登録されると、一部メッセージが変更されます。";
    // NAMELINE22 is appended only after NAMELINE21.
    if (env_present("NAMELINE21", line)) {
        form.note = line;
        if (env_present("NAMELINE22", line))
            form.note += "\n" + line;
    }
    form.field_bytes = name_field_max;
    return form;
}

// The field in Shift-JIS, cut to what the name buffer holds (whole
// characters only).
std::string field_to_sjis(const std::string& utf8)
{
    std::string sjis = utf8_to_sjis(utf8);
    size_t end = 0;
    for (size_t i = 0; i < sjis.size();) {
        const unsigned char c = static_cast<unsigned char>(sjis[i]);
        // A lead byte starts a two-byte character, and a character that would cross byte 58 is
        // dropped whole: 57 single bytes followed by a two-byte character keep 57 bytes.
        const size_t length = ((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC)) ? 2 : 1;
        if (i + length > name_field_max)
            break;
        i += length;
        end = i;
    }
    sjis.resize(end);
    return sjis;
}

std::string lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

std::vector<std::string> folder_files(const fs::path& folder, std::string_view extension)
{
    std::vector<std::string> names;
    std::error_code error;
    // The error_code constructor gives an empty list when the folder cannot be opened.
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        if (!entry.is_regular_file(error))
            continue;
        // Only regular files are listed, and the extension is matched without regard to case, so
        // "a.sav" and "B.SAV" both show.
        if (lower(entry.path().extension().string()) == lower("." + std::string(extension)))
            names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Shows the picker until it is cancelled or gives a usable name; the
// chosen file's full path goes to `path`.
bool pick(FilePickerForm form, std::string_view extension, bool must_exist, std::string& path)
{
    HostUi* host_ui = ui();
    if (!host_ui)
        return false;
    const fs::path folder = save_folder();
    form.files = folder_files(folder, extension);
    ime_enable();
    bool decided = false;
    for (;;) {
        // The hooks surround every showing of the picker, each retry included.
        msgbox_before_hook();
        decided = host_ui->file_picker(form);
        msgbox_after_hook();
        if (!decided)
            break;
        std::string problem = file_name_problem(form.name);
        // The extension is added before the existence test, so typing "slot1" looks for
        // "slot1.SAV".
        const std::string name = with_default_extension(form.name, extension);
        std::error_code error;
        // Only the load dialog sets must_exist, so saving and capture accept a new name.
        if (problem.empty() && must_exist && !fs::is_regular_file(folder / name, error))
            problem = "ファイルが見つかりません: " + name;
        if (problem.empty()) {
            path = (folder / name).string();
            break;
        }
        // The form keeps the typed name and shows the problem on its next showing.
        form.error = problem;
    }
    ime_disable();
    // The loop ends only on a cancel or a usable name, so true always comes with path set.
    return decided;
}

}  // namespace

bool sjis_can_hold(std::string_view utf8) { return sjis_to_utf8(utf8_to_sjis(utf8)) == utf8; }

std::string file_name_problem(std::string_view name)
{
    if (name.empty())
        return "ファイル名を入力して下さい";
    if (name == "." || name == "..")
        return "このファイル名は使用できません";
    for (unsigned char c : name)
        if (c == '/' || c == '\\' || c < 0x20 || c == 0x7F)
            return "ファイル名にフォルダの区切りや制御文字は使用できません";
    // Four bytes are kept back for the extension: with file_name_max at 255, a 252-byte name is
    // refused.
    if (name.size() > file_name_max - 4)
        return "ファイル名が長すぎます";
    return {};
}

std::string with_default_extension(std::string name, std::string_view extension)
{
    const size_t dot = name.rfind('.');
    // A dot at the start or the end does not count as an extension: ".sav" becomes ".sav.SAV" and
    // "a." becomes "a..SAV".
    if (dot == std::string::npos || dot == 0 || dot + 1 == name.size())
        name += "." + std::string(extension);
    return name;
}

int name_entry_dialog(std::string& family, std::string& given)
{
    HostUi* host_ui = ui();
    if (!host_ui)
        return -1;
    NameEntryForm form = name_entry_form();
    form.family = sjis_to_utf8(family);
    form.given = sjis_to_utf8(given);
    for (;;) {
        msgbox_before_hook();
        const bool decided = host_ui->name_entry(form);
        msgbox_after_hook();
        if (!decided)
            return -1;
        bool refused = false;
        // Both fields are tested before the form is shown again, so each bad field gets its own
        // message.
        for (std::string* field : {&form.family, &form.given}) {
            if (sjis_can_hold(*field))
                continue;
            // The message names the field in Shift-JIS, so the characters
            // it cannot hold show as '?'.
            error_box(utf8_to_sjis("指定された[") + utf8_to_sjis(*field) +
                      utf8_to_sjis("]には、使用できない文字が含まれています"));
            refused = true;
        }
        if (refused)
            continue;
        // family and given are written only on a decided and accepted form, so a cancel leaves the
        // caller's names as they were.
        family = field_to_sjis(form.family);
        given = field_to_sjis(form.given);
        return 0;
    }
}

bool named_save_dialog(std::string& path)
{
    FilePickerForm form;
    form.title = "ゲームデータに名前を指定してセーブ";
    form.filter = "ゲームデータ (*.SAV)";
    form.saving = true;
    // path is written only when a usable name is decided; on a cancel it keeps the proposed name.
    form.name = sjis_to_utf8(path);
    return pick(std::move(form), "SAV", false, path);
}

bool named_load_dialog(std::string& path)
{
    FilePickerForm form;
    form.title = "ゲームデータの名前を指定してロード";
    form.filter = "ゲームデータ (*.SAV)";
    return pick(std::move(form), "SAV", true, path);
}

bool capture_file_dialog(std::string& path)
{
    FilePickerForm form;
    form.title = "ゲーム画面の保存(キャプチャ)";
    form.filter = "BMP Files (*.BMP)";
    form.saving = true;
    // Only the file-name part of the proposed path is offered, and the capture always goes to the
    // save folder.
    form.name = sjis_to_utf8(fs::path(path).filename().string());
    return pick(std::move(form), "bmp", false, path);
}

}  // namespace r72
