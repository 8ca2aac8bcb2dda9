#pragma once

// A step that never returns (an X request to a server another client holds grabbed, or the
// toolkit waiting for a window no window manager maps) would hang its caller without a word,
// until something kills it. The watchdog ends the process instead, with one line saying which
// step hung and for how long; the viewers it started die with it.
#include <functional>
#include <string>
#include <type_traits>

constexpr int stepLimitMs = 60000;

// Runs `step`; should it take longer than stepLimitMs, the process ends with status 1.
void watched(const std::string &what, const std::function<void()> &step);

// The same function, every call watched under the name `what`.
template <typename Result, typename... Arguments>
std::function<Result(Arguments...)> watchedStep(const std::string &what,
                                                std::function<Result(Arguments...)> step) {
    return [what, step](Arguments... arguments) {
        if constexpr (std::is_void_v<Result>) {
            watched(what, [&] { step(arguments...); });
        } else {
            Result result{};
            watched(what, [&] { result = step(arguments...); });
            return result;
        }
    };
}
