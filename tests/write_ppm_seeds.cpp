// Writes each of the reader's test files into a folder, as the fuzzer's seed corpus.
#include <cstdio>
#include <string>

#include "driver/ppm_cases.h"

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    int written = 0;
    for (const ReaderCase &c : readerCases()) {
        const std::string path = std::string(argv[1]) + "/seed-" + std::to_string(written++);
        FILE *out = std::fopen(path.c_str(), "wb");
        if (out == nullptr) {
            std::perror(path.c_str());
            return 1;
        }
        std::fwrite(c.file.data(), 1, c.file.size(), out);
        std::fclose(out);
    }
    return 0;
}
