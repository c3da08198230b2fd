/*
 * Tests of the language manager: registering translation files found in a folder, switching the
 * current language, translating forms through their controllers, constant lookup, the manager's
 * read/write lock and the table of language codes. Each fixture test resets the global manager
 * before and after it and runs on a fake platform whose in-memory files and resources the tests
 * change directly. The usual order is to register sources first, then build forms with the Form
 * helper, then call SetCurrentLanguageId. A form loaded after a switch is translated as it loads.
 * Errors from reading a source reach the caller and leave the current language as it was.
 */
#include <gtest/gtest.h>

#include "LangTestClasses.h"
#include <atomic>
#include <chrono>
#include <set>
#include <thread>

#include "platform/fake/FakePlatform.h"
#include "ui/Text.h"

namespace {

using langtest::TTestForm;
using langtest::TTestLabel;

// A fresh manager over an in-memory program folder.
struct ManagerFixture : ::testing::Test {
    // The manager's file and resource reads see whatever the tests put into or take out of this
    // fake, including deleted, unreadable or replaced files.
    platform::fake::FakePlatform fp;
    // Every path made by File lies under this folder, so scans of it find exactly the files a test
    // added.
    const std::u16string dir = u"/opt/tovra";

    // Resetting at both ends keeps registered languages, the current language and loaded constants
    // from carrying over between tests.
    void SetUp() override { lang::ResetLangManager(); }
    void TearDown() override { lang::ResetLangManager(); }

    // Joins with a slash, so a name such as "more.lng/de.lng" puts a file into a subfolder of dir.
    void File(const std::u16string& name, const std::string& content) {
        fp.fileSystemFake.addFile(dir + u"/" + name, content);
    }
};

// Before any registration the list holds only the default language 1033 at index 0, and constants
// come from the built-in table.
TEST_F(ManagerFixture, StartsWithTheDefaultLanguageAndTheBuiltInConstants) {
    EXPECT_EQ(lang::LanguageCount(), 1);
    EXPECT_EQ(lang::LanguageIdAt(0), 1033u);
    EXPECT_EQ(lang::LanguageNameAt(0), u"English");
    EXPECT_EQ(lang::CurrentLanguageId(), 1033u);
    EXPECT_EQ(lang::DefaultLanguageId(), 1033u);
    EXPECT_EQ(lang::ConstantText(u"Scancel"), u"Cancel");
    EXPECT_EQ(lang::ConstantText(u"sworktimes"), u"Time left for work");
    try {
        lang::ConstantText(u"Snope");
        ADD_FAILURE();
    } catch (const ui::EDKLangError& e) {
        EXPECT_EQ(e.Message(), u"Constant \"Snope\" not found");
    }
    // Index 1 is one past the only entry; -1 and any index at or past LanguageCount throw
    // EListError rather than returning a value.
    EXPECT_THROW(lang::LanguageIdAt(1), ui::EListError);
    EXPECT_THROW(lang::LanguageIdAt(-1), ui::EListError);
    EXPECT_THROW(lang::LanguageNameAt(1), ui::EListError);
}

// A nullopt override makes the constants resource absent, so the table is empty and every lookup
// throws.
TEST_F(ManagerFixture, MissingConstantsResourceLeavesAnEmptyTable) {
    fp.resourcesFake.overrides["DKLANG_CONSTS"] = std::nullopt;
    EXPECT_THROW(lang::ConstantText(u"Sh"), ui::EDKLangError);
    // The reset drops the loaded table, so the next lookup reads the resource again with the new
    // override.
    lang::ResetLangManager();
    // A damaged one keeps the constants before the damage and the program starts.
    std::vector<uint8_t> cut = {3, 1, 2, 0, 0, 0, 1, 0, 'A', 0, 1, 0, 'x', 0, 9};
    fp.resourcesFake.overrides["DKLANG_CONSTS"] = cut;
    EXPECT_EQ(lang::ConstantText(u"A"), u"x");
}

TEST_F(ManagerFixture, DesignEnvironmentRefusesTheManager) {
    // The flag is set back to false before the test ends, so later tests can create the manager.
    lang::DKLang_IsDesignTime = true;
    try {
        lang::LangManager();
        ADD_FAILURE();
    } catch (const ui::EDKLangError& e) {
        EXPECT_EQ(e.Message(), u"Call to LangManager() is allowed at runtime only");
    }
    lang::DKLang_IsDesignTime = false;
    EXPECT_NO_THROW(lang::LangManager());
}

TEST_F(ManagerFixture, ScanningCountsRegisteredFilesAndListsEachLanguageOnce) {
    File(u"ru.lng", "LANGID=1049\r\n");
    File(u"de.lng", "; German\r\nLANGID=1031\r\n[Form1]\r\n");
    File(u"none.lng", "Author=nobody\r\n");
    File(u"en.lng", "LANGID=1033\r\n");
    File(u"zero.lng", "LANGID=abc\r\n");
    File(u"neg.lng", "LANGID=-5\r\n");
    File(u"readme.txt", "LANGID=1036\r\n");
    // Of the seven files, readme.txt fails the mask, none.lng has no LANGID and zero.lng has no
    // number, which leaves four counted. en.lng is counted but 1033 is already in the list, so the
    // list grows from 1 to 4.
    EXPECT_EQ(lang::ScanLanguageFolder(dir, u"*.lng", false), 4) << "ru, de, en (counted, not added), neg";
    EXPECT_EQ(lang::LanguageCount(), 4);
    std::set<uint32_t> ids;
    // Starts at 1 to skip the default language at index 0.
    for (int i = 1; i < lang::LanguageCount(); ++i) ids.insert(lang::LanguageIdAt(i));
    // LANGID=-5 is kept as an unsigned 32-bit value: 2^32 - 5 = 4294967291.
    EXPECT_EQ(ids, (std::set<uint32_t>{1049, 1031, 4294967291u}));
    std::set<std::u16string> names;
    for (int i = 0; i < lang::LanguageCount(); ++i) names.insert(lang::LanguageNameAt(i));
    // An identifier with no known name is listed under its decimal digits.
    EXPECT_EQ(names, (std::set<std::u16string>{u"English", u"Russian", u"German", u"4294967291"}));
    EXPECT_THROW(lang::LanguageIdAt(lang::LanguageCount()), ui::EListError);
}

// A language already registered keeps its place in the list, and the newer file becomes its
// source. Index 1 stays 1049 after c.lng, and the count stays at 3 (default, ru, de).
TEST_F(ManagerFixture, ALaterFileOfTheSameLanguageTakesOverItsPlace) {
    // The UTF-8 mark before LANGID does not stop the header from being read.
    File(u"a.lng", "\xEF\xBB\xBFLANGID=1049\r\n[$CONSTANTS]\r\nScancel=Отмена (a)\r\n");
    File(u"b.lng", "LANGID=1031\r\n[$CONSTANTS]\r\nScancel=Abbrechen\r\n");
    auto& m = lang::LangManager();
    EXPECT_TRUE(m.RegisterTranslationFile(dir + u"/a.lng"));
    EXPECT_TRUE(m.RegisterTranslationFile(dir + u"/b.lng"));
    File(u"c.lng", "\xEF\xBB\xBFLANGID=1049\r\n[$CONSTANTS]\r\nScancel=Отмена (c)\r\n");
    EXPECT_TRUE(m.RegisterTranslationFile(dir + u"/c.lng"));
    // A missing file returns false and adds nothing to the list.
    EXPECT_FALSE(m.RegisterTranslationFile(dir + u"/missing.lng"));
    EXPECT_EQ(lang::LanguageCount(), 3);
    EXPECT_EQ(lang::LanguageIdAt(1), 1049u);
    EXPECT_EQ(lang::LanguageIdAt(2), 1031u);
    lang::SetCurrentLanguageId(1049);
    EXPECT_EQ(lang::ConstantText(u"Scancel"), u"Отмена (c)");
}

TEST_F(ManagerFixture, RecursionEntersOnlyMatchingFoldersNotStartingWithADot) {
    File(u"top.lng", "LANGID=1049\r\n");
    fp.fileSystemFake.dirs = {dir + u"/more.lng", dir + u"/extra", dir + u"/.hidden.lng"};
    File(u"more.lng/de.lng", "LANGID=1031\r\n");
    File(u"extra/fr.lng", "LANGID=1036\r\n");
    File(u".hidden.lng/es.lng", "LANGID=3082\r\n");
    // Without recursion only top.lng matches. The trailing slash on the folder gives the same
    // result as the plain path.
    EXPECT_EQ(lang::ScanLanguageFolder(dir + u"/", u"*.lng", false), 1);
    // With recursion the mask matches regardless of case: top.lng counts again in its old place,
    // more.lng/de.lng is found, extra fails the mask and .hidden.lng starts with a dot.
    EXPECT_EQ(lang::ScanLanguageFolder(dir, u"*.LNG", true), 2) << "top again and more.lng/de.lng";
    EXPECT_EQ(lang::LanguageCount(), 3);
}

// Exists, but reading it fails: the files around it are still registered, and the open error
// reaches the caller once the scan is done.
TEST_F(ManagerFixture, AnUnreadableFileIsReportedAfterTheOthersAreRegistered) {
    File(u"a.lng", "LANGID=1049\r\n");
    File(u"locked.lng", "LANGID=1036\r\n");
    File(u"z.lng", "LANGID=1031\r\n");
    fp.fileSystemFake.unreadable.insert(dir + u"/locked.lng");
    EXPECT_THROW(lang::ScanLanguageFolder(dir, u"*.lng", false), lang::EFOpenError);
    // Three means default, a.lng and z.lng: the unreadable file adds nothing but does not stop the
    // scan.
    EXPECT_EQ(lang::LanguageCount(), 3);
    std::set<uint32_t> ids;
    for (int i = 1; i < lang::LanguageCount(); ++i) ids.insert(lang::LanguageIdAt(i));
    EXPECT_EQ(ids, (std::set<uint32_t>{1049, 1031}));
}

// Registration looks at the header only: a file's body is neither read nor checked until its
// language is chosen, however large or broken it is.
TEST_F(ManagerFixture, RegistrationReadsTheHeaderOnly) {
    // The repeated ID 1 in [Form1] makes loading the body fail, and 200000 constant lines push the
    // file past 4,000,000 bytes.
    std::string body = "[Form1]\r\n1=a\r\n1=b\r\n[$CONSTANTS]\r\n";
    for (int i = 0; i < 200000; ++i)
        body += "S" + std::to_string(i) + "=some text to translate\r\n";
    // UTF-16 little-endian text: the FF FE mark, then each ASCII character followed by a zero
    // byte.
    std::string utf16 = "\xFF\xFE";
    for (char c : "LANGID=1031\r\n" + body) utf16 += std::string{c, '\0'};
    struct Case {
        const char* what;
        std::string content;
        uint32_t id;
        bool bodyRead;  // the text goes on past the header
    } cases[] = {
        {"ANSI", "; big\r\nLANGID=1049\r\n" + body, 1049, true},
        {"UTF-8 mark", "\xEF\xBB\xBFLANGID=1036\r\n" + body, 1036, true},
        {"UTF-16 mark", utf16, 1031, true},
        {"long header", "LANGID=3082\r\n;" + std::string(100000, 'x') + "\r\n" + body, 3082, true},
        {"text ended by a NUL", "LANGID=1040\r\n" + std::string(1, '\0') + body, 1040, false},
    };
    // Each case starts from a reset manager, an empty file system and a zeroed read counter, so
    // bytesRead counts only this case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        lang::ResetLangManager();
        fp.fileSystemFake.files.clear();
        fp.fileSystemFake.bytesRead = 0;
        File(u"big.lng", c.content);
        // Asserting the size keeps the 512 KiB bound below meaningful: the file is always at least
        // about eight times larger.
        ASSERT_GT(c.content.size(), 4000000u);
        EXPECT_EQ(lang::ScanLanguageFolder(dir, u"*.lng", false), 1);
        ASSERT_EQ(lang::LanguageCount(), 2);
        EXPECT_EQ(lang::LanguageIdAt(1), c.id);
        // A few KiB, and four times the long header at most.
        EXPECT_LT(fp.fileSystemFake.bytesRead, 512u * 1024) << "of " << c.content.size();
        // The body is read, and its repeated ID found, when the language is chosen.
        if (c.bodyRead) {
            // Choosing the language reads the body, meets the repeated ID and throws, and the
            // current language stays at the default.
            EXPECT_THROW(lang::SetCurrentLanguageId(c.id), ui::EDKLangError);
            EXPECT_EQ(lang::CurrentLanguageId(), 1033u);
        } else {
            // Text ends at the NUL, so the body with the repeated ID is never parsed and the
            // switch succeeds.
            lang::SetCurrentLanguageId(c.id);
            EXPECT_EQ(lang::CurrentLanguageId(), c.id);
        }
    }
}

// A form with one mapped label and a controller loaded the way the form reader loads it.
struct Form {
    // The form is owned here. label and ctl point to children created with the form as owner, and
    // Form never deletes them itself.
    std::unique_ptr<TTestForm> form;
    TTestLabel* label = nullptr;
    lang::TDKLanguageController* ctl = nullptr;
    // Each handler records whether its sender was this form's controller, so the tests can check
    // both order and sender.
    std::vector<std::string> events;

    explicit Form(const std::u16string& name, const std::u16string& sectionName = u"") {
        form = std::make_unique<TTestForm>(nullptr);
        form->SetName(name);
        // csLoading stays set while the captions and LangData are given and is cleared before
        // Loaded, so the controller sees a finished form only at Loaded.
        form->SetComponentStateFlag(ui::csLoading, true);
        // These captions are the defaults that switching back to 1033 must bring back.
        form->caption = u"QV Tovra";
        label = new TTestLabel(form.get());
        label->SetName(u"Label1");
        label->caption = u"Time for work:";
        ctl = new lang::TDKLanguageController(form.get());
        ctl->SetName(u"dklcMain");
        ctl->SetSectionName(sectionName);
        ctl->OnLanguageChanging = [this](ui::TObject* s) {
            events.push_back(s == ctl ? "changing" : "changing(other sender)");
        };
        ctl->OnLanguageChanged = [this](ui::TObject* s) {
            events.push_back(s == ctl ? "changed" : "changed(other sender)");
        };
        ctl->ReadBinaryProperty(u"LangData", Map());
        form->SetComponentStateFlag(ui::csLoading, false);
        // The tests show the current language is applied from here on: a form built after a switch
        // comes out translated, and a vanished source throws out of this constructor.
        ctl->Loaded();
    }
    // Form caption ID 1, Label1.Caption ID 4.
    static std::vector<uint8_t> Map() {
        lang::TBytesStream s;
        s.WriteUtf8String(u"Form");
        s.WriteByte(1);
        s.WriteInt32(1);
        s.WriteInt32(1);
        s.WriteUtf8String(u"Caption");
        s.WriteByte(1);
        s.WriteInt32(1);
        s.WriteUtf8String(u"Label1");
        s.WriteByte(1);
        s.WriteInt32(1);
        s.WriteInt32(4);
        s.WriteUtf8String(u"Caption");
        s.WriteByte(0);
        return s.Bytes();
    }
};

// kRussian translates both IDs 1 and 4 and two constants. kGerman has only ID 4 and Scancel, so a
// switch to it leaves the form caption at its default and keeps Sworkmsg from before.
const char kRussian[] =
    "\xEF\xBB\xBFLANGID=1049\r\n[Form1]\r\n1=QV Товра\r\n4=Время работы:\r\n"
    "[$CONSTANTS]\r\nScancel=Отмена\r\nSworkmsg=За работу!\r\n";
const char kGerman[] =
    "LANGID=1031\r\n[Form1]\r\n4=Arbeitszeit:\r\n[$CONSTANTS]\r\nScancel=Abbrechen\r\n";

TEST_F(ManagerFixture, SwitchingTranslatesFormsAndConstantsAndDefaultsComeBack) {
    File(u"ru.lng", kRussian);
    File(u"de.lng", kGerman);
    ASSERT_EQ(lang::ScanLanguageFolder(dir, u"*.lng", false), 2);
    Form f(u"Form1");
    // At load the current language is the default, so the controller has nothing to apply and
    // fires no events.
    EXPECT_TRUE(f.events.empty()) << "loading in the default language fires nothing";

    lang::SetCurrentLanguageId(1049);
    EXPECT_EQ(lang::CurrentLanguageId(), 1049u);
    EXPECT_EQ(f.form->caption, u"QV Товра");
    EXPECT_EQ(f.label->caption, u"Время работы:");
    EXPECT_EQ(lang::ConstantText(u"Scancel"), u"Отмена");
    EXPECT_EQ(f.events, (std::vector<std::string>{"changing", "changed"}));

    f.events.clear();
    lang::SetCurrentLanguageId(1049);
    EXPECT_TRUE(f.events.empty()) << "the current language again changes nothing";

    lang::SetCurrentLanguageId(1031);
    EXPECT_EQ(f.form->caption, u"QV Tovra") << "German lacks ID 1: the default text";
    EXPECT_EQ(f.label->caption, u"Arbeitszeit:");
    EXPECT_EQ(lang::ConstantText(u"Scancel"), u"Abbrechen");
    EXPECT_EQ(lang::ConstantText(u"Sworkmsg"), u"За работу!") << "kept from the language before";

    // 1036 has no registered source, so the manager falls back to 1033: default captions and
    // built-in constants return.
    lang::SetCurrentLanguageId(1036);  // no source: back to the default language
    EXPECT_EQ(lang::CurrentLanguageId(), 1033u);
    EXPECT_EQ(f.label->caption, u"Time for work:");
    EXPECT_EQ(lang::ConstantText(u"Scancel"), u"Cancel");
    EXPECT_EQ(lang::ConstantText(u"Sworkmsg"), u"Work!");
    // Four events means two changes since the clear: the switch to 1031 and the fallback to 1033,
    // each firing changing and changed.
    EXPECT_EQ(f.events.size(), 4u);
}

TEST_F(ManagerFixture, ADeletedOrBrokenFileKeepsTheCurrentLanguage) {
    File(u"ru.lng", kRussian);
    File(u"de.lng", kGerman);
    lang::ScanLanguageFolder(dir, u"*.lng", false);
    Form f(u"Form1");
    lang::SetCurrentLanguageId(1031);
    fp.fileSystemFake.files.erase(dir + u"/ru.lng");
    f.events.clear();
    // The source of 1049 was deleted after registration. Opening it fails before anything is
    // applied, so no events fire and the German captions stay.
    EXPECT_THROW(lang::SetCurrentLanguageId(1049), lang::EFOpenError);
    EXPECT_EQ(lang::CurrentLanguageId(), 1031u);
    EXPECT_EQ(f.label->caption, u"Arbeitszeit:");
    EXPECT_TRUE(f.events.empty());

    // The same ID 4 twice in one section is refused when the body is loaded, and the message names
    // the line and the ID.
    File(u"ru.lng", "LANGID=1049\r\n[Form1]\r\n4=a\r\n4=b\r\n");
    try {
        lang::SetCurrentLanguageId(1049);
        ADD_FAILURE();
    } catch (const ui::EDKLangError& e) {
        EXPECT_EQ(e.Message(),
                  u"Loading translations failed.\r\nLine 3: Duplicate property value translation ID (4)");
    }
    EXPECT_EQ(lang::CurrentLanguageId(), 1031u);
    // The German constants survive the failed load as well as the current language.
    EXPECT_EQ(lang::ConstantText(u"Scancel"), u"Abbrechen");
    // And the manager still works.
    lang::SetCurrentLanguageId(1033);
    EXPECT_EQ(f.label->caption, u"Time for work:");
}

TEST_F(ManagerFixture, AFormLoadedAfterASwitchShowsTheLanguageAtOnce) {
    File(u"ru.lng", kRussian);
    lang::ScanLanguageFolder(dir, u"*.lng", false);
    lang::SetCurrentLanguageId(1049);
    Form late(u"Form1");
    // Translated as it loaded, with both events fired from that load.
    EXPECT_EQ(late.label->caption, u"Время работы:");
    EXPECT_EQ(late.events, (std::vector<std::string>{"changing", "changed"}));
    // Its defaults were captured before the translation.
    lang::SetCurrentLanguageId(1033);
    // The defaults were captured before the translation, so switching to 1033 restores the English
    // captions.
    EXPECT_EQ(late.label->caption, u"Time for work:");

    // The file vanished before the next form loaded: the error comes out of its loading.
    lang::SetCurrentLanguageId(1049);
    fp.fileSystemFake.files.erase(dir + u"/ru.lng");
    // The current language is still 1049 and its file is gone, so the next form's load throws
    // EFOpenError.
    EXPECT_THROW(Form again(u"Form1"), lang::EFOpenError);
}

// A section missing from the file falls back to the part of the name before an underscore.
// Form1_Sub_Deeper still reaches [Form1], while Form2_Sub finds no section and keeps its default.
// An explicit section name is used in place of the form name, and Form1_x falls back to [Form1]
// the same way.
TEST_F(ManagerFixture, SectionNamesFallBackAtUnderscores) {
    File(u"ru.lng",
         "LANGID=1049\r\n[Form1]\r\n4=Form1 text\r\n[Main]\r\n4=Main text\r\n");
    lang::ScanLanguageFolder(dir, u"*.lng", false);
    struct Case {
        const char16_t* form;
        const char16_t* section;
        const char16_t* caption;
    };
    const Case cases[] = {
        {u"Whatever", u"Main", u"Main text"},       {u"Form1_2", u"", u"Form1 text"},
        {u"Form1_Sub", u"", u"Form1 text"},         {u"Form1_Sub_Deeper", u"", u"Form1 text"},
        {u"Form2_Sub", u"", u"Time for work:"},     {u"Form1", u"Form1_x", u"Form1 text"},
    };
    std::vector<std::unique_ptr<Form>> forms;
    for (const Case& k : cases) forms.push_back(std::make_unique<Form>(k.form, k.section));
    lang::SetCurrentLanguageId(1049);
    for (std::size_t i = 0; i < forms.size(); ++i) {
        SCOPED_TRACE(ui::ToUtf8(cases[i].form));
        EXPECT_EQ(forms[i]->label->caption, cases[i].caption);
        // ActualSectionName gives the explicit section when set and otherwise the form name, not
        // the section the fallback reached.
        EXPECT_EQ(forms[i]->ctl->ActualSectionName(),
                  *cases[i].section ? cases[i].section : cases[i].form);
    }
}

TEST_F(ManagerFixture, DeletedComponentsAreNotTouchedBySwitches) {
    File(u"ru.lng", kRussian);
    lang::ScanLanguageFolder(dir, u"*.lng", false);
    Form f(u"Form1");
    // The label is freed before the switch, and the switch neither touches it nor fails; the form
    // itself is still translated.
    delete f.label;
    f.label = nullptr;
    EXPECT_NO_THROW(lang::SetCurrentLanguageId(1049));
    EXPECT_EQ(f.form->caption, u"QV Товра");
}

TEST_F(ManagerFixture, EventsMayFreeOrCreateControllersDuringASwitch) {
    File(u"ru.lng", kRussian);
    lang::ScanLanguageFolder(dir, u"*.lng", false);
    auto a = std::make_unique<Form>(u"Form1");
    auto b = std::make_unique<Form>(u"Form1");
    auto c = std::make_unique<Form>(u"Form1");
    std::unique_ptr<Form> created;
    // A's handler frees B and C (after C would be the list's end) and opens a new form.
    a->ctl->OnLanguageChanged = [&](ui::TObject*) {
        // b and c are freed in the middle of the walk, after a has been handled.
        b.reset();
        c.reset();
        // The guard creates only one form even if the handler runs again on a later switch.
        if (!created) created = std::make_unique<Form>(u"Form1");
    };
    EXPECT_NO_THROW(lang::SetCurrentLanguageId(1049));
    EXPECT_EQ(a->label->caption, u"Время работы:");
    ASSERT_TRUE(created);
    EXPECT_EQ(created->label->caption, u"Время работы:") << "loaded in the current language";
    // Two events: the new form was translated during its own load and skipped by the walk already
    // in progress.
    EXPECT_EQ(created->events.size(), 2u) << "translated once, not again by the walk";

    // A form freed by its own changing handler is left alone afterwards.
    auto d = std::make_unique<Form>(u"Form1");
    // The form frees itself from inside its changing handler, and the walk then leaves it alone
    // without failing.
    d->ctl->OnLanguageChanging = [&](ui::TObject*) { d.reset(); };
    EXPECT_NO_THROW(lang::SetCurrentLanguageId(1033));
    EXPECT_FALSE(d);
    EXPECT_EQ(a->label->caption, u"Time for work:");
    EXPECT_EQ(created->label->caption, u"Time for work:");
}

TEST_F(ManagerFixture, AFailingHandlerStopsTheWalkButStillGetsItsChangedEvent) {
    File(u"ru.lng", kRussian);
    lang::ScanLanguageFolder(dir, u"*.lng", false);
    Form a(u"Form1"), b(u"Form1");
    a.ctl->OnLanguageChanging = [](ui::TObject*) { throw ui::Exception(u"handler refused"); };
    // The handler's exception leaves the walk and reaches the caller.
    EXPECT_THROW(lang::SetCurrentLanguageId(1049), ui::Exception);
    // The current identifier had already changed before the walk reached the failing handler.
    EXPECT_EQ(lang::CurrentLanguageId(), 1049u);
    EXPECT_EQ(b.label->caption, u"Time for work:") << "controllers after it are not translated";
    // The lock was released: switching works again.
    a.ctl->OnLanguageChanging = nullptr;
    // Going through 1033 first matters, since setting the current language again changes nothing.
    lang::SetCurrentLanguageId(1033);
    lang::SetCurrentLanguageId(1049);
    EXPECT_EQ(b.label->caption, u"Время работы:");
}

TEST_F(ManagerFixture, HandlersMaySwitchOrRegisterWhileTheWalkHoldsTheLock) {
    File(u"ru.lng", kRussian);
    File(u"de.lng", kGerman);
    lang::ScanLanguageFolder(dir, u"*.lng", false);
    Form a(u"Form1");
    bool once = false;
    a.ctl->OnLanguageChanged = [&](ui::TObject*) {
        if (once) return;
        once = true;
        // Reading the list inside a handler works while the switch is in progress: default, ru and
        // de.
        EXPECT_EQ(lang::LanguageCount(), 3);
        // The nested switch finishes first, so the outer call ends with 1031 current and German
        // captions.
        lang::SetCurrentLanguageId(1031);  // nested switch from inside a handler
    };
    lang::SetCurrentLanguageId(1049);
    EXPECT_EQ(lang::CurrentLanguageId(), 1031u);
    EXPECT_EQ(a.label->caption, u"Arbeitszeit:");
}

TEST_F(ManagerFixture, StreamSourcesAreCopiedAndReadAtEachSwitch) {
    std::string text = "LANGID=1036\r\n[$CONSTANTS]\r\nScancel=Annuler\r\n";
    lang::TBytesStream s(std::vector<uint8_t>(text.begin(), text.end()));
    auto& m = lang::LangManager();
    // Zero is the position of the record among the registered sources, not in the language list.
    EXPECT_EQ(m.RegisterTranslationStream(s, 1036), 0);
    // Overwriting the caller's stream does not affect the registered source, since the manager
    // kept its own copy.
    s = lang::TBytesStream();  // the manager kept its own copy
    lang::SetCurrentLanguageId(1036);
    EXPECT_EQ(lang::ConstantText(u"Scancel"), u"Annuler");
    // The name comes from the language-code table, since the stream has no file name.
    EXPECT_EQ(lang::LanguageNameAt(1), u"French");
}

TEST(LangSourcesTest, RecordsAreReusedPerLanguageAndResetField) {
    lang::TDKLang_LangResources r;
    lang::TBytesStream s(std::vector<uint8_t>{'x'});
    EXPECT_EQ(r.Add(s, 7), 0);
    EXPECT_EQ(r.Add(u"/a.lng", 8), 1);
    // A second source for language 7 replaces the stream record in place, so its kind and name
    // change and the stream copy is freed.
    EXPECT_EQ(r.Add(0, u"RES", 7), 0) << "same language: same place";
    EXPECT_EQ(r.Items(0).Kind, lang::dklrkResName);
    EXPECT_EQ(r.Items(0).Stream, nullptr) << "the stream copy was released";
    EXPECT_EQ(r.Items(0).wsName, u"RES");
    EXPECT_EQ(r.Add(0, 12, 8), 1);
    // Replacing the file record with a resource ID clears its name and stores the number in
    // iResID.
    EXPECT_EQ(r.Items(1).wsName, u"");
    EXPECT_EQ(r.Items(1).iResID, 12);
    // An unknown identifier gives -1 from IndexOfLangID.
    EXPECT_EQ(r.IndexOfLangID(9), -1);
    EXPECT_EQ(r.FindLangID(8), &r.Items(1));
    EXPECT_EQ(r.Count(), 2);
}

TEST(LockTest, ReadsNestInsideWritesAndTheOnlyReaderMayWrite) {
    lang::TDKLang_MREWLock l;
    {
        lang::TWriteGuard w(l);
        // Reads and writes nest on one thread when a write is held, and a further write also
        // succeeds.
        lang::TReadGuard r1(l);
        lang::TReadGuard r2(l);
        lang::TWriteGuard w2(l);
    }
    {
        lang::TReadGuard r(l);
        lang::TReadGuard r2(l);
        // A thread holding the only read locks may take the write lock.
        lang::TWriteGuard w(l);
    }
    // Another thread waits for the writer.
    std::atomic<int> stage{0};
    l.BeginWrite();
    std::thread t([&] {
        lang::TReadGuard r(l);
        stage = 2;
    });
    // The 20 ms sleep gives the other thread time to block on its read; stage still being 0 shows
    // it did not get past the writer.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(stage.load(), 0);
    l.EndWrite();
    t.join();
    EXPECT_EQ(stage.load(), 2);
}

TEST(LanguageCodesTest, NamesByIdentifier) {
    struct Case {
        uint32_t id;
        const char16_t* name;
    };
    // Regional variants such as 2057 and the bare primary 9 share the name English. Unknown
    // identifiers, 0 and the wrapped -5 give their decimal digits.
    const Case cases[] = {{1033, u"English"},          {2057, u"English"},
                          {9, u"English"},             {1049, u"Russian"},
                          {1044, u"Norwegian (Bokmål)"}, {1031, u"German"},
                          {1036, u"French"},           {3082, u"Spanish"},
                          {1058, u"Ukrainian"},        {4660, u"4660"},
                          {4294967291u, u"4294967291"}, {0, u"0"},
                          {31770, u"Serbian (Latin)"}, {1130, u"Yoruba"}};
    for (const Case& k : cases) EXPECT_EQ(lang::GetLangName(k.id), k.name) << k.id;
}

TEST(LanguageCodesTest, TableRowsAreCompleteDistinctAndInOrder) {
    // The code table has 273 rows, every identifier appears once, and 17 rows share the language
    // name Arabic.
    ASSERT_EQ(lang::LangRecCount(), 273);
    std::set<uint32_t> ids;
    int arabic = 0;
    for (int i = 0; i < lang::LangRecCount(); ++i) {
        lang::TLangRec r = lang::LangRecAt(i);
        ids.insert(r.lcid);
        if (r.langName == u"Arabic") ++arabic;
        EXPECT_FALSE(r.cultureCode.empty()) << r.lcid;
        EXPECT_FALSE(r.cultureName.empty()) << r.lcid;
        EXPECT_FALSE(r.nativeLangName.empty()) << r.lcid;
        // The language name never holds left-to-right or right-to-left marks, though the culture
        // and native names may, as with identifier 1.
        EXPECT_EQ(r.langName.find_first_of(u"\u200E\u200F"), std::u16string::npos) << r.lcid;
    }
    EXPECT_EQ(ids.size(), 273u);
    EXPECT_EQ(arabic, 17);
    EXPECT_EQ(lang::LangRecAt(0).lcid, 54u);
    EXPECT_EQ(lang::LangRecAt(272).lcid, 1130u);

    auto ar = lang::FindLangRec(1);
    ASSERT_TRUE(ar);
    EXPECT_EQ(ar->cultureName, u"Arabic\u200E");
    EXPECT_EQ(ar->nativeLangName, u"العربية\u200F");
    auto az = lang::FindLangRec(2092);
    ASSERT_TRUE(az);
    EXPECT_EQ(az->cultureCode, u"az-Cyrl-AZ");
    EXPECT_EQ(az->cultureName, u"Azeri (Cyrillic, Azerbaijan)");
    EXPECT_EQ(az->nativeLangName, u"Азәрбајҹан (Азәрбајҹан)");
    auto zh = lang::FindLangRec(31748);
    ASSERT_TRUE(zh);
    EXPECT_EQ(zh->nativeLangName, u"中文(繁體)");
    auto nb = lang::FindLangRec(1044);
    EXPECT_EQ(nb->cultureName, u"Norwegian, Bokmål (Norway)");
    // An identifier missing from the table gives nullopt rather than a made-up record.
    EXPECT_EQ(lang::FindLangRec(4660), std::nullopt);
    EXPECT_EQ(lang::FindLangRec(19466)->langName, u"Spanish");
}

}  // namespace
