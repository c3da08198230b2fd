/*
 * Runs one helper command picked by its first argument, with the second converted from UTF-8 as
 * the settings file or lock name. The hold, holdname and writer commands create the READY file
 * only once their lock or object is in place, then never return, so the test must kill them.
 * Exceptions are reported on standard error as exit code 1.
 */
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

#include "inifile/SafeIniFiles.h"
#include "platform/Platform.h"
#include "tests/inifile/CrashValues.h"
#include "tests/inifile/IniHelper.h"
#include "tests/inifile/SharedCounter.h"
#include "ui/Text.h"

namespace inifile::testing {
namespace {

// The truncating open creates an empty file, and the stream closes at the end of the statement, so
// the file exists before the caller goes on.
void touch(const char* path) { std::ofstream(path, std::ios::binary | std::ios::trunc); }

[[noreturn]] void sleepForever() {
    for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
}

}  // namespace

int RunIniHelper(int argc, char** argv) {
    if (argc < 3) return 2;
    const std::string cmd = argv[1];
    const std::u16string arg = ui::FromUtf8(argv[2]);
    try {
        if (cmd == "increment" && argc == 4) {
            const int n = std::atoi(argv[3]);
            for (int i = 0; i < n; ++i) IncrementSharedCounter(arg);
            return 0;
        }
        if (cmd == "hold" && argc == 4) {
            TSafeIniFile ini(arg, true);
            // The lock is taken before READY appears, so a test that sees READY knows the lock is
            // held.
            ini.Lock();
            touch(argv[3]);
            sleepForever();
        }
        if (cmd == "holdname" && argc == 4) {
            bool existed = false;
            // `lock` stays alive in this frame while the process sleeps, keeping the named lock
            // open.
            auto lock = platform::thePlatform().namedLocks().Create(arg, &existed);
            if (!lock) return 3;
            touch(argv[3]);
            sleepForever();
        }
        if (cmd == "exists") {
            bool existed = false;
            auto lock = platform::thePlatform().namedLocks().Create(arg, &existed);
            if (!lock) return 3;
            std::printf("%d\n", existed ? 1 : 0);
            return 0;
        }
        if (cmd == "writer" && (argc == 4 || argc == 6)) {
            const bool whole = argc == 6;
            // For example, ID 3 numbers generations from 3000000.
            const int id = whole ? std::atoi(argv[5]) : 0;
            TSafeIniFile ini(arg, true);
            touch(argv[3]);
            // Carries on from what the killed writer before it finished.
            int first = id ? id * 1000000 : ini.ReadInteger(u"Data", u"Generation", 0) + 1;
            for (int gen = first;; ++gen) {
                // The optional is destroyed at the end of each pass, so in whole mode every
                // generation's keys and Generation are held together.
                std::optional<TSafeIniFile::THold> hold;
                if (whole) hold.emplace(ini);
                for (int k = 0; k < kCrashKeys; ++k)
                    ini.WriteString(u"Data", CrashKey(k), CrashValue(gen, k));
                ini.WriteInteger(u"Data", u"Generation", gen);
            }
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tovra_ini_helper: %s\n", e.what());
        return 1;
    }
    // Reached for an unknown command or a wrong argument count.
    return 2;
}

}  // namespace inifile::testing
