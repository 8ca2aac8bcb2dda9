// The arm64 package's viewer as a user of an arm64 machine gets it: unpacked from the .deb and run
// under qemu-aarch64 over an arm64 userland of exactly the package's Depends and Mesa's software
// driver (tools/cross/arm64-userland.sh). The shared end-to-end suites run on it; its texture
// can only come from the package's own share/simple-demo.
#include <gtest/gtest.h>

#include <unistd.h>

#include "tests/support/place.h"

namespace {

const std::string userland = ARM64_BUILD "/userland";
const std::string packaged = ARM64_BUILD "/unpacked/usr/bin/simple-demo";
constexpr const char *emulator = "qemu-aarch64";

Place arm64Place() {
    Place p;
    p.name = "qemu_aarch64";
    p.unavailable = [] {
        if (access(packaged.c_str(), R_OK) != 0 || access(userland.c_str(), R_OK) != 0) {
            return "no " + packaged + " or no " + userland +
                   " (make arm64 builds the package, tools/cross/arm64-userland.sh unpacks both)";
        }
        if (onPath(emulator).empty()) {
            return std::string("no ") + emulator + ": apt-get install qemu-user";
        }
        return std::string();
    };
    p.backend = [](const std::vector<std::string> &wrapper) {
        std::vector<std::string> prefix = wrapper;
        prefix.insert(prefix.end(), {emulator, "-L", userland});
        return x11Backend(prefix);
    };
    p.program = packaged;
    p.wood = ARM64_BUILD "/unpacked/usr/share/simple-demo/wood.ppm";
    // Mesa's llvmpipe built for arm64 may round an edge otherwise than the native one: at most
    // 250 of the first frame's 250,000 pixels may differ from the native build's.
    p.differingShare = 250.0 / (500 * 500);
    // Under qemu the viewer runs 10 to 15 times slower; the driver's settle span follows its start.
    p.windowWaitMs = 120000;
    p.exitWaitMs = 30000;
    return p;
}

INSTANTIATE_TEST_SUITE_P(Arm64, PlaceRun, testing::Values(arm64Place()), placeName);
INSTANTIATE_TEST_SUITE_P(Arm64, PlaceFiles, testing::Values(arm64Place()), placeName);
INSTANTIATE_TEST_SUITE_P(Arm64, PlaceWindow, testing::Values(arm64Place()), placeName);
INSTANTIATE_TEST_SUITE_P(Arm64, PlaceFramedByX, testing::Values(arm64Place()), placeName);
INSTANTIATE_TEST_SUITE_P(Arm64, PlaceDescriptors, testing::Values(arm64Place()), placeName);

} // namespace
