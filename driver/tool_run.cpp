/*
 * Wraps the viewer driver for command-line tools, turning each failed outcome into one line on
 * standard error.
 */
#include "driver/tool_run.h"

#include <cstdio>

bool reported(const char *tool, const Outcome &status) {
    if (!status) {
        std::fprintf(stderr, "%s: %s\n", tool, status.error.c_str());
    }
    return status.ok;
}

bool startToolViewer(const char *tool, Viewer &viewer, const std::string &program, Frame &first,
                     const std::string &folder) {
    Launch launch;
    launch.program = program;
    // "/a/b/viewer" gives "/a/b/.". Without a slash, npos + 1 wraps to 0 and the folder is ".".
    launch.folder =
        !folder.empty() ? folder : program.substr(0, program.find_last_of('/') + 1) + ".";
    // The first failure skips the later steps.
    return reported(tool, startViewer(viewer, launch)) && reported(tool, focusViewer(viewer)) &&
           reported(tool, settledFrame(viewer, first));
}

bool endToolViewer(const char *tool, Viewer &viewer) {
    return reported(tool, endWithEscape(viewer, 10000));
}
