#pragma once
// Outside programs in place of the system's process creation: a command line split into
// words, the program started with them (posix_spawn, the caller's environment and folder) and
// waited for.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kvplat {

// The words of a command line, split at blanks and tabs (no quoting: the callers' paths have
// no blanks).
std::vector<std::string> SplitCommandLine(const std::string& commandLine);

// Starts the program named by the first word with all the words as its arguments; the
// process id, or -1 when the line is empty or the program cannot be started.
int64_t StartProcess(const std::string& commandLine);

// Waits for the process to end, without a time limit, asking shouldStop (when given) every
// few milliseconds; once it answers true the process is ended (SIGTERM, then SIGKILL after a
// second) and reaped. The exit status (0..255), 128 + the signal that ended it, or -1 when
// there is no such child.
int32_t WaitProcess(int64_t pid, const std::function<bool()>& shouldStop);

}  // namespace kvplat
