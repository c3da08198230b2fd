/*
 * Supplies the shared profile cases with the Linux layer's profile files.
 */
#include "platform/linux/Services.h"
#include "tests/inifile/ProfileCases.h"

std::unique_ptr<platform::ProfileFiles> profile_cases::MakeProfileFilesUnderTest() {
    return platform::linux_::makeProfileFiles();
}
