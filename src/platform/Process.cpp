/*
 * Runs an outside program and waits for it by polling. The id from StartProcess goes to
 * WaitProcess, which must collect the child: until then an ended child stays in the process table.
 */
#include "platform/Process.h"

#include <cerrno>
#include <csignal>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace kvplat {

namespace {
constexpr uint32_t kPollMs = 10;
constexpr uint32_t kTermGraceMs = 1000;
// Real time, not the test clock: the player runs outside the game.

// The status of a child that ended; -1 while it runs or when it cannot be waited for (*gone set).
int32_t Reap(pid_t pid, bool block, bool* gone) {
    int status = 0;
    pid_t got;
    do {
        // With WNOHANG a result of 0 means the child still runs; a negative one, such as for a
        // child already collected, counts as gone.
        got = ::waitpid(pid, &status, block ? 0 : WNOHANG);
    } while (got < 0 && errno == EINTR);
    *gone = got != 0;
    if (got <= 0)
        return -1;
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return -1;
}
}  // namespace

std::vector<std::string> SplitCommandLine(const std::string& commandLine) {
    std::vector<std::string> words;
    std::string word;
    for (char c : commandLine) {
        if (c == ' ' || c == '\t') {
            // Runs of blanks produce no empty words.
            if (!word.empty())
                words.push_back(std::move(word));
            word.clear();
        } else {
            word += c;
        }
    }
    if (!word.empty())
        words.push_back(std::move(word));
    return words;
}

int64_t StartProcess(const std::string& commandLine) {
    std::vector<std::string> words = SplitCommandLine(commandLine);
    if (words.empty())
        return -1;
    std::vector<char*> argv;
    // argv points into words, which must stay unchanged until the spawn returns.
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (::posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    return pid;
}

int32_t WaitProcess(int64_t pid, const std::function<bool()>& shouldStop) {
    // Zero and negative ids address process groups or all processes in waitpid and kill.
    if (pid <= 0)
        return -1;
    const pid_t child = pid_t(pid);
    bool gone = false;
    for (;;) {
        // Test gone, not the status: -1 also stands for a running child.
        const int32_t status = Reap(child, false, &gone);
        if (gone)
            return status;
        if (shouldStop && shouldStop())
            break;
        ::usleep(kPollMs * 1000);
    }
    // Asked to stop: the player is ended, politely first.
    ::kill(child, SIGTERM);
    // 1000 / 10 gives up to 100 polls before SIGKILL.
    for (uint32_t waited = 0; waited < kTermGraceMs; waited += kPollMs) {
        const int32_t status = Reap(child, false, &gone);
        if (gone)
            return status;
        ::usleep(kPollMs * 1000);
    }
    ::kill(child, SIGKILL);
    // SIGKILL cannot be caught or ignored, so this wait may block.
    return Reap(child, true, &gone);
}

}  // namespace kvplat
