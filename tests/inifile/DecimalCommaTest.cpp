// Numbers in the settings file under a user's locale that writes a decimal comma (POSIX
// locales: the test builds one with localedef when none is installed).
#include <stdlib.h>

#include <clocale>
#include <cstdlib>
#include <string>

#include "tests/inifile/IniFixture.h"

namespace inifile::testing {
namespace {

// The toolkit sets the C library to the user's locale at its start; a German user's decimal
// comma must not reach the file, which is read the same way in every locale.
class DecimalCommaLocale {
public:
    DecimalCommaLocale() {
        const char* old = std::setlocale(LC_NUMERIC, nullptr);
        FOld = old ? old : "C";
        if (Enter()) return;
        // Not installed here: build it into a scratch folder the C library is pointed at.
        char dir[] = "/tmp/tovra-locale-XXXXXX";
        if (!mkdtemp(dir)) return;
        FDir = dir;
        std::string cmd = "localedef -i de_DE -f UTF-8 '" + FDir + "/de_DE.UTF-8' >/dev/null 2>&1";
        if (std::system(cmd.c_str()) == -1) return;
        setenv("LOCPATH", FDir.c_str(), 1);
        Enter();
    }
    ~DecimalCommaLocale() {
        std::setlocale(LC_NUMERIC, FOld.c_str());
        if (!FDir.empty()) {
            unsetenv("LOCPATH");
            std::system(("rm -rf '" + FDir + "'").c_str());
        }
    }
    bool Active() const { return FActive; }

private:
    bool Enter() {
        FActive = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") &&
                  std::string(std::localeconv()->decimal_point) == ",";
        return FActive;
    }
    std::string FOld, FDir;
    bool FActive = false;
};

TEST_F(IniTest, FloatsAreStoredWithAPointUnderADecimalCommaLocale) {
    DecimalCommaLocale german;
    if (!german.Active()) GTEST_SKIP() << "no de_DE locale and none could be built (localedef)";
    struct Case {
        double v;
        const char* text;
    } cases[] = {
        {1.5, "1.5"}, {-0.25, "-0.25"}, {1.5e-10, "1.5E-10"}, {1234567.875, "1234567.875"}};
    for (const auto& c : cases) {
        store("");
        ini->WriteFloat(u"F", u"V", c.v);
        EXPECT_EQ(stored(), std::string("[F]\nV=") + c.text + "\n");
        EXPECT_DOUBLE_EQ(ini->ReadFloat(u"F", u"V", 7), c.v) << c.text;
    }
}

}  // namespace
}  // namespace inifile::testing
