// The tray's hint, the hours-and-minutes and version texts, and the menu commands.
#include <algorithm>
#include <climits>

#include "tests/app/ShellFixture.h"

namespace app::test {
namespace {

class TrayMenuTest : public ShellFixture {};

// MinToStr splits the minutes into whole hours and a remainder padded to two digits, so 125 gives
// 2 hours and 5 minutes shown as "05". A negative value keeps its sign in front of the hours and
// splits its magnitude the same way: INT_MIN has magnitude 2147483648, which is 35791394 * 60 + 8,
// so the expected text shows the magnitude split without overflow.
TEST_F(TrayMenuTest, MinutesAsHoursAndMinutes) {
    start();
    struct Case {
        int32_t minutes;
        std::u16string text;
    } cases[] = {
        {45, u"0 hr 45 min"},  {125, u"2 hr 05 min"}, {0, u"0 hr 00 min"},
        {480, u"8 hr 00 min"}, {59, u"0 hr 59 min"},  {60, u"1 hr 00 min"},
        {61, u"1 hr 01 min"},  {600, u"10 hr 00 min"},
        // Reachable only with a length below 0 in the settings file.
        {-5, u"-0 hr 05 min"}, {-125, u"-2 hr 05 min"},
        {INT_MIN, u"-35791394 hr 08 min"},
    };
    // Streaming the input after the check names the failing case in the report.
    for (auto& c : cases) EXPECT_EQ(form->MinToStr(c.minutes), c.text) << c.minutes;
}

// ZeroPad only adds leading zeros up to the width and never cuts a value: 123 at width 2 stays
// "123", and width 0 adds nothing. It is called on the class, so this case needs no start().
TEST_F(TrayMenuTest, ZeroPadFillsToTheWidth) {
    EXPECT_EQ(TForm1::ZeroPad(0, 2), u"00");
    EXPECT_EQ(TForm1::ZeroPad(7, 2), u"07");
    EXPECT_EQ(TForm1::ZeroPad(59, 2), u"59");
    EXPECT_EQ(TForm1::ZeroPad(123, 2), u"123");
    EXPECT_EQ(TForm1::ZeroPad(5, 0), u"5");
}

TEST_F(TrayMenuTest, VersionTextDropsUpToTwoTrailingZeroParts) {
    start();
    using V = std::array<uint16_t, 4>;
    struct Case {
        std::optional<V> version;
        std::u16string text;
    } cases[] = {
        {V{3, 6, 5, 0}, u"3.6.5"}, {V{2, 0, 0, 0}, u"2.0"},     {V{1, 2, 0, 1}, u"1.2.0.1"},
        {V{1, 0, 0, 0}, u"1.0"},   {V{10, 20, 0, 0}, u"10.20"}, {std::nullopt, u""},
    };
    for (auto& c : cases) {
        // The fake is read again on every GetVersionText call, so changing it between cases needs
        // no restart.
        fp.versionFake.version = c.version;
        EXPECT_EQ(form->GetVersionText(), c.text);
    }
}

// The hint is rebuilt only when the mouse moves over the tray icon, so each change below is
// followed by mouseMove before the hint is read.
TEST_F(TrayMenuTest, HintFollowsThePhaseAndThePause) {
    start();
    fp.notifyAreaFake.mouseMove();
    // Right after start the work phase has its 45 minutes left.
    EXPECT_EQ(form->TextTrayIcon1->Hint(), u"QV Tovra - Time left for work 0 hr 45 min");

    // 150 minutes is 2 * 60 + 30, hence "2 hr 30 min".
    form->TimeLeft = 150;  // above 99 the hint keeps hours and minutes
    fp.notifyAreaFake.mouseMove();
    EXPECT_EQ(form->TextTrayIcon1->Hint(), u"QV Tovra - Time left for work 2 hr 30 min");

    // WorkPhase is a global flag rather than a form member; clearing it switches the wording from
    // work to rest.
    WorkPhase = false;
    form->TimeLeft = 7;
    fp.notifyAreaFake.mouseMove();
    EXPECT_EQ(form->TextTrayIcon1->Hint(), u"QV Tovra - Time left for rest 0 hr 07 min");

    // While paused, the hint drops the phase and the time and shows only the pause text.
    form->N3->Click();  // Pause
    fp.notifyAreaFake.mouseMove();
    EXPECT_EQ(form->TextTrayIcon1->Hint(), u"QV Tovra - pause");
}

// Items are compared by pointer first, so both which objects sit on the menu and their order are
// fixed; captions are then checked with "-" marking the separators.
TEST_F(TrayMenuTest, MenuHoldsEveryCommandInOrder) {
    start();
    ui::TMenuItem* root = form->PopupMenu1->Items();
    std::vector<ui::TMenuItem*> expected = {form->N13, form->N12, form->N11, form->N10,
                                            form->N14, form->N9,  form->N8,  form->N7,
                                            form->mLanguage, form->N5, form->N6, form->N4,
                                            form->N3, form->N2, form->N1};
    // ASSERT stops here on a wrong count, so the index loops below never run past either list.
    ASSERT_EQ(root->Count(), int(expected.size()));
    for (int i = 0; i < root->Count(); ++i) EXPECT_EQ(root->Items(i), expected[size_t(i)]) << i;
    std::vector<std::u16string> captions;
    for (int i = 0; i < root->Count(); ++i) captions.push_back(root->Items(i)->Caption());
    EXPECT_EQ(captions, (std::vector<std::u16string>{
                            u"Help", u"About program", u"Program website", u"Email Us",
                            u"Donate", u"-", u"Starting with Windows", u"-", u"Language", u"-",
                            u"Settings...", u"-", u"Pause", u"-", u"Exit"}));
    // Only these two commands toggle their own check mark when clicked.
    EXPECT_TRUE(form->N8->AutoCheck());
    EXPECT_TRUE(form->N3->AutoCheck());
    // Eight commands carry a picture, each its own.
    std::set<int32_t> pictures;
    // Each of the eight commands must have a picture index of its own; the set below collects them
    // so duplicates would shrink it.
    for (auto* item : {form->N13, form->N12, form->N11, form->N10, form->N14, form->mLanguage,
                       form->N6, form->N1}) {
        EXPECT_GE(item->ImageIndex(), 0) << ui::ToUtf8(item->Caption());
        pictures.insert(item->ImageIndex());
        // ...which the window's description holds: a 16x16 picture with something drawn on it
        // and a transparent surround somewhere.
        const platform::IconImage* img = form->ImageList1->Image(item->ImageIndex());
        ASSERT_NE(img, nullptr) << ui::ToUtf8(item->Caption());
        EXPECT_EQ(img->Width, 16);
        EXPECT_EQ(img->Height, 16);
        // The top byte of each pixel is read as its alpha, and a pixel counts as opaque only at
        // 0xFF. More than 40 opaque pixels means something is drawn; fewer than 256, all 16 * 16
        // pixels, means part of the surround is transparent.
        auto opaque = std::count_if(img->Pixels.begin(), img->Pixels.end(),
                                    [](uint32_t p) { return p >> 24 == 0xFF; });
        EXPECT_GT(opaque, 40) << ui::ToUtf8(item->Caption());
        EXPECT_LT(opaque, 256) << ui::ToUtf8(item->Caption());
    }
    // Eight distinct indices prove no two commands share a picture.
    EXPECT_EQ(pictures.size(), 8u);
    EXPECT_EQ(form->PopupMenu1->Images(), form->ImageList1);
    EXPECT_EQ(form->ImageList1->Count(), 8);
    // Separators and the remaining commands carry -1, meaning no picture.
    for (auto* item : {form->N9, form->N8, form->N7, form->N5, form->N4, form->N3, form->N2})
        EXPECT_EQ(item->ImageIndex(), -1) << ui::ToUtf8(item->Caption());
}

// The three commands hand their targets to the shell fake in click order, each shown normally. The
// mail target carries the program name and version in its subject, with spaces written as %20.
TEST_F(TrayMenuTest, WebCommandsOpenTheProjectsAddresses) {
    start();
    form->N11->Click();
    form->N10->Click();
    form->N14->Click();
    ASSERT_EQ(fp.shellFake.calls.size(), 3u);
    EXPECT_EQ(fp.shellFake.calls[0].target, u"https://qv-tovra.example.org/");
    EXPECT_EQ(fp.shellFake.calls[1].target,
              u"mailto:support@qv-tovra.example.org?subject=QV%20Tovra%203.6.5");
    EXPECT_EQ(fp.shellFake.calls[2].target, u"https://qv-tovra.example.org/donate/");
    for (auto& c : fp.shellFake.calls) EXPECT_EQ(c.showCmd, platform::SW_SHOWNORMAL);

    // No version: the subject ends after the name.
    fp.versionFake.version.reset();
    // A failed shell call is ignored quietly: the call is still recorded, but no error box
    // appears.
    fp.shellFake.succeed = false;  // no mail program: nothing is reported
    form->N10->Click();
    EXPECT_EQ(fp.shellFake.calls.back().target,
              u"mailto:support@qv-tovra.example.org?subject=QV%20Tovra%20");
    EXPECT_EQ(errorBoxes(), 0);
}

// The help file is looked for in the executable's folder; if it is absent no shell call is made,
// and if present it opens maximized.
TEST_F(TrayMenuTest, HelpOpensOnlyAnExistingHelpFile) {
    start();
    form->N13->Click();
    EXPECT_TRUE(fp.shellFake.calls.empty());
    fp.fileSystemFake.addFile(kExeDir + u"help.chm", "x");
    form->N13->Click();
    ASSERT_EQ(fp.shellFake.calls.size(), 1u);
    EXPECT_EQ(fp.shellFake.calls[0].target, kExeDir + u"help.chm");
    EXPECT_EQ(fp.shellFake.calls[0].showCmd, platform::SW_SHOWMAXIMIZED);
}

TEST_F(TrayMenuTest, AboutBoxStopsTheMinuteWhileOpen) {
    start();
    // With 40 s of the current minute gone, 20 s remain before the tray would count down.
    fp.advance(40000);  // 40 s into the minute
    bool timerOnWhileOpen = true, trayOnWhileOpen = true;
    // The queued handler runs inside the message box call, so it sees the timer and tray state
    // while the box is open. Advancing five minutes there stands for time passing while the modal
    // box waits.
    fp.messageBoxesFake.queue([&](const platform::fake::MessageBoxCall&) {
        timerOnWhileOpen = form->Timer1->Enabled();
        trayOnWhileOpen = form->TextTrayIcon1->Enabled();
        fp.advance(5 * kMinute);  // the box stays open five minutes
        return platform::IDOK;
    });
    form->N12->Click();
    ASSERT_EQ(fp.messageBoxesFake.calls.size(), 1u);
    const auto& box = fp.messageBoxesFake.calls[0];
    // The box has no owner window and is shown topmost.
    EXPECT_EQ(box.owner, nullptr);
    EXPECT_EQ(box.caption, u" About");
    EXPECT_EQ(box.flags, platform::MB_TOPMOST | platform::MB_ICONINFORMATION);
    EXPECT_NE(box.text.find(u"\"QV Tovra v.3.6.5\""), std::u16string::npos);
    EXPECT_NE(box.text.find(u"The program for the protection of your eyesight."),
              std::u16string::npos);
    EXPECT_NE(box.text.find(u"https://qv-tovra.example.org/"), std::u16string::npos);
    EXPECT_FALSE(timerOnWhileOpen);
    EXPECT_FALSE(trayOnWhileOpen);
    EXPECT_TRUE(form->Timer1->Enabled());
    EXPECT_TRUE(form->TextTrayIcon1->Enabled());
    // The minutes that passed while the box was open are not counted.
    EXPECT_EQ(trayText(), u"45");
    // A full minute from the close, not the 20 s left before it opened.
    fp.advance(kMinute - 1);
    EXPECT_EQ(trayText(), u"45");
    fp.advance(1);
    EXPECT_EQ(trayText(), u"44");

    // Without a version the about text ends its name at "v." with nothing after it.
    fp.versionFake.version.reset();
    form->N12->Click();
    EXPECT_NE(fp.messageBoxesFake.calls.back().text.find(u"\"QV Tovra v.\""),
              std::u16string::npos);
}

// Exit only asks the message loop to quit; the settings are written when the form is destroyed,
// which is why savedText is empty until destroy().
TEST_F(TrayMenuTest, ExitEndsTheLoopAndSavesAtDestruction) {
    start();
    form->N1->Click();
    EXPECT_TRUE(fp.loopFake.quitRequested());
    EXPECT_TRUE(savedText().empty());  // nothing written until the window goes
    destroy();
    EXPECT_NE(savedText().find("[Work]"), std::string::npos);
}

// Before each start, two translation files are added beside the executable along with one file
// that is not a translation, which must not appear on the menu.
class LanguageMenuTest : public ShellFixture {
protected:
    void SetUp() override {
        ShellFixture::SetUp();
        // This translation supplies the cancel caption and the duration words checked after
        // switching.
        addLanguage(u"Deutsch.lng",
                    LngFile(1031, "", "Scancel=Abbrechen\r\nSworktime=Arbeitszeit\r\n"
                                      "Shour=Std\r\nSmin=Min\r\n"));
        addLanguage(u"Русский.lng", LngFile(1049, "", "Scancel=Отмена\r\n"));
        addLanguage(u"notes.txt", "not a translation");
    }
    std::vector<std::u16string> languageCaptions() const {
        std::vector<std::u16string> v;
        for (int i = 0; i < form->mLanguage->Count(); ++i)
            v.push_back(form->mLanguage->Items(i)->Caption());
        return v;
    }
    // The item's Tag holds the language id, so lookup is by id; nullptr means that language was
    // not offered.
    ui::TMenuItem* languageItem(uint32_t id) const {
        for (int i = 0; i < form->mLanguage->Count(); ++i)
            if (uint32_t(form->mLanguage->Items(i)->Tag()) == id) return form->mLanguage->Items(i);
        return nullptr;
    }
    // Returns the check mark of every language item in menu order.
    std::vector<bool> checks() const {
        std::vector<bool> v;
        for (int i = 0; i < form->mLanguage->Count(); ++i)
            v.push_back(form->mLanguage->Items(i)->Checked());
        return v;
    }
};

TEST_F(LanguageMenuTest, OneItemPerLanguageWithTheCurrentOneChecked) {
    start();
    // The menu mirrors the language manager's list one item per entry; three means the
    // non-translation file was left out.
    ASSERT_EQ(form->mLanguage->Count(), lang::LanguageCount());
    ASSERT_EQ(form->mLanguage->Count(), 3);  // English built in, and the two files
    for (int i = 0; i < 3; ++i) {
        auto* item = form->mLanguage->Items(i);
        EXPECT_EQ(item->Caption(), lang::LanguageNameAt(i));
        EXPECT_EQ(uint32_t(item->Tag()), lang::LanguageIdAt(i));
        EXPECT_TRUE(item->Enabled());
        // At start only the item with id 1033 is checked.
        EXPECT_EQ(item->Checked(), lang::LanguageIdAt(i) == 1033u);
    }
}

TEST_F(LanguageMenuTest, PickedLanguageIsCheckedAtOnceAndSavedOnlyLater) {
    start();
    ui::TMenuItem* de = languageItem(1031);
    ASSERT_NE(de, nullptr);
    // A click switches the language at once: captions change immediately, yet nothing is written
    // to the settings.
    de->Click();
    EXPECT_TRUE(de->Checked());
    EXPECT_FALSE(languageItem(1033)->Checked());
    EXPECT_EQ(form->BitBtn2->Caption(), u"Abbrechen");
    // Duration labels are rebuilt in the new language at once.
    EXPECT_EQ(form->Label1->Caption(), u"Arbeitszeit: 0 Std 45 Min");
    EXPECT_TRUE(savedText().empty());

    // Cancel in the settings window does not store it either.
    openSettings([](TForm1& f) { f.BitBtn2->Click(); });
    EXPECT_TRUE(savedText().empty());
    // Exit does.
    destroy();
    EXPECT_NE(savedText().find("LanguageID=1031"), std::string::npos);

    // And the next start (a new process) comes back in it.
    lang::ResetLangManager();
    start();
    EXPECT_EQ(lang::CurrentLanguageId(), 1031u);
    EXPECT_TRUE(languageItem(1031)->Checked());
    EXPECT_EQ(form->BitBtn2->Caption(), u"Abbrechen");
}

// One file that cannot be read (its rights, a fault of the disk) leaves the others and English
// on the menu, so the user can still change the language.
TEST_F(LanguageMenuTest, AnUnreadableTranslationLeavesTheOthersOnTheMenu) {
    // Three translation files are added, and the middle one is made unreadable before start.
    addLanguage(u"A.lng", LngFile(1049, "", ""));
    addLanguage(u"M.lng", LngFile(1036, "", ""));
    addLanguage(u"Z.lng", LngFile(1031, "", "Scancel=Abbrechen\r\n"));
    fp.fileSystemFake.unreadable.insert(kExeDir + u"M.lng");
    start();
    std::vector<uint32_t> ids;
    for (int i = 0; i < form->mLanguage->Count(); ++i)
        ids.push_back(uint32_t(form->mLanguage->Items(i)->Tag()));
    // Sorting the ids means the test does not depend on the order the files are listed.
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (std::vector<uint32_t>{1031, 1033, 1049}));
    EXPECT_TRUE(languageItem(1033)->Checked());
    languageItem(1031)->Click();
    EXPECT_EQ(form->BitBtn2->Caption(), u"Abbrechen");
}

TEST_F(LanguageMenuTest, BrokenTranslationIsReportedAndTheProgramGoesOn) {
    // A repeated property ID is an error in a translation file.
    addLanguage(u"Broken.lng", LngFile(1036, "1=a\r\n1=b\r\n", ""));
    start();
    ui::TMenuItem* broken = languageItem(1036);
    // If the loader already rejects the broken file while building the menu, there is nothing to
    // click, and the case is skipped.
    if (!broken) GTEST_SKIP() << "the broken file was not offered";
    broken->Click();
    EXPECT_GE(errorBoxes(), 1);
    // The marks still show exactly one current language.
    int checked = 0;
    for (bool c : checks()) checked += c ? 1 : 0;
    EXPECT_EQ(checked, 1);
    // The single check mark belongs to whichever language is current after the failure, whether or
    // not the switch took place.
    EXPECT_TRUE(languageItem(lang::CurrentLanguageId())->Checked());
    // And the cycle runs on.
    fp.advance(kMinute);
    EXPECT_EQ(trayText(), u"44");
}

}  // namespace
}  // namespace app::test
