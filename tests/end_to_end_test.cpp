// The native viewer in the X server, with or without a window manager: every shared
// end-to-end suite (tests/shared_end_to_end_test.cpp) runs on it.
#include <gtest/gtest.h>

#include "tests/support/place.h"

namespace {

Place nativePlace() {
    Place p;
    p.name = "native";
    p.backend = [](const std::vector<std::string> &wrapper) { return x11Backend(wrapper); };
    p.program = SIMPLE_DEMO;
    p.wood = WOOD_PPM;
    return p; // the renderer the probes were worked out with: the first frame is exact
}

INSTANTIATE_TEST_SUITE_P(Native, PlaceRun, testing::Values(nativePlace()), placeName);
INSTANTIATE_TEST_SUITE_P(Native, PlaceFiles, testing::Values(nativePlace()), placeName);
INSTANTIATE_TEST_SUITE_P(Native, PlaceWindow, testing::Values(nativePlace()), placeName);
INSTANTIATE_TEST_SUITE_P(Native, PlaceFramedByX, testing::Values(nativePlace()), placeName);
INSTANTIATE_TEST_SUITE_P(Native, PlaceDescriptors, testing::Values(nativePlace()), placeName);

} // namespace
