#include "host/font_files.h"

#include <fontconfig/fontconfig.h>

#include <mutex>

namespace r72 {

namespace {

FcConfig* config()
{
    static FcConfig* const loaded = [] {
        FcInit();
        return FcConfigGetCurrent();
    }();
    return loaded;
}

std::string pattern_string(FcPattern* pattern, const char* object)
{
    FcChar8* value = nullptr;
    if (FcPatternGetString(pattern, object, 0, &value) != FcResultMatch || value == nullptr)
        return {};
    return reinterpret_cast<const char*>(value);
}

// The best match of `pattern` when it bears the name `family` among its
// family names (with an empty `family`: when it covers Japanese).
FontFile best_match(FcPattern* pattern, std::string_view family)
{
    FcConfigSubstitute(config(), pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(config(), pattern, &result);
    FontFile found;
    if (match == nullptr)
        return found;
    bool family_matches = false;
    for (int i = 0; !family.empty() && !family_matches; ++i) {
        FcChar8* name = nullptr;
        if (FcPatternGetString(match, FC_FAMILY, i, &name) != FcResultMatch)
            break;
        family_matches = std::string_view(reinterpret_cast<const char*>(name)) == family;
    }
    FcLangSet* languages = nullptr;
    const bool japanese = FcPatternGetLangSet(match, FC_LANG, 0, &languages) == FcResultMatch &&
                          FcLangSetHasLang(languages, reinterpret_cast<const FcChar8*>("ja")) == FcLangEqual;
    if (family.empty() ? japanese : family_matches) {
        found.path = pattern_string(match, FC_FILE);
        int index = 0;
        if (FcPatternGetInteger(match, FC_INDEX, 0, &index) == FcResultMatch)
            found.index = index;
    }
    FcPatternDestroy(match);
    return found;
}

std::mutex fontconfig_lock;

}  // namespace

FontFile font_file_for_family(std::string_view family_utf8)
{
    std::lock_guard lock(fontconfig_lock);
    const std::string family(family_utf8);
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>("ja"));
    FontFile found = best_match(pattern, family);
    FcPatternDestroy(pattern);
    return found;
}

FontFile font_file_any_japanese(bool mincho)
{
    std::lock_guard lock(fontconfig_lock);
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(mincho ? "serif" : "sans-serif"));
    FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>("ja"));
    FontFile found = best_match(pattern, {});
    FcPatternDestroy(pattern);
    if (!found.path.empty())
        return found;
    // No Japanese face at all: whatever fontconfig has, so that at least
    // the ASCII text shows.
    pattern = FcPatternCreate();
    FcConfigSubstitute(config(), pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    if (FcPattern* match = FcFontMatch(config(), pattern, &result)) {
        found.path = pattern_string(match, FC_FILE);
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    return found;
}

}  // namespace r72
