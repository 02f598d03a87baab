/*
 * Finds font files for a family name or for any Japanese face. It answers from the saved cache
 * when that still holds and asks fontconfig otherwise. Both public lookups hold one lock and go
 * through answer, which uses the cache that answers reads once per process. On a miss it asks
 * fontconfig, and the first miss on a stale cache rebuilds the watch list from fontconfig's
 * configuration. Each fresh answer is added and the whole cache file rewritten, so later runs skip
 * fontconfig for known questions.
 */
#include "host/font_files.h"

#include <fontconfig/fontconfig.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <mutex>

#include "host/atomic_file.h"
#include "host/font_file_cache.h"

namespace r72 {

namespace {

// Counts the questions that reached fontconfig, which tells a cache hit from a miss.
std::atomic<int64_t> fontconfig_questions{0};

FcConfig* config()
{
    // Initialised on the first call only, so fontconfig's configuration is loaded only once an
    // answer is not found in the cache.
    static FcConfig* const loaded = [] {
        FcInit();
        return FcConfigGetCurrent();
    }();
    return loaded;
}

std::string pattern_string(FcPattern* pattern, const char* object)
{
    FcChar8* value = nullptr;
    // A missing or null value gives an empty string, which callers read as no file.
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
    // A match whose family names do not include the one asked counts as not found, so a substitute
    // face is not returned under the asked name. The loop stops at the first equal name or at the
    // end of the list.
    for (int i = 0; !family.empty() && !family_matches; ++i) {
        FcChar8* name = nullptr;
        if (FcPatternGetString(match, FC_FAMILY, i, &name) != FcResultMatch)
            break;
        family_matches = std::string_view(reinterpret_cast<const char*>(name)) == family;
    }
    FcLangSet* languages = nullptr;
    // A language set that reports only a different territory of ja does not count as Japanese.
    const bool japanese = FcPatternGetLangSet(match, FC_LANG, 0, &languages) == FcResultMatch &&
                          FcLangSetHasLang(languages, reinterpret_cast<const FcChar8*>("ja")) == FcLangEqual;
    if (family.empty() ? japanese : family_matches) {
        found.path = pattern_string(match, FC_FILE);
        int index = 0;
        // The face index within a collection file; it keeps FontFile's default when the match has
        // none.
        if (FcPatternGetInteger(match, FC_INDEX, 0, &index) == FcResultMatch)
            found.index = index;
    }
    FcPatternDestroy(match);
    return found;
}

// Guards fontconfig and the kept answers; both lookups and font_files_forget hold it.
std::mutex fontconfig_lock;

void watch_list(FontFileCache& cache, FcStrList* list, bool trees, bool parents)
{
    if (list == nullptr)
        return;
    while (FcChar8* name = FcStrListNext(list)) {
        const std::filesystem::path path(reinterpret_cast<const char*>(name));
        if (trees)
            font_cache_watch_tree(cache, path);
        else
            font_cache_watch(cache, path);
        // Watching the parent folder catches new configuration files that appear beside the ones
        // read.
        if (parents)
            font_cache_watch(cache, path.parent_path());
    }
    FcStrListDone(list);
}

// Stamps what fontconfig's answers depend on: the configuration files it
// read (and their folders, where new ones would appear), the user's
// configuration places that do not exist yet, the font folders with every
// folder below them, and fontconfig's cache folders.
void watch_fontconfig(FontFileCache& cache)
{
    cache.environment = font_cache_environment();
    FcConfig* loaded = config();
    watch_list(cache, FcConfigGetConfigFiles(loaded), false, true);
    const char* home = std::getenv("HOME");
    const char* config_home = std::getenv("XDG_CONFIG_HOME");
    // $XDG_CONFIG_HOME/fontconfig when that is absolute, else ~/.config/fontconfig, else none.
    // These places are stamped even when absent, so creating one later makes the cache stale.
    const std::filesystem::path user_config = config_home && *config_home == '/'
                                                  ? std::filesystem::path(config_home) / "fontconfig"
                                              : home && *home == '/' ? std::filesystem::path(home) / ".config/fontconfig"
                                                                     : std::filesystem::path();
    if (!user_config.empty()) {
        font_cache_watch(cache, user_config);
        font_cache_watch(cache, user_config / "fonts.conf");
        font_cache_watch(cache, user_config / "conf.d");
    }
    if (home && *home == '/') {
        font_cache_watch(cache, std::filesystem::path(home) / ".fonts.conf");
        font_cache_watch(cache, std::filesystem::path(home) / ".fonts.conf.d");
    }
    watch_list(cache, FcConfigGetConfigDirs(loaded), true, false);
    // Font folders are watched as whole trees because a font added in a subfolder changes only
    // that subfolder's stamp.
    watch_list(cache, FcConfigGetFontDirs(loaded), true, false);
    // Cache folders are stamped on their own, without the folders below them.
    watch_list(cache, FcConfigGetCacheDirs(loaded), false, false);
}

// The answers kept in the cache file, read on first use.
struct Answers {
    bool read = false;
    bool current = false;  // the file's answers still hold
    FontFileCache cache;
};

Answers& answers()
{
    // Read from disk once per process; font_files_forget resets it to unread.
    static Answers kept;
    if (!kept.read) {
        kept.read = true;
        std::string text;
        const std::filesystem::path path = font_cache_path();
        if (!path.empty() && atomic_file_read(path, text)) {
            if (std::optional<FontFileCache> parsed = font_cache_parse(text)) {
                kept.cache = std::move(*parsed);
                // Text that fails to parse leaves current false, just as when there is no file.
                kept.current = font_cache_current(kept.cache);
            }
        }
    }
    return kept;
}

// The kept answer to `question`, else the one `ask` gets from fontconfig,
// which joins the cache file. Answers are kept per question, so an unknown
// face still goes to fontconfig.
FontFile answer(const std::string& question, const std::function<FontFile()>& ask)
{
    Answers& kept = answers();
    // A stale cache answers nothing, even for questions it holds.
    if (kept.current) {
        const auto found = kept.cache.answers.find(question);
        if (found != kept.cache.answers.end())
            return found->second;
    }
    ++fontconfig_questions;
    FontFile found = ask();
    // The first fresh answer on a stale or missing cache starts an empty cache stamped now, after
    // asking, so the stamps match the configuration that gave the answer; later answers in the run
    // are added to it.
    if (!kept.current) {
        kept.cache = {};
        watch_fontconfig(kept.cache);
        kept.current = true;
    }
    // Empty answers are kept too, so a family with no file is not asked again while nothing
    // changed.
    kept.cache.answers[question] = found;
    if (!found.path.empty())
        font_cache_watch(kept.cache, found.path);
    const std::filesystem::path path = font_cache_path();
    if (!path.empty()) {
        std::error_code error;
        // A failure to create the folder or write the file is not reported; the answer is still
        // kept in memory for this run.
        std::filesystem::create_directories(path.parent_path(), error);
        atomic_file_write(path, font_cache_format(kept.cache), false);
    }
    return found;
}

}  // namespace

FontFile font_file_for_family(std::string_view family_utf8)
{
    std::lock_guard lock(fontconfig_lock);
    const std::string family(family_utf8);
    // The question is the prefix plus the name, as in "family X"; the pattern also asks for
    // Japanese to steer the match.
    return answer("family " + family, [&] {
        FcPattern* pattern = FcPatternCreate();
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
        FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>("ja"));
        FontFile found = best_match(pattern, family);
        FcPatternDestroy(pattern);
        return found;
    });
}

FontFile font_file_any_japanese(bool mincho)
{
    std::lock_guard lock(fontconfig_lock);
    // There is one question per style; serif and sans-serif are fontconfig's generic names, which
    // its configuration maps to real faces.
    return answer(mincho ? "any mincho" : "any gothic", [&] {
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
    });
}

void font_files_forget()
{
    std::lock_guard lock(fontconfig_lock);
    // Resets to unread, so the next lookup reads the cache file again; the question counter is not
    // reset.
    answers() = {};
}

int64_t font_files_fontconfig_questions() { return fontconfig_questions; }

}  // namespace r72
