#include "driver/watchdog.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// The step under way, if any: one at a time, as the driver is used from one thread. Never
// destroyed: the watching thread still waits on it while the process exits.
struct Watch {
    std::mutex lock;
    std::condition_variable changed;
    std::string current;
    Clock::time_point deadline;
    long generation = 0;
    bool armed = false;
};
Watch &w = *new Watch;

[[noreturn]] void watch() {
    std::unique_lock<std::mutex> held(w.lock);
    for (;;) {
        w.changed.wait(held, [] { return w.armed; });
        const long watching = w.generation;
        if (!w.changed.wait_until(held, w.deadline,
                                  [&] { return !w.armed || w.generation != watching; })) {
            std::fprintf(stderr, "watchdog: %s did not return within %d s; giving up\n",
                         w.current.c_str(), stepLimitMs / 1000);
            std::fflush(stderr);
            _exit(1);
        }
    }
}

} // namespace

void watched(const std::string &what, const std::function<void()> &step) {
    static std::once_flag started;
    std::call_once(started, [] { std::thread(watch).detach(); });
    {
        std::lock_guard<std::mutex> held(w.lock);
        w.current = what;
        w.deadline = Clock::now() + std::chrono::milliseconds(stepLimitMs);
        ++w.generation;
        w.armed = true;
    }
    w.changed.notify_all();
    step();
    {
        std::lock_guard<std::mutex> held(w.lock);
        w.armed = false;
    }
    w.changed.notify_all();
}
