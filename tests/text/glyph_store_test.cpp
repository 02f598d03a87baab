/*
 * Checks the glyph store kept under the XDG cache folder from three sides. Glyphs drawn in one run
 * come back from the store file after the in-memory cache is cleared, with no new rasterising. A
 * file whose source line differs is ignored, and its glyphs are drawn again. The format reads back
 * to the same bytes, while short or malformed byte strings are refused. CacheHome points the cache
 * folder at a temporary folder for each test, and draw_samples turns every sample glyph into text
 * through runs_text so that two runs compare as plain strings.
 */
#include "text/glyph_store.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "host/atomic_file.h"
#include "tests/support/run_program.h"
#include "text/glyph_cache.h"

using namespace r72;
using namespace r72::test;

namespace {

// Writes the bounds as "left,top,right,bottom:" and then each run as " y/x/length", so two glyphs
// give equal strings only when their bounds and every run agree; bounds (-2, 1, 5, 3) start the
// string with "-2,1,5,3:".
std::string runs_text(const Glyph& glyph)
{
    std::string text = std::to_string(glyph.left) + ',' + std::to_string(glyph.top) + ',' +
                       std::to_string(glyph.right) + ',' + std::to_string(glyph.bottom) + ':';
    for (const GlyphRun& run : glyph.runs)
        text += ' ' + std::to_string(run.y) + '/' + std::to_string(run.x) + '/' + std::to_string(run.length);
    return text;
}

// Points the XDG cache folder at a fresh folder for one test.
class CacheHome {
public:
    // The old value is saved before the override so the destructor can put it back, and the cache
    // is cleared only after the switch, so no glyph from an earlier test is served from memory.
    CacheHome() : folder_("glyph_store")
    {
        if (const char* old = std::getenv("XDG_CACHE_HOME"))
            old_ = old;
        setenv("XDG_CACHE_HOME", folder_.path().c_str(), 1);
        glyph_cache_clear();
    }
    ~CacheHome()
    {
        // Clearing first keeps glyphs from this test's folder out of the next test.
        glyph_cache_clear();
        if (old_)
            setenv("XDG_CACHE_HOME", old_->c_str(), 1);
        else
            unsetenv("XDG_CACHE_HOME");
    }
    const std::filesystem::path& path() const { return folder_.path(); }

private:
    TempFolder folder_;
    // Stays empty when the variable was unset, which tells the destructor to unset it rather than
    // restore it.
    std::optional<std::string> old_;
};

// Regular and bold, a half-width letter, kana and a kanji.
const std::pair<FaceRequest, uint16_t> samples[] = {
    {{false, false, 20, 0}, 'A'},    {{false, false, 20, 0}, 0x82A0}, {{false, true, 20, 0}, 0x82A0},
    {{false, true, 16, 0}, 0x8ABF}, {{false, false, 12, 6}, 'g'},
};

// Results follow the order of samples, so vectors from two passes compare entry by entry.
std::vector<std::string> draw_samples()
{
    std::vector<std::string> glyphs;
    for (const auto& [request, code] : samples)
        glyphs.push_back(runs_text(glyph_get(glyph_face(request), code)));
    return glyphs;
}

}  // namespace

TEST(GlyphStore, GlyphsOfAnEarlierRunAreDrawnFromTheFileAsRasterised)
{
    CacheHome home;
    const std::vector<std::string> rasterised = draw_samples();
    // Only the in-memory cache is dropped; the store files stay in the temporary folder, so the
    // second pass can avoid rasterising only by reading them.
    glyph_cache_clear();

    const int64_t made = glyph_rasterised_count();
    EXPECT_EQ(draw_samples(), rasterised);
    EXPECT_EQ(glyph_rasterised_count(), made);
}

TEST(GlyphStore, AFileMadeFromAnotherSourceIsNotUsed)
{
    CacheHome home;
    const std::vector<std::string> rasterised = draw_samples();
    glyph_cache_clear();
    // Every store file claims another source and other shapes.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(home.path())) {
        // Only regular files directly inside a folder whose name starts with "glyphs" count as
        // store files; everything else in the cache folder is skipped.
        if (!entry.is_regular_file() || !entry.path().parent_path().filename().string().starts_with("glyphs"))
            continue;
        std::string bytes;
        ASSERT_TRUE(atomic_file_read(entry.path(), bytes));
        std::optional<GlyphStore> store = glyph_store_parse(bytes);
        ASSERT_TRUE(store);
        // The changed source line no longer matches the running rasteriser, and each glyph is
        // reduced to the single run {0, 0, 1}, so using this file would change the drawn text.
        store->source += " (another FreeType)";
        for (auto& [key, glyph] : store->glyphs)
            glyph.runs.assign(1, GlyphRun{0, 0, 1});
        ASSERT_TRUE(atomic_file_write(entry.path(), glyph_store_format(*store), false));
    }
    const int64_t made = glyph_rasterised_count();
    EXPECT_EQ(draw_samples(), rasterised);
    // Equal shapes together with a higher count show the glyphs were rasterised again rather than
    // read from the altered file.
    EXPECT_GT(glyph_rasterised_count(), made);
}

TEST(GlyphStore, TheFileReadsBackAsWrittenAndOtherBytesAreRefused)
{
    GlyphStore store;
    store.source = "freetype 2.12.1; mono; /fonts/a.ttf#0; 1 2 3 4 5";
    Glyph glyph;
    glyph.runs = {{1, -2, 3}, {2, 0, 5}};
    glyph.left = -2;
    glyph.top = 1;
    glyph.right = 5;
    glyph.bottom = 3;
    store.glyphs[{true, 20, 0, U'あ'}] = glyph;
    // An empty glyph under a key with large numbers must also survive the round trip.
    store.glyphs[{false, 2048, 2048, U'A'}] = {};
    const std::string bytes = glyph_store_format(store);
    const std::optional<GlyphStore> back = glyph_store_parse(bytes);
    ASSERT_TRUE(back);
    // Formatting the parsed store again must give the same bytes, which covers both entries; the
    // runs_text check below compares the glyph with runs field by field.
    EXPECT_EQ(glyph_store_format(*back), bytes);
    EXPECT_EQ(runs_text(back->glyphs.at({true, 20, 0, U'あ'})), runs_text(glyph));

    // Each bad input must be refused: an empty string, a different version line, the valid bytes
    // minus their last byte, and three hand-built byte strings after the version 1 line.
    const std::string header = std::string("r72 glyphs 1\n") + std::string("\0\0\0\0", 4);
    for (const std::string& bad :
         {std::string(), std::string("r72 glyphs 2\n") + bytes.substr(13), bytes.substr(0, bytes.size() - 1),
          std::string("r72 glyphs 1\n") + std::string("\xff\0\0\0", 4),
          header + std::string("\x02\0\x14\0\0\0A\0\0\0\0\0\0\0\0\0\0\0\0\0", 20),
          header + std::string("\0\0\x14\0\0\0A\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\x14\0\0\0A\0\0\0\0\0\0\0\0\0\0\0\0\0", 40)})
        EXPECT_FALSE(glyph_store_parse(bad)) << bad.size();
}
