/*
 * Turns the screen CTest allotted to this test into an X display name; a malformed allotment ends
 * the process, and none leaves the environment untouched.
 */
#include "tests/support/screen_lane.h"

#include <cstdio>
#include <cstdlib>

namespace {

// One of CTest's variables, or "" when it set none.
std::string variable(const char *name) {
    const char *value = std::getenv(name);
    return value ? value : "";
}

[[noreturn]] void malformed(const std::string &given) {
    std::fprintf(stderr, "screen lane: CTEST_RESOURCE_GROUP_0_SCREENS=%s is not id:xN,slots:1\n",
                 given.c_str());
    std::exit(1);
}

} // namespace

std::string screenLane() {
    if (variable("CTEST_RESOURCE_GROUP_0") != "screens") {
        return "";
    }
    // CTest writes the resource as "id:x12,slots:1".
    const std::string given = variable("CTEST_RESOURCE_GROUP_0_SCREENS");
    const size_t comma = given.find(',');
    // At least one character must stand between the x and the comma: "id:x," has its comma at 4
    // and is refused, "id:x12,slots:1" has it at 6.
    if (given.rfind("id:x", 0) != 0 || comma == std::string::npos || comma <= 4) {
        malformed(given);
    }
    const std::string lane = given.substr(3, comma - 3);
    // The search starts at 1 to pass over the x kept in front of the digits.
    if (lane.find_first_not_of("0123456789", 1) != std::string::npos) {
        malformed(given);
    }
    return lane;
}

void useTheLanesScreen() {
    const std::string lane = screenLane();
    if (!lane.empty()) {
        // Replaces an inherited DISPLAY, x12 giving ":12"; this must come before the X connection
        // is opened, which is when DISPLAY is read.
        setenv("DISPLAY", (":" + lane.substr(1)).c_str(), 1);
    }
}
