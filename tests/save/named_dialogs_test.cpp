/*
 * Tests the save-side dialogs: name checks for files in the save folder, the default extension,
 * and the test for Shift-JIS text. It also tests the name entry dialog, driven by TypingUi, which
 * fills the form from a queue of answers on each showing. The headless host records message boxes,
 * so a refused name shows up as a box followed by another showing of the form.
 */
#include "save/named_dialogs.h"

#include <gtest/gtest.h>

#include "host/platform.h"
#include "host/sjis.h"
#include "tests/support/headless_host.h"

using namespace r72;

TEST(NamedDialogs, FileNamesStayInsideTheFolder)
{
    struct Case {
        const char* name;
        bool usable;
    };
    const Case cases[] = {
        {"セーブ1", true}, {"a.b.SAV", true}, {"..x", true}, {"", false},   {".", false},
        {"..", false},     {"a/b", false},    {"..\\up", false}, {"../up", false}, {"a\tb", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(file_name_problem(c.name).empty(), c.usable) << c.name;
    // A name of 300 characters is refused for its length.
    EXPECT_FALSE(file_name_problem(std::string(300, 'a')).empty());
}

TEST(NamedDialogs, ANameWithoutExtensionGetsTheDefaultOne)
{
    EXPECT_EQ(with_default_extension("game", "SAV"), "game.SAV");
    EXPECT_EQ(with_default_extension("game.sav", "SAV"), "game.sav");
    // A dot at the end does not count as an extension, so a second dot comes before SAV.
    EXPECT_EQ(with_default_extension("game.", "SAV"), "game..SAV");
    // A leading dot is not an extension either, so the hidden name keeps it and gains .bmp.
    EXPECT_EQ(with_default_extension(".hidden", "bmp"), ".hidden.bmp");
}

TEST(NamedDialogs, OnlyTextThatShiftJisHoldsIsAccepted)
{
    // Half-width kana are accepted along with kanji and spaces.
    EXPECT_TRUE(sjis_can_hold("山田 太郎ｶﾅ"));
    EXPECT_FALSE(sjis_can_hold("😀"));
    EXPECT_FALSE(sjis_can_hold("한국"));
}

namespace {

// Types the queued answers into the name entry, one per showing.
struct TypingUi : HostUi {
    // Each pair is a family name and a given name typed on one showing, used in order.
    std::vector<std::pair<std::string, std::string>> answers;
    int shown = 0;
    void set_menu_bar(std::vector<MenuBarItem>, std::function<bool(uint32_t)>) override {}
    bool name_entry(NameEntryForm& form) override
    {
        // The form's fixed fields are checked only on the first showing.
        if (shown == 0) {
            EXPECT_EQ(form.title, "名前登録");
            EXPECT_EQ(form.family, "もるべる");
            EXPECT_EQ(form.family_hint, "標準：もるべる");
            EXPECT_NE(form.explanation.find("全角４文字まで"), std::string::npos);
        }
        // Running out of answers returns false, which the dialog takes as cancel.
        if (size_t(shown) >= answers.size())
            return false;
        form.family = answers[shown].first;
        form.given = answers[shown].second;
        ++shown;
        return true;
    }
    bool file_picker(FilePickerForm&) override { return false; }
    int form(FormDialog&) override { return 2; }
    void text_box(const std::string&, const std::string&) override {}
};

}  // namespace

TEST(NamedDialogs, TheNameEntryRefusesCharactersOutsideShiftJis)
{
    test::HeadlessHost headless;
    auto ui = std::make_unique<TypingUi>();
    // The first answer holds a character that Shift-JIS cannot hold, so it is refused with a box
    // and the form is shown again.
    ui->answers = {{"😀", "花子"}, {"山田", "花子"}};
    TypingUi* typing = ui.get();
    host().ui = std::move(ui);
    // The names go to the dialog and come back in Shift-JIS.
    std::string family = utf8_to_sjis("もるべる"), given = utf8_to_sjis("vuza");
    EXPECT_EQ(name_entry_dialog(family, given), 0);
    EXPECT_EQ(typing->shown, 2);
    EXPECT_EQ(sjis_to_utf8(family), "山田");
    EXPECT_EQ(sjis_to_utf8(given), "花子");
    ASSERT_EQ(headless.boxes().size(), 1u);
    EXPECT_NE(headless.boxes()[0].find("使用できない文字が含まれています"), std::string::npos);
}

TEST(NamedDialogs, TheNameEntryCutsAFieldToTheNameBufferAndCancelLeavesTheNames)
{
    test::HeadlessHost headless;
    auto ui = std::make_unique<TypingUi>();
    // In Shift-JIS the 30 letters take 30 bytes and each kana takes 2; of the 15 kana only 14 fit,
    // so the field keeps 30 + 28 = 58 bytes.
    ui->answers = {{std::string(30, 'a') + std::string("あいうえおかきくけこさしすせそ"), "b"}};
    host().ui = std::move(ui);
    std::string family = utf8_to_sjis("もるべる"), given = "vuza";
    EXPECT_EQ(name_entry_dialog(family, given), 0);
    EXPECT_EQ(family.size(), 58u);  // 30 + 14 whole characters
    // No answers are left, so this showing is cancelled: it returns -1 and leaves the names from
    // the first call.
    EXPECT_EQ(name_entry_dialog(family, given), -1);
    EXPECT_EQ(given, "b");
}
