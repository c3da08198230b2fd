// tovra.ini: defaults, the round trip of every value, the exact layout of a save, and files
// that hold what they should not.
#include <functional>

#include "inifile/SafeIniFiles.h"
#include "tests/app/ShellFixture.h"

namespace app::test {

namespace {

using Keys = std::vector<std::string>;

// Collects the key names of one parsed section in the order given, duplicates included, so
// comparing with a Keys list checks both which keys a save wrote and their order.
Keys KeysOf(const std::vector<std::pair<std::string, std::string>>& v) {
    Keys k;
    for (auto& [name, value] : v) k.push_back(name);
    return k;
}

class SettingsFileTest : public ShellFixture {};

// Starts with no settings file: every control must show its default, nothing is written while the
// program runs, and destroy writes the whole file with every section and key.
TEST_F(SettingsFileTest, FirstStartUsesTheDefaultsAndWritesEverythingAtExit) {
    start();
    EXPECT_EQ(form->TimeToWork, 45);
    EXPECT_EQ(form->TimeToRest, 15);
    EXPECT_EQ(form->TrackBar1->Position(), 45);
    EXPECT_EQ(form->TrackBar2->Position(), 15);
    EXPECT_EQ(form->Edit1->Text(), u"Work!");
    EXPECT_EQ(form->Edit3->Text(), u"Rest!");
    EXPECT_EQ(form->Edit2->Text(), kExeDir + u"alarm.mp3");
    EXPECT_EQ(form->Edit4->Text(), kExeDir + u"alarm.mp3");
    EXPECT_EQ(form->StaticText1->Color(), ui::TColor(8454016));
    EXPECT_EQ(form->StaticText2->Color(), ui::TColor(8421631));
    EXPECT_EQ(form->StaticText1->Font()->Name(), u"Small Fonts");
    EXPECT_EQ(form->StaticText1->Font()->Height(), -9);
    EXPECT_TRUE(form->CheckBox6->Checked());
    EXPECT_FALSE(form->CheckBox1->Checked());
    EXPECT_TRUE(form->CheckBox2->Checked());
    EXPECT_FALSE(form->CheckBox3->Checked());
    EXPECT_FALSE(form->CheckBox4->Checked());
    EXPECT_FALSE(form->CheckBox5->Checked());
    EXPECT_EQ(form->SpinEdit1->Value(), 15);
    EXPECT_EQ(form->Label1->Caption(), u"Time for work: 0 hr 45 min");
    EXPECT_EQ(form->Label4->Caption(), u"Time for rest: 0 hr 15 min");
    // The icon is up, in the work colours, with the work length on it.
    EXPECT_TRUE(form->TextTrayIcon1->IconVisible());
    EXPECT_EQ(form->TextTrayIcon1->Color(), ui::TColor(8454016));
    EXPECT_TRUE(form->TextTrayIcon1->Border());
    EXPECT_EQ(trayText(), u"45");
    // Start-up leaves the file unwritten; the first write is the save made by destroy.
    EXPECT_TRUE(savedText().empty());

    destroy();
    auto ini = ParseIni(savedText());
    // Key lists are compared exactly and in order, so a key added to, removed from or moved within
    // a section of the save must be matched here.
    EXPECT_EQ(KeysOf(ini["Work"]), (Keys{"Time", "Msg", "File", "BgColor", "Font", "Border"}));
    EXPECT_EQ(KeysOf(ini["Rest"]), (Keys{"Time", "Msg", "File", "BgColor", "Font"}));
    EXPECT_EQ(KeysOf(ini["Param"]), (Keys{"ExtPlayer", "LoopSound", "BaloonHints",
                                          "MonitorPower", "UserActivity", "UATime"}));
    EXPECT_EQ(KeysOf(ini["Params"]), (Keys{"LanguageID"}));
    EXPECT_EQ(ValueOf(savedText(), "Work", "Time"), "45");
    EXPECT_EQ(ValueOf(savedText(), "Rest", "Time"), "15");
    EXPECT_EQ(ValueOf(savedText(), "Params", "LanguageID"), "1033");
    // Sections in the order of the save.
    std::string t = savedText();
    // The searched names keep their closing bracket, so "[Param]" is not found inside "[Params]"
    // and each section is located on its own.
    EXPECT_LT(t.find("[Work]"), t.find("[Rest]"));
    EXPECT_LT(t.find("[Rest]"), t.find("[Param]"));
    EXPECT_LT(t.find("[Param]"), t.find("[Params]"));
}

// Sets every setting away from its default, confirms the settings window so the values are taken,
// then starts again from the saved file and expects each value back unchanged, along with the tray
// icon built from them.
TEST_F(SettingsFileTest, EveryValueSurvivesASaveAndALoad) {
    start();
    form->TrackBar1->SetPosition(33);
    form->TrackBar2->SetPosition(7);
    // The texts hold quotes, equals signs, semicolons, a tab, a line break, spaces at both ends,
    // non-Latin letters and an empty value, so the round trip tests how values are written and
    // read rather than plain words.
    form->Edit1->SetText(u"Back to work, \"friend\" = ready; кот\tok");
    form->Edit2->SetText(u"/home/юзер/My Music/bell's ring.wav");
    form->Edit3->SetText(u"  Rest your eyes\nand stretch  ");
    form->Edit4->SetText(u"");
    form->StaticText1->SetColor(0x00123456);
    form->StaticText2->SetColor(ui::clBtnFace);
    form->StaticText1->Font()->SetName(u"DejaVu Sans");
    form->StaticText1->Font()->SetHeight(-13);
    form->StaticText1->Font()->SetStyle(ui::TFontStyles(ui::fsBold | ui::fsItalic));
    form->StaticText1->Font()->SetColor(0x000000FF);
    form->StaticText2->Font()->SetName(u"Liberation Mono");
    form->StaticText2->Font()->SetHeight(12);
    form->StaticText2->Font()->SetStyle(ui::TFontStyles(ui::fsUnderline | ui::fsStrikeOut));
    form->CheckBox6->SetChecked(false);
    form->CheckBox1->SetChecked(true);
    form->CheckBox2->SetChecked(false);
    form->CheckBox3->SetChecked(true);
    form->CheckBox4->SetChecked(true);
    form->CheckBox5->SetChecked(true);
    form->SpinEdit1->SetValue(480);
    // Confirming the settings window with BitBtn1 takes the new values before the program ends and
    // saves.
    openSettings([](TForm1& f) { f.BitBtn1->Click(); });
    destroy();

    start();
    EXPECT_EQ(form->TimeToWork, 33);
    EXPECT_EQ(form->TimeToRest, 7);
    EXPECT_EQ(form->TrackBar1->Position(), 33);
    EXPECT_EQ(form->TrackBar2->Position(), 7);
    EXPECT_EQ(form->Edit1->Text(), u"Back to work, \"friend\" = ready; кот\tok");
    EXPECT_EQ(form->Edit2->Text(), u"/home/юзер/My Music/bell's ring.wav");
    EXPECT_EQ(form->Edit3->Text(), u"  Rest your eyes\nand stretch  ");
    EXPECT_EQ(form->Edit4->Text(), u"");
    EXPECT_EQ(form->StaticText1->Color(), ui::TColor(0x00123456));
    EXPECT_EQ(form->StaticText2->Color(), ui::clBtnFace);
    const ui::TFont& f1 = *form->StaticText1->Font();
    EXPECT_EQ(f1.Name(), u"DejaVu Sans");
    EXPECT_EQ(f1.Height(), -13);
    EXPECT_EQ(f1.Style(), (ui::TFontStyles(ui::fsBold | ui::fsItalic)));
    EXPECT_EQ(f1.Color(), ui::TColor(0x000000FF));
    const ui::TFont& f2 = *form->StaticText2->Font();
    EXPECT_EQ(f2.Name(), u"Liberation Mono");
    EXPECT_EQ(f2.Height(), 12);
    EXPECT_EQ(f2.Style(), (ui::TFontStyles(ui::fsUnderline | ui::fsStrikeOut)));
    EXPECT_FALSE(form->CheckBox6->Checked());
    EXPECT_TRUE(form->CheckBox1->Checked());
    EXPECT_FALSE(form->CheckBox2->Checked());
    EXPECT_TRUE(form->CheckBox3->Checked());
    EXPECT_TRUE(form->CheckBox4->Checked());
    EXPECT_TRUE(form->CheckBox5->Checked());
    EXPECT_EQ(form->SpinEdit1->Value(), 480);
    // The icon takes the loaded work look.
    EXPECT_EQ(form->TextTrayIcon1->Color(), ui::TColor(0x00123456));
    EXPECT_EQ(form->TextTrayIcon1->Font()->Name(), u"DejaVu Sans");
    // CheckBox6 was cleared before the save, and after the reload the icon's border and both
    // static texts' borders are off, so that one setting drives all three.
    EXPECT_FALSE(form->TextTrayIcon1->Border());
    EXPECT_EQ(form->StaticText1->BorderStyle(), ui::sbsNone);
    EXPECT_EQ(form->StaticText2->BorderStyle(), ui::sbsNone);
    EXPECT_EQ(trayText(), u"33");
}

// Each case starts from a file holding a single [Param] line and checks the enabled state that
// loading gives the dependent controls: ExtPlayer=1 disables CheckBox2, and UserActivity turns
// SpinEdit1 and Label7 on or off together.
TEST_F(SettingsFileTest, LoadedValuesRunTheControlsRules) {
    struct Case {
        const char* param;
        std::function<void(TForm1&)> check;
    } cases[] = {
        {"ExtPlayer=1", [](TForm1& f) { EXPECT_FALSE(f.CheckBox2->Enabled()); }},
        {"ExtPlayer=0", [](TForm1& f) { EXPECT_TRUE(f.CheckBox2->Enabled()); }},
        {"UserActivity=1",
         [](TForm1& f) {
             EXPECT_TRUE(f.SpinEdit1->Enabled());
             EXPECT_TRUE(f.Label7->Enabled());
         }},
        {"UserActivity=0",
         [](TForm1& f) {
             EXPECT_FALSE(f.SpinEdit1->Enabled());
             EXPECT_FALSE(f.Label7->Enabled());
         }},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.param);
        settings(std::string("[Param]\r\n") + c.param + "\r\n");
        start();
        c.check(*form);
        destroy();
        ResetProcessState();
    }
}

// Work Time=600 exceeds what TrackBar1 can show: the trackbar stops at 480, yet the running length
// and countdown keep 600 until a confirmed settings window writes the trackbar's value back.
TEST_F(SettingsFileTest, LengthAboveTheTrackbarRunsUnclampedUntilTheNextOk) {
    settings("[Work]\r\nTime=600\r\n[Rest]\r\nTime=0\r\n");
    start();
    EXPECT_EQ(form->TimeToWork, 600);
    EXPECT_EQ(form->TimeLeft, 600);
    EXPECT_EQ(form->TrackBar1->Position(), 480);
    // The label follows the trackbar, 480 minutes = 8 hr 00 min, while the tray shows the real 600
    // minutes as 10h.
    EXPECT_EQ(form->Label1->Caption(), u"Time for work: 8 hr 00 min");
    EXPECT_EQ(trayText(), u"10h");
    // One minute later the countdown is 599, counted from 600, not from the trackbar's 480.
    fp.advance(kMinute);
    EXPECT_EQ(form->TimeLeft, 599);
    openSettings([](TForm1& f) { f.BitBtn1->Click(); });
    // Confirming copies the trackbar into the setting, so both the file and TimeToWork become 480.
    EXPECT_EQ(ValueOf(savedText(), "Work", "Time"), "480");
    EXPECT_EQ(form->TimeToWork, 480);
}

// Each broken value falls back alone: text where a number belongs, an empty number, a colour that
// does not parse, a number with trailing letters (12x is not taken as 12) and a non-numeric
// language, while the program still starts with its icon.
TEST_F(SettingsFileTest, UnreadableValuesFallBackToTheirDefaults) {
    settings(
        "[Work]\r\nTime=abc\r\nBgColor=not a colour\r\nBorder=maybe\r\n"
        "[Rest]\r\nTime=\r\n"
        "[Param]\r\nUATime=12x\r\nLoopSound=?\r\n"
        "[Params]\r\nLanguageID=xyz\r\n");
    start();
    EXPECT_EQ(form->TimeToWork, 45);
    EXPECT_EQ(form->TimeToRest, 15);
    EXPECT_EQ(form->StaticText1->Color(), ui::TColor(8454016));
    EXPECT_EQ(form->SpinEdit1->Value(), 15);
    EXPECT_EQ(lang::CurrentLanguageId(), 1033u);
    EXPECT_EQ(trayText(), u"45");
    EXPECT_TRUE(form->TextTrayIcon1->IconVisible());
}

// A confirmed save writes all four of its own sections once each, keeps the foreign section and
// its key, and keeps the one stored value, Time=20.
TEST_F(SettingsFileTest, ASavedFileAlwaysHasTheFourSections) {
    // Another program left only a foreign section and one key.
    settings("[Other]\r\nx=1\r\n[Work]\r\nTime=20\r\n");
    start();
    openSettings([](TForm1& f) { f.BitBtn1->Click(); });
    auto ini = ParseIni(savedText());
    for (const char* s : {"Work", "Rest", "Param", "Params"}) EXPECT_EQ(ini.count(s), 1u) << s;
    EXPECT_EQ(ValueOf(savedText(), "Other", "x"), "1");  // what is not ours stays
    EXPECT_EQ(ValueOf(savedText(), "Work", "Time"), "20");
}

// Every write fails; the save reports it in at least one error box and the program keeps running.
TEST_F(SettingsFileTest, UnsavableFileIsReportedAndTheProgramGoesOn) {
    start();
    fp.profileFilesFake.writeFault = [](const char16_t*, const char16_t*, const char16_t*) {
        return uint32_t(5);  // access denied
    };
    openSettings([](TForm1& f) { f.BitBtn1->Click(); });
    EXPECT_GE(errorBoxes(), 1);
    // The window's end still ran: the cycle restarts.
    EXPECT_TRUE(form->Timer1->Enabled());
    EXPECT_TRUE(form->TextTrayIcon1->Enabled());
    fp.advance(100);
    EXPECT_EQ(trayText(), u"45");
}

// A translation that cannot be applied must not lose the rest of the user's settings (which
// the save at exit would otherwise replace with defaults), nor leave the program without its
// icon.
TEST_F(SettingsFileTest, BadSavedLanguageStillLoadsEverythingElse) {
    // The translation file repeats key 1, which the test treats as a language that cannot be
    // applied; the settings name that language, and every other value must still load and be saved
    // back at exit.
    addLanguage(u"Broken.lng", LngFile(1036, "1=a\r\n1=b\r\n", ""));
    settings("[Params]\r\nLanguageID=1036\r\n[Work]\r\nTime=25\r\nMsg=47006F00\r\n"
             "[Rest]\r\nTime=9\r\n[Param]\r\nUATime=30\r\n");
    start();
    EXPECT_EQ(form->TimeToWork, 25);
    EXPECT_EQ(form->Edit1->Text(), u"Go");
    EXPECT_EQ(form->TimeToRest, 9);
    EXPECT_EQ(form->SpinEdit1->Value(), 30);
    EXPECT_TRUE(form->TextTrayIcon1->IconVisible());
    EXPECT_EQ(trayText(), u"25");
    destroy();
    EXPECT_EQ(ValueOf(savedText(), "Work", "Time"), "25");
    EXPECT_EQ(ValueOf(savedText(), "Param", "UATime"), "30");
}

// A save is one replacement of the file or none: a failure anywhere in it leaves the file as
// the last whole save left it, and the next save that can be written writes it once.
TEST_F(SettingsFileTest, ASaveReachesTheFileWholeOrNotAtAll) {
    // Two places for a save to fail: a write near the end of the save, or the final replacement of
    // the file; each must leave the file exactly as it was, with one error box.
    struct Case {
        const char* name;
        std::function<void(platform::fake::FakeProfileFiles&)> fault;
    } cases[] = {
        {"a key late in the save fails",
         [](auto& f) {
             f.writeFault = [](const char16_t* s, const char16_t* k, const char16_t*) {
                 // Only the Param section's UATime key fails; k is tested for null first because a
                 // string_view cannot be built from a null pointer, and every other write returns
                 // 0, success.
                 return std::u16string_view(s) == u"Param" && k && std::u16string_view(k) == u"UATime"
                            ? uint32_t(platform::ERROR_DISK_FULL)
                            : 0u;
             };
         }},
        {"the replacement fails",
         [](auto& f) { f.commitFault = [](auto&) { return uint32_t(platform::ERROR_DISK_FULL); }; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case resets the process and the translations and reseeds the file, so no case sees
        // what the previous one left.
        ResetProcessState();
        lang::ResetLangManager();
        settings("[Work]\r\nTime=20\r\n[Rest]\r\nTime=7\r\n");
        fp.messageBoxesFake.calls.clear();
        start();
        const std::string before = savedText();
        c.fault(fp.profileFilesFake);
        openSettings([](TForm1& f) {
            f.TrackBar1->SetPosition(33);
            f.TrackBar2->SetPosition(4);
            f.BitBtn1->Click();
        });
        EXPECT_EQ(errorBoxes(), 1);
        EXPECT_EQ(savedText(), before) << "a failed save changed the file";

        // With both faults cleared the exit save must succeed; the commit count is taken now so
        // that only that save is counted.
        fp.profileFilesFake.writeFault = nullptr;
        fp.profileFilesFake.commitFault = nullptr;
        const int replaced = fp.profileFilesFake.commits;
        destroy();
        EXPECT_EQ(fp.profileFilesFake.commits, replaced + 1) << "one replacement per save";
        EXPECT_EQ(ValueOf(savedText(), "Work", "Time"), "33");
        EXPECT_EQ(ValueOf(savedText(), "Rest", "Time"), "4");
        // Six keys in Param show the exit save wrote the whole section, UATime included, not just
        // what followed the failure.
        EXPECT_EQ(KeysOf(ParseIni(savedText())["Param"]).size(), 6u);
    }
}

// A settings file that is there but cannot be read (a pipe, a device, a folder, a file too
// large, no access) is reported once; the program runs on the defaults and never saves them
// over it.
TEST_F(SettingsFileTest, UnreadableFileStartsWithDefaultsAndIsNeverOverwritten) {
    for (uint32_t code : {platform::ERROR_NOT_REGULAR_FILE, platform::ERROR_FILE_TOO_BIG,
                          platform::ERROR_ACCESS_DENIED}) {
        SCOPED_TRACE(code);
        ResetProcessState();
        lang::ResetLangManager();
        const std::string kept = "[Work]\r\nTime=25\r\n";
        settings(kept);
        fp.profileFilesFake.unreadable[kIni] = code;
        fp.messageBoxesFake.calls.clear();
        start();
        EXPECT_EQ(form->TimeToWork, 45);
        EXPECT_TRUE(form->TextTrayIcon1->IconVisible());
        ASSERT_EQ(errorBoxes(), 1);
        // The box's text must hold the fake's message for the code, then " -> Unable to read ",
        // then the file path, in that order.
        EXPECT_NE(fp.messageBoxesFake.calls[0].text.find(
                      fp.profileFilesFake.FormatMessage(code) + u" -> Unable to read " + kIni),
                  std::u16string::npos)
            << ui::ToUtf8(fp.messageBoxesFake.calls[0].text);
        fp.advance(100);
        EXPECT_EQ(trayText(), u"45");
        destroy();
        // Equality with the seeded text shows the exit save did not write the file.
        EXPECT_EQ(savedText(), kept);
        fp.profileFilesFake.unreadable.clear();
    }
}

// Another program that keeps the settings lock delays start-up by a bounded wait, reported
// once; the file is read and saved without the lock, each time whole.
TEST_F(SettingsFileTest, LockKeptByAnotherProgramIsWaitedForBoundedlyAndReportedOnce) {
    settings("[Work]\r\nTime=25\r\n");
    auto& locks = fp.namedLocksFake;
    auto& files = fp.profileFilesFake;
    locks.heldElsewhere = {u"Global\\" + inifile::BuildLockName(kIni)};
    start();
    // Start-up waits once, times out, reads the file anyway and reports it.
    EXPECT_EQ(locks.timedOut, 1);
    EXPECT_EQ(form->TimeToWork, 25);
    ASSERT_EQ(errorBoxes(), 1);
    EXPECT_NE(fp.messageBoxesFake.calls[0].text.find(u"Unable to lock " + kIni),
              std::u16string::npos);
    // Without the lock each save is still one replacement of the file, never 18.
    openSettings([](TForm1& f) {
        f.TrackBar1->SetPosition(33);
        f.BitBtn1->Click();
    });
    EXPECT_EQ(files.commits, 1);
    EXPECT_EQ(ValueOf(savedText(), "Work", "Time"), "33");
    // Set directly on the form, not through the settings window, yet the exit save still writes
    // it.
    form->TimeToRest = 5;
    destroy();
    EXPECT_EQ(files.commits, 2);
    // Three timed-out waits: start-up, the confirmed save and the exit save, each 10000 as listed
    // below, while the error box count stays at one.
    EXPECT_EQ(locks.timedOut, 3);
    EXPECT_EQ(errorBoxes(), 1) << "reported once";
    EXPECT_EQ(ValueOf(savedText(), "Work", "Time"), "33");
    EXPECT_EQ(ValueOf(savedText(), "Rest", "Time"), "5");
    EXPECT_EQ(locks.boundedWaits, (std::vector<uint32_t>{10000, 10000, 10000}));
}

// An end request before exit makes the save's lock wait 2000 instead of 10000; the first wait in
// the list is start-up's.
TEST_F(SettingsFileTest, SaveAskedToEndWaitsForAForeignLockBriefly) {
    auto& locks = fp.namedLocksFake;
    locks.heldElsewhere = {u"Global\\" + inifile::BuildLockName(kIni)};
    start();
    form->TimeToWork = 20;
    fp.loopFake.requestEnd();
    fp.advance(1);
    destroy();
    // A session manager gives 5 s: the save waits 2 of them, then replaces the file unlocked.
    EXPECT_EQ(locks.boundedWaits, (std::vector<uint32_t>{10000, 2000}));
    EXPECT_EQ(ValueOf(savedText(), "Work", "Time"), "20");
    EXPECT_EQ(fp.profileFilesFake.commits, 1);
}

}  // namespace
}  // namespace app::test
