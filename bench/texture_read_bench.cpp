// The texture reader against the classic one-formatted-call-per-byte read of the same files.
// Each input gets a row for either reader; the bulk row's "times_faster" counter is the
// per-byte time over the bulk time, once both have run. Before timing, both readers must put
// the same bytes into the image.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "driver/ppm_cases.h"
#include "driver/temp_root.h"
#include "scene/ppm.h"

namespace {

// The reference: skip the header with one formatted read, then one "%c" read per texel byte.
void readByteByByte(FILE *in, Texels &image) {
    if (std::fscanf(in, "%*s %*d %*d %*d%*c") == EOF) {
        return;
    }
    for (int row = 0; row < texSize; ++row) {
        for (int column = 0; column < texSize; ++column) {
            for (int channel = 0; channel < 3; ++channel) {
                char c;
                if (std::fscanf(in, "%c", &c) == 1) {
                    image[row][column][channel] = static_cast<unsigned char>(c);
                }
            }
        }
    }
}

// Warnings (for the short and long inputs) go nowhere; opened once, outside the timed reads.
FILE *const quiet = std::fopen("/dev/null", "w");

void readInBulk(FILE *in, Texels &image) {
    readPpm(in, "bench.ppm", image, quiet);
}

using Reader = void (*)(FILE *, Texels &);

struct Input {
    const char *label;
    std::string bytes;
    std::string path; // a temporary file holding the bytes
};

std::string writeTemp(const std::string &bytes) {
    std::string path = tempRoot() + "/texture-bench-XXXXXX";
    const int fd = mkstemp(path.data());
    FILE *out = fdopen(fd, "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), out);
    std::fclose(out);
    return path;
}

Texels imageA, imageB;

void readFile(const std::string &path, Reader read, Texels &image) {
    FILE *in = std::fopen(path.c_str(), "rb");
    read(in, image);
    std::fclose(in);
}

bool sameResult(const std::string &path) {
    std::memset(imageA, 0, sizeof imageA);
    std::memset(imageB, 0, sizeof imageB);
    readFile(path, readByteByByte, imageA);
    readFile(path, readInBulk, imageB);
    return std::memcmp(imageA, imageB, sizeof imageA) == 0;
}

// Mean seconds of one per-byte read of each input, for the bulk rows' ratio.
std::map<std::string, double> perByteSeconds;

// Times whole reads, open and close included; returns the mean seconds of one.
double timeReads(benchmark::State &state, const std::string &path, Reader read) {
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        readFile(path, read, imageA);
        benchmark::ClobberMemory();
    }
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
    return spent.count() / static_cast<double>(state.iterations());
}

void perByte(benchmark::State &state, const Input *input) {
    if (!sameResult(input->path)) {
        state.SkipWithError("the two readers disagree");
        return;
    }
    perByteSeconds[input->label] = timeReads(state, input->path, readByteByByte);
}

void bulk(benchmark::State &state, const Input *input) {
    if (!sameResult(input->path)) {
        state.SkipWithError("the two readers disagree");
        return;
    }
    const double seconds = timeReads(state, input->path, readInBulk);
    const auto slow = perByteSeconds.find(input->label);
    if (slow != perByteSeconds.end()) {
        state.counters["times_faster"] = slow->second / seconds;
    }
}

} // namespace

int main(int argc, char **argv) {
    Input inputs[] = {
        {"full_256x256", "P6\n256 256\n255\n" + pixelBytes(texelBytes), ""},
        {"crlf_header", "P6\r\n256 256\r\n255\r\n" + pixelBytes(texelBytes), ""},
        {"short_100_bytes", "P6\n256 256\n255\n" + pixelBytes(100), ""},
        {"long_300x300", "P6\n300 300\n255\n" + pixelBytes(300 * 300 * 3), ""},
    };
    for (Input &input : inputs) {
        input.path = writeTemp(input.bytes);
        // The per-byte row first, so that the bulk row can give the ratio.
        benchmark::RegisterBenchmark((std::string("read/per_byte/") + input.label).c_str(), perByte,
                                     &input)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark((std::string("read/bulk/") + input.label).c_str(), bulk,
                                     &input)
            ->Unit(benchmark::kMicrosecond);
    }
    benchmark::Initialize(&argc, argv);
    int status = 0;
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        status = 1;
    } else {
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
    }
    for (const Input &input : inputs) {
        std::remove(input.path.c_str());
    }
    return status;
}
