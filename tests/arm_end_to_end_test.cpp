// The ARM packages' viewers as a user of such a machine gets them: unpacked from the .deb and
// run under qemu over a userland of that architecture of exactly the package's Depends and
// Mesa's software driver (tools/cross/arch-userland.sh). The shared end-to-end suites run on
// each; its texture can only come from the package's own share/simple-demo.
#include <gtest/gtest.h>

#include <unistd.h>

#include "driver/scene_facts.h"
#include "tests/support/place.h"

namespace {

// The package of Debian architecture `arch` in the build folder `build`, run by `emulator`.
Place qemuPlace(const std::string &arch, const std::string &build, const std::string &emulator) {
    const std::string userland = build + "/userland";
    const std::string packaged = build + "/unpacked/usr/bin/simple-demo";
    Place p;
    p.name = "qemu_" + emulator.substr(emulator.find('-') + 1);
    p.unavailable = [=] {
        if (access(packaged.c_str(), R_OK) != 0 || access(userland.c_str(), R_OK) != 0) {
            return "no " + packaged + " or no " + userland + " (make " + arch +
                   " builds the package, tools/cross/arch-userland.sh " + arch + " unpacks both)";
        }
        if (onPath(emulator).empty()) {
            return "no " + emulator + ": apt-get install qemu-user";
        }
        return std::string();
    };
    p.backend = [=](const std::vector<std::string> &wrapper) {
        std::vector<std::string> prefix = wrapper;
        prefix.insert(prefix.end(), {emulator, "-L", userland});
        return x11Backend(prefix);
    };
    p.program = packaged;
    p.wood = build + "/unpacked/usr/share/simple-demo/wood.ppm";
    // Mesa's llvmpipe built for ARM may round an edge otherwise than the native one: at most
    // 250 of the first frame's 250,000 pixels may differ from the native build's.
    p.differingShare = 250.0 / (facts::windowSide * facts::windowSide);
    // Under qemu the viewer starts 10 to 15 times slower; the driver's settle span follows the
    // answers it times, not the start.
    p.windowWaitMs = 120000;
    p.exitWaitMs = 30000;
    return p;
}

const Place arm64 = qemuPlace("arm64", ARM64_BUILD, "qemu-aarch64");
const Place armhf = qemuPlace("armhf", ARMHF_BUILD, "qemu-arm");

INSTANTIATE_TEST_SUITE_P(Arm64, PlaceRun, testing::Values(arm64), placeName);
INSTANTIATE_TEST_SUITE_P(Arm64, PlaceFiles, testing::Values(arm64), placeName);
INSTANTIATE_TEST_SUITE_P(Arm64, PlaceWindow, testing::Values(arm64), placeName);
INSTANTIATE_TEST_SUITE_P(Arm64, PlaceFramedByX, testing::Values(arm64), placeName);
INSTANTIATE_TEST_SUITE_P(Arm64, PlaceDescriptors, testing::Values(arm64), placeName);

INSTANTIATE_TEST_SUITE_P(Armhf, PlaceRun, testing::Values(armhf), placeName);
INSTANTIATE_TEST_SUITE_P(Armhf, PlaceFiles, testing::Values(armhf), placeName);
INSTANTIATE_TEST_SUITE_P(Armhf, PlaceWindow, testing::Values(armhf), placeName);
INSTANTIATE_TEST_SUITE_P(Armhf, PlaceFramedByX, testing::Values(armhf), placeName);
INSTANTIATE_TEST_SUITE_P(Armhf, PlaceDescriptors, testing::Values(armhf), placeName);

} // namespace
