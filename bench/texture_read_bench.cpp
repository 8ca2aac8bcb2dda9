// Times the texture reader against the classic one-formatted-call-per-byte read of the same
// files, after checking that both put the same bytes into the image.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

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

std::string pixelBytes(size_t count) {
    std::string bytes(count, '\0');
    for (size_t i = 0; i < count; ++i) {
        bytes[i] = static_cast<char>(i * 31 % 253);
    }
    return bytes;
}

struct Input {
    const char *label;
    std::string bytes;
};

std::string writeTemp(const std::string &bytes) {
    char path[] = "/tmp/texture-bench-XXXXXX";
    const int fd = mkstemp(path);
    FILE *out = fdopen(fd, "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), out);
    std::fclose(out);
    return path;
}

Texels imageA, imageB;

// Median time of one read of the file, in microseconds.
double medianMicros(const std::string &path, void (*read)(FILE *, Texels &), int runs) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        FILE *in = std::fopen(path.c_str(), "rb");
        read(in, imageA);
        std::fclose(in);
        times.push_back(
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
                .count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

bool sameResult(const std::string &path) {
    std::memset(imageA, 0, sizeof imageA);
    std::memset(imageB, 0, sizeof imageB);
    FILE *a = std::fopen(path.c_str(), "rb");
    readByteByByte(a, imageA);
    std::fclose(a);
    FILE *b = std::fopen(path.c_str(), "rb");
    readInBulk(b, imageB);
    std::fclose(b);
    return std::memcmp(imageA, imageB, sizeof imageA) == 0;
}

} // namespace

int main() {
    const Input inputs[] = {
        {"full 256 x 256", "P6\n256 256\n255\n" + pixelBytes(texelBytes)},
        {"CR LF header", "P6\r\n256 256\r\n255\r\n" + pixelBytes(texelBytes)},
        {"short (100 bytes)", "P6\n256 256\n255\n" + pixelBytes(100)},
        {"long (300 x 300)", "P6\n300 300\n255\n" + pixelBytes(300 * 300 * 3)},
    };
    std::printf("%-20s %14s %14s %8s\n", "input", "per byte (us)", "bulk (us)", "ratio");
    int status = 0;
    for (const Input &input : inputs) {
        const std::string path = writeTemp(input.bytes);
        if (!sameResult(path)) {
            std::printf("%-20s the two readers disagree\n", input.label);
            status = 1;
        } else {
            const double slow = medianMicros(path, readByteByByte, 15);
            const double fast = medianMicros(path, readInBulk, 201);
            std::printf("%-20s %14.1f %14.1f %7.0fx\n", input.label, slow, fast, slow / fast);
        }
        std::remove(path.c_str());
    }
    return status;
}
