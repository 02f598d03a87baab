/*
 * Checks the font-file lookups and the cache file kept under the XDG cache folder.
 * font_file_for_family and font_file_any_japanese ask fontconfig, counted by
 * font_files_fontconfig_questions, and keep the answers in that file. font_files_forget drops the
 * in-memory copy, so the next lookup reads the file. The file records the environment and stamps
 * of watched paths, and font_cache_current uses them to decide whether the stored answers still
 * hold. font_cache_format and font_cache_parse write and read its text form.
 */
#include "host/font_files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include "host/atomic_file.h"
#include "host/font_file_cache.h"
#include "tests/support/run_program.h"

using namespace r72;
using namespace r72::test;

namespace fs = std::filesystem;

namespace {

// Points the XDG cache folder at a fresh folder for one test.
class CacheHome {
public:
    // Remembers the old XDG_CACHE_HOME, points it at a fresh folder and forgets the in-memory
    // answers, so each test starts without a cache.
    CacheHome() : folder_("font_cache")
    {
        if (const char* old = std::getenv("XDG_CACHE_HOME"))
            old_ = old;
        setenv("XDG_CACHE_HOME", folder_.path().c_str(), 1);
        font_files_forget();
    }
    ~CacheHome()
    {
        // Restores the variable, or removes it if it was unset, and forgets again so that later
        // tests do not see answers from this folder.
        if (old_)
            setenv("XDG_CACHE_HOME", old_->c_str(), 1);
        else
            unsetenv("XDG_CACHE_HOME");
        font_files_forget();
    }
    fs::path file() const { return font_cache_path(); }

private:
    TempFolder folder_;
    std::optional<std::string> old_;
};

// The questions the games' faces lead to: each face name, then any Japanese
// face of either style.
const std::function<FontFile()> usual_questions[] = {
    [] { return font_file_for_family("ＭＳ ゴシック"); }, [] { return font_file_for_family("MS Gothic"); },
    [] { return font_file_for_family("IPAGothic"); },    [] { return font_file_for_family("ＭＳ 明朝"); },
    [] { return font_file_for_family("MS Mincho"); },    [] { return font_file_for_family("IPAMincho"); },
    [] { return font_file_any_japanese(false); },        [] { return font_file_any_japanese(true); },
};

}  // namespace

TEST(FontFiles, TheUsualFacesAreAnsweredFromTheCacheFileAsFontconfigAnsweredThem)
{
    CacheHome home;
    std::vector<FontFile> from_fontconfig;
    for (const auto& ask : usual_questions)
        from_fontconfig.push_back(ask());
    // Answering the questions writes the cache file.
    ASSERT_TRUE(fs::exists(home.file()));

    font_files_forget();
    // After forgetting, the counter must not move while all eight questions are answered again, so
    // each answer comes from the file and must match what fontconfig gave.
    const int64_t questions = font_files_fontconfig_questions();
    for (size_t i = 0; i < std::size(usual_questions); ++i) {
        const FontFile kept = usual_questions[i]();
        EXPECT_EQ(kept.path, from_fontconfig[i].path) << i;
        EXPECT_EQ(kept.index, from_fontconfig[i].index) << i;
    }
    EXPECT_EQ(font_files_fontconfig_questions(), questions);
}

TEST(FontFiles, AnUnknownFaceGoesToFontconfigOnceAndItsAbsenceIsKept)
{
    CacheHome home;
    font_file_for_family("IPAGothic");
    font_files_forget();
    const int64_t questions = font_files_fontconfig_questions();
    // An unknown face gives an empty path after exactly one fontconfig question.
    EXPECT_EQ(font_file_for_family("No Such Face Anywhere").path, "");
    EXPECT_EQ(font_files_fontconfig_questions(), questions + 1);
    font_files_forget();
    // The empty answer is stored too, so after forgetting, the same face costs no question.
    EXPECT_EQ(font_file_for_family("No Such Face Anywhere").path, "");
    EXPECT_EQ(font_files_fontconfig_questions(), questions + 1);
}

TEST(FontFiles, AChangedWatchedFileSendsTheQuestionsBackToFontconfig)
{
    CacheHome home;
    TempFolder fonts("font_cache_fonts");
    write_file(fonts / "face.ttf", "a font");
    font_file_for_family("IPAGothic");
    std::string text;
    ASSERT_TRUE(atomic_file_read(home.file(), text));
    // The cache file is parsed, given one more watched file and written back, so the next lookups
    // depend on that watch.
    std::optional<FontFileCache> cache = font_cache_parse(text);
    ASSERT_TRUE(cache);
    font_cache_watch(*cache, fonts / "face.ttf");
    ASSERT_TRUE(atomic_file_write(home.file(), font_cache_format(*cache), false));

    font_files_forget();
    int64_t questions = font_files_fontconfig_questions();
    font_file_for_family("IPAGothic");
    // With the watched file unchanged, the answer comes from the file without a question.
    EXPECT_EQ(font_files_fontconfig_questions(), questions);

    fs::remove(fonts / "face.ttf");
    font_files_forget();
    // Removing the watched file makes the stored answers stale, so this lookup costs one question.
    font_file_for_family("IPAGothic");
    EXPECT_EQ(font_files_fontconfig_questions(), questions + 1);
    // The fresh answers are kept again.
    font_files_forget();
    font_file_for_family("IPAGothic");
    EXPECT_EQ(font_files_fontconfig_questions(), questions + 1);
}

TEST(FontFileCache, AnyChangeToAWatchedPathOrTheEnvironmentMakesTheAnswersStale)
{
    const std::pair<const char*, std::function<void(const fs::path&)>> changes[] = {
        {"font file replaced",
         [](const fs::path& folder) {
             write_file(folder / "new.ttf", "a font");
             fs::rename(folder / "new.ttf", folder / "face.ttf");
         }},
        {"font file rewritten", [](const fs::path& folder) { write_file(folder / "face.ttf", "another font"); }},
        {"font file removed", [](const fs::path& folder) { fs::remove(folder / "face.ttf"); }},
        {"font added to a folder below", [](const fs::path& folder) { write_file(folder / "sub/other.ttf", "x"); }},
        {"missing configuration appears", [](const fs::path& folder) { write_file(folder / "fonts.conf", "x"); }},
        {"environment", [](const fs::path&) { setenv("FONTCONFIG_FILE", "/elsewhere/fonts.conf", 1); }},
    };
    for (const auto& [name, change] : changes) {
        TempFolder folder("font_cache_watch");
        write_file(folder / "face.ttf", "a font");
        fs::create_directories(folder / "sub");
        // Times in the past, so that a change now gives other times.
        const auto past = fs::file_time_type::clock::now() - std::chrono::hours(1);
        // The empty entry dates the folder itself, so creating a file in it or in sub gives that
        // folder a new time.
        for (const char* entry : {"face.ttf", "sub", ""})
            fs::last_write_time(folder / entry, past);
        // FONTCONFIG_FILE is saved so that the environment case can be undone after each round.
        const char* old_file = std::getenv("FONTCONFIG_FILE");
        const std::optional<std::string> saved = old_file ? std::optional<std::string>(old_file) : std::nullopt;

        FontFileCache cache;
        cache.environment = font_cache_environment();
        // The tree and both files are watched. fonts.conf does not exist yet, so the case that
        // creates it checks that a path watched while absent is tracked too.
        font_cache_watch_tree(cache, folder.path());
        font_cache_watch(cache, folder / "face.ttf");
        font_cache_watch(cache, folder / "fonts.conf");
        cache.answers["family Face"] = {(folder / "face.ttf").string(), 0};
        EXPECT_TRUE(font_cache_current(cache)) << name;
        change(folder.path());
        EXPECT_FALSE(font_cache_current(cache)) << name;
        // The restore comes after EXPECT checks, which do not stop the loop, so even a failing
        // case leaves FONTCONFIG_FILE as it was for later rounds.
        if (saved)
            setenv("FONTCONFIG_FILE", saved->c_str(), 1);
        else
            unsetenv("FONTCONFIG_FILE");
    }
}

TEST(FontFileCache, TheFileReadsBackAsWrittenAndOtherTextIsRefused)
{
    FontFileCache cache;
    cache.environment = "HOME=/home/player;";
    cache.watched["/usr/share/fonts"] = FileStamp{1, 2, 4096, 30, 40, false, true};
    cache.watched["/usr/share/fonts/a b.ttc"] = FileStamp{1, 3, 1000, 50, 60, true, false};
    // A path watched while absent is kept as nullopt and reads back as such.
    cache.watched["/home/player/.fonts.conf"] = std::nullopt;
    cache.answers["family ＭＳ ゴシック"] = {"/usr/share/fonts/a b.ttc", 1};
    // An empty answer records that nothing was found.
    cache.answers["any mincho"] = {};
    const std::string text = font_cache_format(cache);
    const std::optional<FontFileCache> back = font_cache_parse(text);
    ASSERT_TRUE(back);
    // Formatting the parsed cache must give the same text, which checks every field at once.
    EXPECT_EQ(font_cache_format(*back), text);
    EXPECT_EQ(back->answers.at("family ＭＳ ゴシック").index, 1);
    EXPECT_FALSE(back->watched.at("/home/player/.fonts.conf"));

    // Each bad text is refused: empty text, version 2, no environment line, an answer without its
    // newline, a negative or non-numeric index, a stamp with a letter or only four numbers, a
    // watch line with an empty path, and an unknown line kind.
    const std::string header = "r72 font files 1\nenvironment\t\n";
    for (const std::string bad : {std::string(), std::string("r72 font files 2\nenvironment\t\n"),
                                  std::string("r72 font files 1\n"), header + "answer\tq\t0\t/a",
                                  header + "answer\tq\t-1\t/a\n", header + "answer\tq\tx\t/a\n",
                                  header + "watch\t1 2 3 4 5 z\t/a\n", header + "watch\t1 2 3 4\t/a\n",
                                  header + "watch\t-\t\n", header + "other\t\n"})
        EXPECT_FALSE(font_cache_parse(bad)) << bad;
}
