// The renderer calls the real simple-demo makes, recorded with apitrace: one-time setup, the
// first projection and every frame, each call with its arguments, in order.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "driver/gl_window.h"
#include "driver/scene_facts.h"
#include "driver/view_math.h"
#include "driver/viewer_driver.h"
#include "tests/support/fixture_texture.h"
#include "tests/support/test_folder.h"

namespace {

// One recorded call: "glTranslatef(0.4, 0.4, 0)" splits into its name, arguments and result.
struct Call {
    std::string name;
    std::vector<std::string> arguments;
    std::string result;
    std::string text;
};

// Splits an argument list at the commas outside braces.
std::vector<std::string> splitArguments(const std::string &list) {
    std::vector<std::string> parts;
    std::string part;
    int depth = 0;
    for (char c : list) {
        depth += c == '{' ? 1 : c == '}' ? -1 : 0;
        if (c == ',' && depth == 0) {
            parts.push_back(part);
            part.clear();
        } else if (!(c == ' ' && part.empty())) {
            part += c;
        }
    }
    if (!part.empty()) {
        parts.push_back(part);
    }
    return parts;
}

Call parseCall(const std::string &line) {
    const size_t open = line.find('('), close = line.rfind(')');
    Call call = {line.substr(0, open), {}, "", line};
    if (open == std::string::npos || close == std::string::npos) {
        return call;
    }
    call.arguments = splitArguments(line.substr(open + 1, close - open - 1));
    const size_t equals = line.find(" = ", close);
    if (equals != std::string::npos) {
        call.result = line.substr(equals + 3);
    }
    return call;
}

// The numbers of an argument: one, or a brace-enclosed list of them; false if it holds others.
bool numbersOf(const std::string &argument, std::vector<double> &numbers) {
    std::string text = argument;
    if (!text.empty() && text.front() == '{' && text.back() == '}') {
        text = text.substr(1, text.size() - 2);
    }
    std::istringstream in(text);
    std::string piece;
    while (std::getline(in, piece, ',')) {
        char *end = nullptr;
        numbers.push_back(std::strtod(piece.c_str(), &end));
        if (end == piece.c_str() || *end != '\0') {
            return false;
        }
    }
    return !numbers.empty();
}

// Arguments agree when equal as text or, where both are numbers, within float rounding.
bool sameArgument(const std::string &got, const std::string &want) {
    if (got == want) {
        return true;
    }
    std::vector<double> a, b;
    if (!numbersOf(got, a) || !numbersOf(want, b) || a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::abs(a[i] - b[i]) > 1e-5 * std::max(1.0, std::abs(b[i]))) {
            return false;
        }
    }
    return true;
}

bool sameCall(const Call &got, const Call &want) {
    if (got.name != want.name || got.result != want.result ||
        got.arguments.size() != want.arguments.size()) {
        return false;
    }
    for (size_t i = 0; i < got.arguments.size(); ++i) {
        if (!sameArgument(got.arguments[i], want.arguments[i])) {
            return false;
        }
    }
    return true;
}

std::string matrixText(const std::array<double, 16> &m) {
    std::ostringstream out;
    out.precision(12);
    out << "{";
    for (size_t i = 0; i < m.size(); ++i) {
        out << (i ? ", " : "") << m[i];
    }
    out << "}";
    return out.str();
}

// An entry "..." in an expected sequence stands for the calls that GLU or the toolkit make on
// the program's behalf (the cylinder's strips, the teapot's arrays), up to the next entry.
constexpr const char *theirCalls = "...";

// The look-at's rotation alone: GLU multiplies it in first, then moves the eye to the origin.
std::array<double, 16> lookAtRotation(double d) {
    std::array<double, 16> m = lookAtMatrix(d);
    m[12] = m[13] = m[14] = 0.0;
    return m;
}

std::vector<std::string> setupCalls() {
    return {"glClearColor(0, 0, 0, 0)", "glMatrixMode(GL_PROJECTION)", "glLoadIdentity()",
            "glMatrixMode(GL_MODELVIEW)", "glLoadIdentity()",
            // gluLookAt, eye (0, -2, 2): the rotation, then the move of the eye to the origin
            "glMultMatrixf(" + matrixText(lookAtRotation(2.0)) + ")", "glTranslated(0, 2, -2)",
            "glGenLists(1) = 1", "glNewList(1, GL_COMPILE)", theirCalls, "glEndList()",
            "glEnable(GL_DEPTH_TEST)", "glDepthFunc(GL_LESS)", "glGenTextures(1, &1)",
            "glBindTexture(GL_TEXTURE_2D, 1)",
            "glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT)",
            "glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT)",
            "glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST)",
            "glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST)",
            "glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 256, 256, 0, GL_RGB, GL_UNSIGNED_BYTE, "
            "blob(196608))"};
}

std::vector<std::string> reshapeCalls(int width, int height) {
    std::ostringstream viewport;
    viewport << "glViewport(0, 0, " << width << ", " << height << ")";
    // gluPerspective multiplies the identity by its matrix
    return {viewport.str(), "glMatrixMode(GL_PROJECTION)", "glLoadIdentity()",
            "glMultMatrixd(" + matrixText(perspectiveMatrix(width, height)) + ")"};
}

std::vector<std::string> frameCalls() {
    std::vector<std::string> calls = {"glClear(GL_DEPTH_BUFFER_BIT | GL_COLOR_BUFFER_BIT)",
                                      "glMatrixMode(GL_MODELVIEW)"};
    const char *const placements[4][2] = {{"0.4, 0.4, 0", "1, 1, 0"},
                                          {"-0.4, 0.4, 0", "1, 0, 0"},
                                          {"-0.4, -0.4, 0", "0, 1, 0"},
                                          {"0.4, -0.4, 0", "0, 0, 1"}};
    for (const auto &p : placements) {
        calls.insert(calls.end(),
                     {"glPushMatrix()", std::string("glTranslatef(") + p[0] + ")",
                      std::string("glColor3f(") + p[1] + ")", "glCallList(1)", "glPopMatrix()"});
    }
    calls.insert(
        calls.end(),
        {"glEnable(GL_TEXTURE_2D)", "glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE)",
         "glBindTexture(GL_TEXTURE_2D, 1)", "glColor3f(1, 1, 1)", "glGetError() = GL_NO_ERROR",
         "glBegin(GL_POLYGON)", "glTexCoord2f(1, 1)", "glVertex3f(0.5, 0.5, 0)",
         "glTexCoord2f(0, 1)", "glVertex3f(-0.5, 0.5, 0)", "glTexCoord2f(0, 0)",
         "glVertex3f(-0.5, -0.5, 0)", "glTexCoord2f(1, 0)", "glVertex3f(0.5, -0.5, 0)", "glEnd()",
         "glGetError() = GL_NO_ERROR", "glDisable(GL_TEXTURE_2D)", "glColor3f(0, 1, 1)",
         "glPushMatrix()", "glTranslatef(-0.5, 0, 0)", "glTranslatef(0, 0, 0.1)",
         "glRotatef(90, 1, 0, 0)", theirCalls, "glPopMatrix()",
         // glutSwapBuffers: the toolkit flushes, then swaps; then the program flushes
         "glFlush()", "glXSwapBuffers", "glFlush()"});
    return calls;
}

// Matches `expected` against the calls from `at` on and moves `at` past them. Reports the first
// call that differs, with what was expected there.
bool matchCalls(const std::vector<Call> &calls, size_t &at,
                const std::vector<std::string> &expected, const char *what) {
    for (size_t e = 0; e < expected.size(); ++e) {
        if (expected[e] == theirCalls) {
            const Call next = parseCall(expected[e + 1]);
            while (at < calls.size() && !sameCall(calls[at], next)) {
                ++at;
            }
            continue;
        }
        const Call want = parseCall(expected[e]);
        if (at >= calls.size()) {
            ADD_FAILURE() << what << ": the calls end where " << expected[e] << " belongs";
            return false;
        }
        if (!sameCall(calls[at], want)) {
            ADD_FAILURE() << what << ", call " << e + 1 << ": expected " << expected[e]
                          << ", found " << calls[at].text;
            return false;
        }
        ++at;
    }
    return true;
}

// The program's calls in a trace, as text: context and window-system calls other than the
// swap left out, as are the calls apitrace itself adds on making a context current.
std::vector<Call> recordedCalls(const std::string &traceFile) {
    const std::string command = "apitrace dump --color=never --verbose --call-nos=no "
                                "--arg-names=no --multiline=no '" +
                                traceFile + "'";
    FILE *dump = popen(command.c_str(), "r");
    std::vector<Call> calls;
    if (dump == nullptr) {
        ADD_FAILURE() << "cannot run: " << command;
        return calls;
    }
    char line[65536];
    while (std::fgets(line, sizeof line, dump) != nullptr) {
        std::string text = line;
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
            text.pop_back();
        }
        const bool apitraceOwn = text.find("// fake") != std::string::npos;
        const bool glx = text.rfind("glX", 0) == 0;
        if (text.rfind("gl", 0) != 0 || apitraceOwn ||
            (glx && text.rfind("glXSwapBuffers", 0) != 0)) {
            continue;
        }
        Call call = parseCall(text);
        if (glx) {
            call.arguments.clear(); // display and drawable differ from run to run
        }
        calls.push_back(call);
    }
    EXPECT_EQ(pclose(dump), 0) << command;
    return calls;
}

// Runs the viewer under apitrace's GL wrapper until it has drawn its first frames, ends it with
// ESC, and gives the calls it made.
testing::AssertionResult traceViewer(std::vector<Call> &calls) {
    const std::string dir = makeTempDir();
    writeFixtureTexture(dir);
    const std::string traceFile = dir + "/frames.trace";

    const char *asan = std::getenv("ASAN_OPTIONS");
    Launch launch;
    launch.program = SIMPLE_DEMO;
    launch.folder = dir;
    // The wrapper loads before the sanitizer runtime in a sanitized build; that is fine here.
    launch.environment = {
        std::string("ASAN_OPTIONS=") + (asan ? asan : "") + ":verify_asan_link_order=0",
        std::string("LD_PRELOAD=") + APITRACE_GLX_WRAPPER, "TRACE_FILE=" + traceFile};
    Viewer viewer;
    Outcome status = startViewer(viewer, launch);
    if (status) {
        status = focusViewer(viewer);
    }
    if (status) {
        status = pressKey(viewer, {"Escape"});
    }
    if (status) {
        status = waitForExit(viewer, 10000);
    }
    stopViewer(viewer);
    if (!status) {
        return testing::AssertionFailure() << status.error << " (under apitrace)";
    }
    if (!exitedWithZero(viewer.exit)) {
        return testing::AssertionFailure()
               << "the traced viewer ended with " << describeExit(viewer.exit) << " after ESC";
    }
    calls = recordedCalls(traceFile);
    return testing::AssertionSuccess();
}

TEST(GlCalls, SetupThenProjectionThenFramesInTheirOrder) {
    std::vector<Call> calls;
    ASSERT_TRUE(traceViewer(calls));
    ASSERT_FALSE(calls.empty()) << "no calls were recorded";
    size_t at = 0;
    ASSERT_TRUE(matchCalls(calls, at, setupCalls(), "setup"));
    ASSERT_TRUE(
        matchCalls(calls, at, reshapeCalls(facts::windowSide, facts::windowSide), "first reshape"));
    int frames = 0;
    while (at < calls.size()) {
        std::ostringstream what;
        what << "frame " << frames + 1;
        if (calls[at].name == "glViewport") {
            const int width = std::atoi(calls[at].arguments.at(2).c_str()),
                      height = std::atoi(calls[at].arguments.at(3).c_str());
            ASSERT_TRUE(matchCalls(calls, at, reshapeCalls(width, height), "a later reshape"));
        } else {
            ASSERT_TRUE(matchCalls(calls, at, frameCalls(), what.str().c_str()));
            ++frames;
        }
    }
    EXPECT_GE(frames, 1);
}

} // namespace
