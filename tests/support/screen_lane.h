#pragma once

// The screen a test reads its pixels off. Under tools/run/test-run.sh each of CTest's lanes has
// an X server of its own (tools/run/with-display.sh --screens), and CTest hands a test that
// asks for one (RESOURCE_GROUPS screens:1) a lane's server, named in its environment; the test
// draws there alone, beside the other lanes' tests.
#include <string>

// The lane CTest gave this test ("x" and its server's display number), or "" outside the lanes.
std::string screenLane();

// Points DISPLAY at the lane's server, when the test has one; otherwise DISPLAY stays as it is.
void useTheLanesScreen();
