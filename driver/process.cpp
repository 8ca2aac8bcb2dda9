/*
 * Starts child processes with fork and exec, polls for their end and stops them, with small
 * helpers for finding and splitting commands. A started pid must be reaped once, by a poll that
 * sees the end or by the blocking wait after a SIGKILL. Both timed waits go through the same
 * polling loop, so no signal handler is needed.
 */
#include "driver/process.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sstream>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

void takeDescriptor(int given, int target, int devNull) {
    dup2(given >= 0 ? given : devNull, target);
}

// In the child: never returns.
[[noreturn]] void execChild(const ChildProcess &child) {
    if (child.ownGroup) {
        setpgid(0, 0);
    }
    prctl(PR_SET_PDEATHSIG, SIGKILL); // a caller that dies takes its children along
    const int devNull = open("/dev/null", O_RDWR);
    takeDescriptor(child.input, STDIN_FILENO, devNull);
    takeDescriptor(child.output, STDOUT_FILENO, devNull);
    takeDescriptor(child.errors, STDERR_FILENO, devNull);
    // Comes after the descriptors are in place, so the message below reaches the child's own
    // standard error. A relative program path is then looked up from this folder.
    if (chdir(child.folder.c_str()) != 0) {
        dprintf(STDERR_FILENO, "cannot enter %s: %s\n", child.folder.c_str(), strerror(errno));
        // _exit skips the exit handlers and stdio buffers copied from the parent, which exit would
        // run and flush a second time.
        _exit(126);
    }
    // putenv keeps the pointer, not a copy; the strings last until exec. A PATH set here also
    // steers the search by execvp.
    for (const std::string &setting : child.environment) {
        putenv(const_cast<char *>(setting.c_str()));
    }
    std::vector<char *> argv;
    for (const std::string &word : child.command) {
        argv.push_back(const_cast<char *>(word.c_str()));
    }
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    dprintf(STDERR_FILENO, "cannot start %s: %s\n", argv[0], strerror(errno));
    _exit(127);
}

} // namespace

pid_t startProcess(const ChildProcess &child, std::string &error) {
    if (child.command.empty()) {
        error = "no command to start";
        return -1;
    }
    const pid_t pid = fork();
    if (pid == 0) {
        execChild(child);
    }
    if (pid < 0) {
        error = std::string("cannot fork: ") + strerror(errno);
    }
    return pid;
}

// Reaps the child when it returns true, so a later call for the same pid returns false.
bool processEnded(pid_t pid, int &waitStatus) {
    return waitpid(pid, &waitStatus, WNOHANG) == pid;
}

bool waitForProcess(pid_t pid, int timeoutMs, int &waitStatus) {
    return waitUntil(timeoutMs, [&] { return processEnded(pid, waitStatus); });
}

int endProcess(pid_t pid, int termWaitMs, bool group) {
    // A negative pid addresses the whole group: 412 becomes -412.
    const pid_t target = group ? -pid : pid;
    int status = 0;
    kill(target, SIGTERM);
    if (!waitForProcess(pid, termWaitMs, status)) {
        kill(target, SIGKILL);
        waitpid(pid, &status, 0);
    }
    if (group) {
        kill(target, SIGKILL); // anything it started that is still there
    }
    return status;
}

// Also returns -1 when the command is empty or the fork fails.
int runQuietly(const std::vector<std::string> &command, int timeoutMs) {
    ChildProcess child;
    child.command = command;
    child.ownGroup = false;
    std::string error;
    const pid_t pid = startProcess(child, error);
    if (pid < 0) {
        return -1;
    }
    int status = 0;
    if (waitForProcess(pid, timeoutMs, status)) {
        return status;
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return -1;
}

std::string onPath(const std::string &command) {
    const char *path = std::getenv("PATH");
    std::stringstream folders(path ? path : "");
    for (std::string folder; std::getline(folders, folder, ':');) {
        const std::string candidate = folder + "/" + command;
        if (access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
    }
    return "";
}

std::vector<std::string> splitWords(const std::string &line) {
    std::istringstream in(line);
    std::vector<std::string> words;
    // Quotes mean nothing here: sh -c "a b" gives four words.
    for (std::string word; in >> word;) {
        words.push_back(word);
    }
    return words;
}

// Checks before looking at the clock, so a timeout of 0 still gets one check. With 25 ms and steps
// of 10, the last check comes at about 30 ms.
bool waitUntil(int timeoutMs, const std::function<bool()> &done, int stepMs) {
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (Clock::now() > deadline) {
            return false;
        }
        pauseMs(stepMs);
    }
    return true;
}

void pauseMs(int milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}
