// The settings-file tests' second process on the real Windows services. Its arguments are
// ASCII: the tests give it paths in a folder of their own with an ASCII name.
#include "tests/inifile/IniHelper.h"
#include "tests/inifile/RealServicesWin32.h"

int main(int argc, char** argv) {
    inifile::testing::RealServicesPlatform platform;
    return inifile::testing::RunIniHelper(argc, argv);
}
