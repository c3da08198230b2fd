#pragma once
// A second process for the settings-file tests, driven by its arguments (the program's name
// first), over the platform installed by its main:
//   increment FILE N        N locked read-increment-write cycles on [Counter] Value
//   hold FILE READY         takes the file's lock, creates READY, then sleeps until killed
//   holdname NAME READY     opens the named lock NAME, creates READY, sleeps until killed
//   exists NAME             prints 1 when the named lock NAME was open elsewhere, else 0
//   writer FILE READY [whole ID]
//                           creates READY, then rewrites [Data] keys generation after
//                           generation until killed; `whole`: each generation is one save
//                           under the lock, numbered from ID * 1000000 when ID is not 0
// Returns the exit code: 0 done, 1 an error (told on standard error), 2 bad arguments, 3 no
// lock.

namespace inifile::testing {

int RunIniHelper(int argc, char** argv);

}  // namespace inifile::testing
