/*
 * Runs the hero name entry: shows the dialog with the default names, checks both names it returns,
 * and asks the player to confirm before names_set stores them. A name that fails the check is put
 * back to its default and the dialog is shown again. Declining the confirmation also shows the
 * dialog again. IME input is enabled only for the length of this loop.
 */
#include "save/hero_names.h"

#include <cstdio>
#include <string>

#include "host/boxes.h"
#include "host/ime.h"
#include "host/sjis.h"
#include "resource/environment.h"
#include "save/save_dialogs.h"
#include "save/system_config.h"

namespace r72 {

namespace {

constexpr size_t name_max = 8;

// Shift-JIS lead bytes: the byte after one is the second half of a two-byte character.
bool is_lead(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

// The message with the name put in place of its "%s" markers.
std::string with_names(const std::string& format, const std::string& first, const std::string& second = {})
{
    std::string text;
    int used = 0;
    for (size_t i = 0; i < format.size(); ++i) {
        // Only the first two markers are filled in; a third "%s" is copied as it stands.
        if (format[i] == '%' && i + 1 < format.size() && format[i + 1] == 's' && used < 2) {
            text += used++ == 0 ? first : second;
            ++i;
        } else {
            text += format[i];
        }
    }
    return text;
}

}  // namespace

int name_check(std::string_view name)
{
    const std::string text(name);
    // Counted in bytes, so 8 means four two-byte characters or eight single-byte ones.
    if (name.size() > name_max) {
        error_box(with_names(utf8_to_sjis("指定された[%s]は、文字数をオーバーしています。\n全角で４文字以内で指定して下さい"), text));
        return 1;
    }
    for (size_t i = 0; i < name.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        if (c <= 0x20 || c == 0x5C) {
            error_box(with_names(utf8_to_sjis("指定された[%s]には、使用できない文字が含まれています"), text));
            return 1;
        }
        if (is_lead(c))
            ++i;  // the second byte is not tested
    }
    return 0;
}

int32_t name_entry()
{
    std::string family = default_family_name();
    std::string given = default_given_name();
    ime_enable();
    int32_t result = 0;
    for (;;) {
        // Any nonzero result from the dialog ends the entry with 0, and no names are registered.
        if (save_dialogs().name_entry(family, given) != 0)
            break;
        const bool family_bad = name_check(family) != 0;
        if (family_bad)
            family = default_family_name();
        // The given name is checked even when the family name already failed, so each bad name
        // gets its own message.
        const bool given_bad = name_check(given) != 0;
        if (given_bad)
            given = default_given_name();
        if (family_bad || given_bad)
            continue;
        // When both names equal the defaults, the NAMECERTYFY_DEF message from the environment is
        // used; otherwise NAMECERTYFY is used. Each has a built-in fallback.
        const bool defaults = family == default_family_name() && given == default_given_name();
        const std::string format =
            defaults ? env_get_string_default("NAMECERTYFY_DEF", utf8_to_sjis("標準の名前 [%s %s]で開始します。よろしいですか？"))
                     : env_get_string_default("NAMECERTYFY", utf8_to_sjis("[%s %s]で登録します。よろしいですか？"));
        // If the player declines, the loop shows the dialog again with the names as edited.
        if (confirm_box(with_names(format, family, given))) {
            names_set(family, given);
            result = 1;
            break;
        }
    }
    ime_disable();
    return result;
}

}  // namespace r72
