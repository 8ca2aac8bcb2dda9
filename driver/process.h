#pragma once

// Child processes, as the driver's back ends and the tests start them: a command under a
// launch prefix, in a process group of its own that dies with the caller, waited for with a
// bound and ended with all it started. Also the one polling wait everything else uses.
#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

// What to start. A descriptor of -1 is /dev/null; each given one is the child's from then on.
struct ChildProcess {
    std::vector<std::string> command; // the prefix, then the program and its arguments
    std::string folder = ".";
    std::vector<std::string> environment; // extra "NAME=value" settings
    int input = -1, output = -1, errors = -1;
    bool ownGroup = true; // a process group of its own, so that ending it ends what it started
};

// Starts it and returns its pid, or -1 with `error` saying why. A folder that cannot be entered
// or a command that cannot be run is reported on the child's standard error, with status 126
// or 127, as a shell does.
pid_t startProcess(const ChildProcess &child, std::string &error);

// Whether the child has ended, without waiting; `waitStatus` then holds what waitpid gave.
bool processEnded(pid_t pid, int &waitStatus);

// Waits up to `timeoutMs` for the child to end; false when it still runs.
bool waitForProcess(pid_t pid, int timeoutMs, int &waitStatus);

// Asks the child (and its group, if it has one) to end with SIGTERM, kills what is left after
// `termWaitMs`, and reaps it; returns its wait status.
int endProcess(pid_t pid, int termWaitMs, bool group = true);

// Runs a command with its output thrown away and waits up to `timeoutMs` for it; returns its
// wait status, or -1 when it did not end in time (it is then killed).
int runQuietly(const std::vector<std::string> &command, int timeoutMs);

// The full path of `command` on PATH, or "" when it is not there.
std::string onPath(const std::string &command);

// The words of `line`, split at white space: a launch prefix given as one string, a line of a
// protocol.
std::vector<std::string> splitWords(const std::string &line);

// Checks `done` every `stepMs` until it holds or `timeoutMs` have passed; says whether it held.
bool waitUntil(int timeoutMs, const std::function<bool()> &done, int stepMs = 10);

void pauseMs(int milliseconds);
