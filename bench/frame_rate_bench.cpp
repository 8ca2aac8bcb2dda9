// Frames per second of the sliding scene, and of a window of the same size and mode that only
// clears and swaps, as the baseline: frames run back to back as the toolkit's loop would run
// them while idle. The "frames/s" counter is frames over wall-clock time, since the software
// renderer draws on threads of its own.
#include <benchmark/benchmark.h>

#include <GL/freeglut.h>
#include <cstdio>
#include <unistd.h>

#include "driver/gl_window.h"
#include "input/animation.h"
#include "scene/frame.h"
#include "scene/projection.h"
#include "scene/setup.h"

namespace {

constexpr int size = 500;

void countFrames(benchmark::State &state) {
    glFinish();
    state.counters["frames/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void clearAndSwap(benchmark::State &state) {
    openTestWindow(size, size);
    for (auto _ : state) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glutSwapBuffers();
    }
    countFrames(state);
}

void slidingScene(benchmark::State &state) {
    openTestWindow(size, size);
    init(); // reads wood.ppm from the build tree: the working directory is set in main
    reshape(size, size);
    for (auto _ : state) {
        idle();
        display();
    }
    countFrames(state);
}

} // namespace

BENCHMARK(clearAndSwap)->Name("frames/clear_and_swap")->UseRealTime()->MinTime(2.0);
BENCHMARK(slidingScene)->Name("frames/sliding_scene")->UseRealTime()->MinTime(2.0);

int main(int argc, char **argv) {
    if (chdir(WOOD_DIR) != 0) {
        std::perror(WOOD_DIR);
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
