// The lock, the raw access, the error contexts and the section and key operations.
#include "tests/inifile/IniFixture.h"

namespace inifile::testing {
namespace {

// The lock name is the prefix followed by the path in lower case. Each run of backslashes becomes
// one underscore, and each of ':', '/', '"', '*', '<', '>', '?', '|' becomes one underscore. So
// "D:\Settings\App.ini" gives "d__settings_app.ini", and doubled or quadrupled backslashes give
// the same name. Blanks and non-Latin letters stay as they are, and an empty path gives the bare
// prefix.
TEST(LockName, FoldsCaseBackslashesAndReservedCharacters) {
    struct Case {
        std::u16string file, name;
    } cases[] = {
        {u"D:\\Settings\\App.ini", u"ini file lock mutexd__settings_app.ini"},
        {u"d:\\settings\\app.ini", u"ini file lock mutexd__settings_app.ini"},
        {u"D:\\\\Settings\\\\\\\\App.ini", u"ini file lock mutexd__settings_app.ini"},
        {u"\\\\server\\share\\a.ini", u"ini file lock mutex_server_share_a.ini"},
        {u"C:\\Users\\ПЁТР\\ÄÖ Ü.ini", u"ini file lock mutexc__users_пётр_äö ü.ini"},
        {u"/home/x/\"*<>?|.ini", u"ini file lock mutex_home_x_______.ini"},
        {u"", u"ini file lock mutex"},
    };
    // Both sides are compared as UTF-8, and the path is added to the failure message so the
    // failing case can be found.
    for (const auto& c : cases) EXPECT_EQ(u8(BuildLockName(c.file)), u8(c.name)) << u8(c.file);
}

// Every capital of every script, not only the common ones: two spellings of one path that
// differ in case must meet at one lock.
TEST(LockName, LowersEveryLetterByItsUnicodeMapping) {
    struct Case {
        const char* what;
        std::u16string upper, lower;
    } cases[] = {
        {"Greek with tonos", u"\u0386\u0388\u038F", u"\u03AC\u03AD\u03CE"},
        {"Armenian", u"\u0531\u0556", u"\u0561\u0586"},
        {"full-width Latin", u"\uFF21\uFF3A", u"\uFF41\uFF5A"},
        {"Cyrillic with odd capitals", u"\u04C1\u04C2\u04CD\u04CE", u"\u04C2\u04C2\u04CE\u04CE"},
        {"Latin Extended-B and titlecase", u"\u0187\u01C4\u01C5\u0241",
         u"\u0188\u01C6\u01C6\u0242"},
        {"Georgian, Cherokee, Glagolitic", u"\u10A0\u13A0\u2C00", u"\u2D00\uAB70\u2C30"},
        {"dotted capital I, Kelvin, Angstrom", u"\u0130\u212A\u212B", u"i\u006B\u00E5"},
        {"beyond the first plane (Deseret, Adlam)", u"\U00010400\U0001E900",
         u"\U00010428\U0001E922"},
        {"small letters, digits, signs, lone surrogates", u"\u00DF\u0561\u0660\u20AC\xD800x",
         u"\u00DF\u0561\u0660\u20AC\xD800x"},
    };
    const std::u16string prefix = u"ini file lock mutex";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The lower spelling must map to itself, so lowering an already folded name changes
        // nothing.
        EXPECT_EQ(BuildLockName(c.upper), prefix + c.lower);
        EXPECT_EQ(BuildLockName(c.lower), prefix + c.lower);
    }
}

// Two objects on one file spelled in different case open one shared lock, under the "Global\"
// prefix.
TEST_F(IniTest, SameFileInOtherCaseSharesTheLockUnderTheGlobalName) {
    auto& locks = fp.namedLocksFake;
    const std::u16string name = u"Global\\" + BuildLockName(u"D:\\Settings\\App.ini");
    TSafeIniFile a(u"D:\\Settings\\App.ini"), b(u"d:\\settings\\app.ini", false);
    // Each object opens the named lock once, so the shared name counts two opens.
    EXPECT_EQ(locks.openCount[name], 2);
    a.Lock();
    EXPECT_EQ(locks.heldDepth[name], 1);
    b.ReadString(u"S", u"K", u"");  // the fake lock does not block; depth shows the nesting
    EXPECT_EQ(locks.heldDepth[name], 1);
    a.UnLock();
    // After the last UnLock the name leaves heldDepth entirely instead of staying at depth 0.
    EXPECT_EQ(locks.heldDepth.count(name), 0u);
}

// When the global name cannot be opened, the object falls back to the name without the prefix and
// still reports a lock. When that name fails too, HasLock is false, while writes, reads, Lock and
// UnLock still go through without throwing.
TEST_F(IniTest, FallsBackToTheLocalNameAndThenToNoLock) {
    auto& locks = fp.namedLocksFake;
    const std::u16string file = u"/tmp/other.ini", name = BuildLockName(file);
    // The inner block destroys the first object before the local name is also made unavailable.
    locks.unavailable.insert(u"Global\\" + name);
    {
        TSafeIniFile f(file);
        EXPECT_TRUE(f.HasLock());
        EXPECT_EQ(locks.openCount[name], 1);
    }
    locks.unavailable.insert(name);
    TSafeIniFile f(file);
    EXPECT_FALSE(f.HasLock());
    f.WriteString(u"S", u"K", u"v");  // works without a lock
    f.Lock();
    f.UnLock();
    EXPECT_EQ(f.ReadString(u"S", u"K", u""), u"v");
}

// Locks nest: two Lock calls need two UnLock calls before the depth falls to zero.
TEST_F(IniTest, LockIsRecursiveAndEveryOperationIsBalanced) {
    auto& locks = fp.namedLocksFake;
    const std::u16string name = u"Global\\" + BuildLockName(path);
    ini->Lock();
    ini->Lock();
    ini->UnLock();
    EXPECT_EQ(locks.heldDepth[name], 1);
    ini->UnLock();
    EXPECT_EQ(locks.heldDepth.count(name), 0u);

    // A 70000-character value is longer than one chunk (65533 characters in later cases), so this
    // write also touches chunk keys, and its lock must still come out balanced.
    ini->WriteString(u"S", u"Long", std::u16string(70000, u'x'));
    ini->ReadString(u"S", u"Long", u"");
    ini->DeleteKey(u"S", u"Long");
    // Both the refused argument and the failed write throw; the check below shows that each path
    // released the lock on the way out.
    EXPECT_THROW(ini->DeleteKey(u"S", u""), ui::EIniFileException);
    files.missingFolders.insert(u"/home/user/.config/QV Tovra");
    EXPECT_THROW(ini->WriteString(u"S", u"K", u"v"), ui::EIniFileException);
    EXPECT_EQ(locks.heldDepth.count(name), 0u) << "an error left the lock held";
}

// Each message is the chain of operation names joined by " -> ", then the base text ending in the
// file name. Integer, float and date reads report only TSafeIniFile.ReadString. Float and hex
// writes add their own name before WriteString. A wide-string write passes through WriteBinaryData
// and WriteHexString, and WriteList fails inside EraseSection.
TEST_F(IniTest, ArgumentErrorsCarryTheOperationContext) {
    const std::u16string noSection = u"Не указано название секции. Имя файла: " + path;
    const std::u16string noKey = u"Не указано название переменной. Имя файла: " + path;
    struct Case {
        std::function<void()> call;
        std::u16string message;
    } cases[] = {
        {[&] { ini->DeleteKey(u"S", u""); }, u"TSafeIniFile.DeleteKey -> " + noKey},
        {[&] { ini->DeleteKey(u"", u"K"); }, u"TSafeIniFile.DeleteKey -> " + noSection},
        {[&] { ini->EraseSection(u""); }, u"TSafeIniFile.EraseSection -> " + noSection},
        {[&] {
             ui::TStringList l;
             ini->ReadSection(u"", l);
         },
         u"TSafeIniFile.ReadSection -> " + noSection},
        {[&] {
             ui::TStringList l;
             ini->ReadSectionValues(u"", l);
         },
         u"TSafeIniFile.ReadSectionValues -> " + noSection},
        {[&] { ini->ReadString(u"", u"K", u""); }, u"TSafeIniFile.ReadString -> " + noSection},
        {[&] { ini->WriteString(u"S", u"", u""); }, u"TSafeIniFile.WriteString -> " + noKey},
        {[&] { ini->ReadInteger(u"S", u"", 1); }, u"TSafeIniFile.ReadString -> " + noKey},
        {[&] { ini->WriteHexString(u"S", u"", u"x"); },
         u"TSafeIniFile.WriteHexString -> TSafeIniFile.WriteString -> " + noKey},
        {[&] { ini->WriteWideString(u"S", u"", u"x"); },
         u"TSafeIniFile.WriteBinaryData -> TSafeIniFile.WriteHexString -> "
         u"TSafeIniFile.WriteString -> " + noKey},
        {[&] { ini->ReadWideString(u"", u"K", u"x"); },
         u"TSafeIniFile.ReadWideString -> TSafeIniFile.ReadString -> " + noSection},
        {[&] { ini->WriteFloat(u"S", u"", 1.5); },
         u"TSafeIniFile.WriteFloat -> TSafeIniFile.WriteString -> " + noKey},
        {[&] { ini->ReadFloat(u"S", u"", 1.5); }, u"TSafeIniFile.ReadString -> " + noKey},
        {[&] { ini->ReadDate(u"", u"K", 1); }, u"TSafeIniFile.ReadString -> " + noSection},
        {[&] {
             ui::TStringList l;
             l.Add(u"a");
             ini->WriteList(u"", l);
         },
         u"TSafeIniFile.WriteList -> TSafeIniFile.EraseSection -> " + noSection},
    };
    for (const auto& c : cases)
        EXPECT_EQ(u8(messageOf<ui::EIniFileException>(c.call)), u8(c.message));
    // None of the refused calls left anything in the stored file.
    EXPECT_EQ(stored(), "");
}

// Unlike ReadInteger, these readers swallow the name error. ReadColor returns its default, and
// ReadFont returns the very font it was given, with its name untouched.
TEST_F(IniTest, ReadsAndTypedDefaultsSurviveBadNamesOnlyWhereTheyCatchEverything) {
    EXPECT_EQ(ini->ReadColor(u"", u"K", ui::clRed), ui::clRed);
    ui::TFont f;
    f.SetName(u"Tahoma");
    EXPECT_EQ(&ini->ReadFont(u"S", u"", f), &f);
    EXPECT_EQ(f.Name(), u"Tahoma");
}

// A missing folder makes EraseSection fail with "Unable to write to" and the path, prefixed by its
// own context.
TEST_F(IniTest, EraseSectionInAMissingFolderNamesTheFile) {
    files.missingFolders.insert(u"/home/user/.config/QV Tovra");
    EXPECT_EQ(u8(messageOf<ui::EIniFileException>([&] { ini->EraseSection(u"Work"); })),
              u8(u"TSafeIniFile.EraseSection -> Unable to write to " + path));
}

// Each attempt records the fake loop's clock, and every write answers with a sharing violation.
TEST_F(IniTest, FailingWriteIsRetriedEvery20msForOneSecond) {
    std::vector<uint64_t> attempts;
    files.writeFault = [&](const char16_t*, const char16_t*, const char16_t*) {
        attempts.push_back(fp.loopFake.now());
        return platform::ERROR_SHARING_VIOLATION;
    };
    const uint64_t start = fp.loopFake.now();
    std::u16string msg =
        messageOf<ui::EIniFileException>([&] { ini->WriteInteger(u"Work", u"Time", 45); });
    // WriteInteger adds no context of its own. The chain is WriteString, then the system text for
    // the code, then the file.
    EXPECT_EQ(u8(msg), u8(u"TSafeIniFile.WriteString -> The process cannot access the file "
                          u"because it is being used by another process. -> Unable to write "
                          u"to " + path));
    // Attempts 20 ms apart that reach past 1000 ms make at least 51 entries, so 50 is a safe lower
    // bound.
    ASSERT_GE(attempts.size(), 50u);
    EXPECT_EQ(attempts.front(), start);
    for (std::size_t i = 1; i < attempts.size(); ++i) EXPECT_EQ(attempts[i] - attempts[i - 1], 20u);
    EXPECT_LE(attempts[attempts.size() - 2] - start, 1000u);
    // Retrying stops at the first attempt more than 1000 ms after the start; the one before it
    // lies within the second.
    EXPECT_GT(attempts.back() - start, 1000u);
}

// Five failures cost about 100 ms of retries, well inside the second, so the sixth attempt stores
// the value.
TEST_F(IniTest, WriteRecoversWhenTheFileIsFreedDuringTheRetries) {
    int failures = 5;
    files.writeFault = [&](const char16_t*, const char16_t*, const char16_t*) {
        return failures-- > 0 ? platform::ERROR_SHARING_VIOLATION : 0u;
    };
    ini->WriteString(u"Work", u"Msg", u"ok");
    EXPECT_EQ(ini->ReadString(u"Work", u"Msg", u""), u"ok");
}

// For each of these codes the write is tried exactly once with no retry. The message carries the
// system text that files.FormatMessage gives for the code.
TEST_F(IniTest, FatalWriteErrorsAreAttemptedOnce) {
    for (uint32_t code : {3u, 111u, 112u, 123u, 222u, 223u}) {
        int attempts = 0;
        files.writeFault = [&](const char16_t*, const char16_t*, const char16_t*) {
            ++attempts;
            return code;
        };
        std::u16string msg =
            messageOf<ui::EIniFileException>([&] { ini->WriteBool(u"Param", u"LoopSound", true); });
        EXPECT_EQ(attempts, 1) << code;
        EXPECT_EQ(u8(msg), u8(u"TSafeIniFile.WriteString -> " + files.FormatMessage(code) +
                              u" -> Unable to write to " + path));
    }
}

// The stored marker "<@\n@>" decodes to CR LF only when complete. An unfinished "<@\n" stays
// literal, a stray "@>" after a marker or "<@" before one is kept, and a matching pair of quotes
// is stripped while mismatched quotes stay.
TEST_F(IniTest, RawReadDecodesWholeMarkersOnly) {
    struct Case {
        std::string stored;
        std::u16string read;
    } cases[] = {
        {"a<@\\n@>b", u"a\r\nb"},
        {"a<@\\n", u"a<@\\n"},
        {"<@\\n@><@\\n@>", u"\r\n\r\n"},
        {"<@\\n@>@>", u"\r\n@>"},
        {"<@<@\\n@>", u"<@\r\n"},
        {"\"  padded  \"", u"  padded  "},
        {"   blanks   ", u"blanks"},
        {"'single'", u"single"},
        {"\"mixed'", u"\"mixed'"},
    };
    // Each stored text must read the same with TrimLongStrings on and off.
    for (const auto& c : cases) {
        store("[S]\nK=" + c.stored + "\n");
        ini->SetTrimLongStrings(true);
        EXPECT_EQ(u8(ini->ReadString(u"S", u"K", u"")), u8(c.read)) << c.stored;
        ini->SetTrimLongStrings(false);
        EXPECT_EQ(u8(ini->ReadString(u"S", u"K", u"")), u8(c.read)) << c.stored;
    }
}

// The section is looked up as "big", so section names match without regard to case.
TEST_F(IniTest, ReadSectionListsEveryKeyAsStoredInFileOrder) {
    std::string text = "[Big]\n";
    for (int i = 0; i < 5000; ++i) text += "Key" + std::to_string(i) + "=" + std::to_string(i) + "\n";
    text += "[Small]\nb=1\nA=2\n";
    store(text);
    ui::TStringList keys;
    int changes = 0;
    // OnChange counts notifications; one notification for 5000 keys shows the list is filled in a
    // single update.
    keys.OnChange = [&](ui::TObject*) { ++changes; };
    ini->ReadSection(u"big", keys);
    ASSERT_EQ(keys.Count(), 5000);
    EXPECT_EQ(keys.Strings(0), u"Key0");
    EXPECT_EQ(keys.Strings(4999), u"Key4999");
    EXPECT_EQ(changes, 1);
    // A second read replaces the list (2 entries, not 5002), and keys keep their stored case and
    // file order instead of being sorted.
    ini->ReadSection(u"Small", keys);
    ASSERT_EQ(keys.Count(), 2);
    EXPECT_EQ(keys.Strings(0), u"b");
    EXPECT_EQ(keys.Strings(1), u"A");
    EXPECT_TRUE(ini->SectionExists(u"SMALL"));
    EXPECT_TRUE(ini->ValueExists(u"Small", u"a"));
    EXPECT_FALSE(ini->ValueExists(u"Small", u"c"));
    EXPECT_FALSE(ini->SectionExists(u"None"));
}

TEST_F(IniTest, ReadSectionsOnEmptyAndMissingFiles) {
    ui::TStringList l;
    l.Add(u"stale");
    // Even with no file the stale entry is cleared.
    ini->ReadSections(l);
    EXPECT_EQ(l.Count(), 0);
    store("; just a comment\n\n");
    ini->ReadSections(l);
    EXPECT_EQ(l.Count(), 0);
    std::string text;
    // Each header name is 16 to 19 characters plus a NUL, close to 60000 characters in all.
    for (int i = 0; i < 3000; ++i) text += "[Section number " + std::to_string(i) + "]\n";
    store(text);
    ini->ReadSections(l);
    ASSERT_EQ(l.Count(), 3000);  // more than the first 16384 characters hold
    EXPECT_EQ(l.Strings(2999), u"Section number 2999");
}

// The CR LF value comes back whole. The 65533-character value is listed joined, followed by its
// chunk keys as separate entries.
TEST_F(IniTest, ReadSectionValuesJoinsLongValuesAndListsChunkKeys) {
    ini->WriteString(u"S", u"A", u"one\r\ntwo");
    ini->WriteString(u"S", u"Long", std::u16string(65533, u'z'));
    ui::TStringList l;
    ini->ReadSectionValues(u"S", l);
    ASSERT_EQ(l.Count(), 5);
    EXPECT_EQ(l.Strings(0), u"A=one\r\ntwo");
    EXPECT_EQ(l.Strings(1), u"Long=" + std::u16string(65533, u'z'));
    // Long__$Line2 holds a single 'z'.
    EXPECT_EQ(l.Strings(2), u"Long__$Count=2");
    EXPECT_EQ(u8(l.Strings(4)), "Long__$Line2=z");
}

// Without trimming, DeleteKey removes the main key and all its chunk keys, so only Other is left.
TEST_F(IniTest, DeleteKeyRemovesChunkKeysUnlessTrimming) {
    ini->WriteString(u"S", u"Msg", std::u16string(65533 * 2, u'q'));
    ini->WriteString(u"S", u"Other", u"x");
    ini->DeleteKey(u"S", u"Msg");
    EXPECT_EQ(stored(), "[S]\nOther=x\n");

    ini->WriteString(u"S", u"Msg", std::u16string(65533, u'q'));
    // With trimming on, only the main key goes; the chunk keys stay, Msg__$Count now right after
    // Other.
    ini->SetTrimLongStrings(true);
    ini->DeleteKey(u"S", u"Msg");
    ui::TStringList keys;
    ini->ReadSection(u"S", keys);
    ASSERT_EQ(keys.Count(), 4);
    EXPECT_EQ(keys.Strings(1), u"Msg__$Count");
}

// Construction creates no file. Destruction flushes once and still creates none, and UpdateFile
// flushes on demand.
TEST_F(IniTest, DestroyFlushesOnceAndConstructionTouchesNoFile) {
    EXPECT_EQ(files.files.count(path), 0u);
    ini.reset();
    EXPECT_EQ(files.flushes, 1);
    EXPECT_EQ(files.files.count(path), 0u);
    TSafeIniFile f(path, false);
    f.UpdateFile();
    EXPECT_EQ(files.flushes, 2);
}

// The counts claim about two billion chunks and list entries. Only lines actually present may be
// visited, or reads and deletes would loop that many times.
TEST_F(IniTest, DamagedChunkCountsDoNotMakeReadsOrDeletesCrawl) {
    store("[S]\nMsg=abc\nMsg__$Count=2000000000\nMsg__$Hash=397824173\nMsg__$Line7=def\n"
          "Msg__$Line2=X\nItem__x=1\n[L]\nCount=2147483647\nItem0=a\nItem1999999=b\n");
    // Chunks join in line-number order, not file order: "abc", then Line2 "X", then Line7 "def".
    EXPECT_EQ(ini->ReadString(u"S", u"Msg", u""), u"abcXdef");
    int writesBefore = files.writes;
    // Fewer than 10 writes shows the delete does not walk the stored count. Item__x shares no base
    // name with Msg and survives.
    ini->DeleteKey(u"S", u"Msg");
    EXPECT_LT(files.writes - writesBefore, 10);
    EXPECT_EQ(stored(), "[S]\nItem__x=1\n[L]\nCount=2147483647\nItem0=a\nItem1999999=b\n");
    ui::TStringList l;
    // ReadList returns only the two items present, in index order.
    ini->ReadList(u"L", l);
    ASSERT_EQ(l.Count(), 2);
    EXPECT_EQ(l.Strings(1), u"b");
}

}  // namespace
}  // namespace inifile::testing
