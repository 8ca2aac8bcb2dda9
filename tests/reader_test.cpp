// The texture reader on in-memory files: good headers, odd headers, short and long data.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string>

#include "driver/ppm_cases.h"
#include "scene/ppm.h"
#include "tests/support/case_name.h"

namespace {

// Heap room for one image; the test stack is too small to hold several.
struct ImageBox {
    Texels texels;
};

struct ReadResult {
    std::unique_ptr<ImageBox> box;
    std::string report;
};

// A file whose reads fail with EIO once `failAfter` bytes have been read, as a failing disk's do.
struct FailingFile {
    const std::string *bytes;
    size_t at, failAfter;
};

ssize_t readFailing(void *cookie, char *buffer, size_t size) {
    FailingFile &file = *static_cast<FailingFile *>(cookie);
    if (file.at >= file.failAfter) {
        errno = EIO;
        return -1;
    }
    const size_t count = std::min({size, file.failAfter - file.at, file.bytes->size() - file.at});
    std::memcpy(buffer, file.bytes->data() + file.at, count);
    file.at += count;
    return static_cast<ssize_t>(count);
}

ReadResult readBytes(const std::string &file, long failAfter = -1) {
    ReadResult result{std::make_unique<ImageBox>(), ""};
    std::memset(result.box->texels, 0, sizeof(Texels));
    FailingFile failing = {&file, 0, static_cast<size_t>(failAfter)};
    FILE *in = failAfter < 0
                   ? fmemopen(const_cast<char *>(file.data()), file.size(), "rb")
                   : fopencookie(&failing, "rb", {readFailing, nullptr, nullptr, nullptr});
    char *text = nullptr;
    size_t length = 0;
    FILE *report = open_memstream(&text, &length);
    readPpm(in, "wood.ppm", result.box->texels, report);
    std::fclose(in);
    std::fclose(report);
    result.report.assign(text, length);
    std::free(text);
    return result;
}

// What the image must hold when `data` are the pixel bytes: as many as fit, then black.
void expectTexels(const Texels &image, const std::string &data) {
    const auto *got = reinterpret_cast<const unsigned char *>(&image);
    for (long i = 0; i < texelBytes; ++i) {
        const int want =
            i < static_cast<long>(data.size()) ? static_cast<unsigned char>(data[i]) : 0;
        ASSERT_EQ(got[i], want) << "texel byte " << i;
    }
}

class ReaderTable : public testing::TestWithParam<ReaderCase> {};

TEST_P(ReaderTable, TexelsAndReport) {
    const ReaderCase &c = GetParam();
    const ReadResult result = readBytes(c.file, c.failAfter);
    expectTexels(result.box->texels, c.pixels);
    if (*c.reported == '\0') {
        EXPECT_EQ(result.report, "");
    } else {
        EXPECT_EQ(result.report.rfind("wood.ppm: ", 0), 0u) << result.report;
        EXPECT_NE(result.report.find(c.reported), std::string::npos) << result.report;
        EXPECT_EQ(result.report.find('\n'), result.report.size() - 1)
            << "one line: " << result.report;
    }
}

INSTANTIATE_TEST_SUITE_P(Files, ReaderTable, testing::ValuesIn(readerCases()),
                         [](const testing::TestParamInfo<ReaderCase> &info) {
                             return caseName(info.param.label);
                         });

// 100 bytes fill 33 whole pixels and the red of the 34th: a direct look at the texels.
TEST(Reader, HundredBytesFillThirtyThreePixelsAndARed) {
    const ReadResult result = readBytes("P6\n256 256\n255\n" + std::string(100, '\xff'));
    const Texels &image = result.box->texels;
    EXPECT_EQ(image[0][32][2], 0xff);
    EXPECT_EQ(image[0][33][0], 0xff);
    EXPECT_EQ(image[0][33][1], 0);
    EXPECT_EQ(image[0][34][0], 0);
}

// A parse failure must not disturb what the image already held.
TEST(Reader, BadHeaderLeavesImageUntouched) {
    auto box = std::make_unique<ImageBox>();
    Texels &image = box->texels;
    std::memset(image, 0xab, sizeof(Texels));
    const std::string file = "P6 256";
    FILE *in = fmemopen(const_cast<char *>(file.data()), file.size(), "rb");
    FILE *report = std::fopen("/dev/null", "w");
    readPpm(in, "wood.ppm", image, report);
    std::fclose(in);
    std::fclose(report);
    EXPECT_EQ(image[0][0][0], 0xab);
    EXPECT_EQ(image[255][255][2], 0xab);
}

} // namespace
