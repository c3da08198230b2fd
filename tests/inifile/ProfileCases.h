#pragma once
// One table of cases for every implementation of the profile files: each test executable that
// links ProfileCasesTest.cpp defines the factory of the implementation it tests.
#include <memory>

#include "platform/ProfileFiles.h"

namespace profile_cases {

std::unique_ptr<platform::ProfileFiles> MakeProfileFilesUnderTest();

}  // namespace profile_cases
