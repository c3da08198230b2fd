// The settings-file tests' second process on the real Linux services.
#include "tests/inifile/IniHelper.h"
#include "tests/inifile/RealServices.h"

int main(int argc, char** argv) {
    inifile::testing::RealServicesPlatform platform;
    return inifile::testing::RunIniHelper(argc, argv);
}
