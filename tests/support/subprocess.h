#pragma once
#include <sys/types.h>

#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

struct ProcessResult {
    int exitCode = -1;       // -1 when killed by a signal or the timeout
    int signal = 0;          // the signal that ended it, 0 if none
    bool timedOut = false;
    std::string out;
    std::string err;
};

// Starts args[0] with args in directory cwd (empty: ours) in a process group of its own,
// stdin from /dev/null, stdout and stderr into the files outPath and errPath; environment
// entries ("NAME=value"; "NAME=" unsets NAME) are added to ours. Returns its pid.
pid_t startProcess(const std::vector<std::string>& args, const std::string& cwd,
                   const std::vector<std::string>& environment, const std::string& outPath,
                   const std::string& errPath);

// A deadline of this many seconds as this build needs it: stretched where the tests run under
// an emulator, many times slower than natively.
double testSeconds(double seconds);

// Runs args[0] with args in directory cwd (empty: ours), extra environment entries
// ("NAME=value"; "NAME=" unsets NAME) added to ours, killing it after testSeconds(timeoutSeconds).
ProcessResult runProcess(const std::vector<std::string>& args, const std::string& cwd = "",
                         const std::vector<std::string>& environment = {}, double timeoutSeconds = 60);
