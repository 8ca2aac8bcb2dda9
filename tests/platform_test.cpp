// The platform layer on Linux: streams that read all a slow writer gives, and standard
// descriptors that are open before anything else is.
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "platform/platform.h"
#include "driver/gl_window.h"
#include "tests/support/case_name.h"
#include "tests/support/test_folder.h"

namespace {

// More than one pipe buffer, written in pieces with pauses, so a reader that does not wait for
// the writer stops short.
std::string slowData() {
    std::string data(200000, '\0');
    for (size_t i = 0; i < data.size(); ++i) {
        data[i] = static_cast<char>(i * 13 % 251);
    }
    return data;
}

void writeSlowly(int fd, const std::string &data) {
    constexpr size_t piece = 20000;
    for (size_t at = 0; at < data.size(); at += piece) {
        usleep(10000);
        const size_t count = std::min(piece, data.size() - at);
        for (size_t done = 0; done < count;) {
            const ssize_t n = write(fd, data.data() + at + done, count - done);
            if (n < 0) {
                break; // the reader went away; the test reports what it missed
            }
            done += static_cast<size_t>(n);
        }
    }
    close(fd);
}

// The whole stream, and whether it ended with an error rather than at its end.
std::string readAll(FILE *in, bool &failed) {
    std::string got;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, in)) > 0) {
        got.append(buffer, n);
    }
    failed = std::ferror(in) != 0;
    std::fclose(in);
    return got;
}

// Reads whatever is still written into a FIFO until its last writer closes it.
void drainFifo(const std::string &path) {
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK); // there may be no writer left
    fcntl(fd, F_SETFL, 0);
    char buffer[4096];
    while (read(fd, buffer, sizeof buffer) > 0) {
    }
    close(fd);
}

enum class Source { file, fifo, pipe };

struct StreamCase {
    const char *label;
    Source source;
};

const StreamCase streamCases[] = {
    {"regular file", Source::file},
    {"FIFO written slowly", Source::fifo},
    {"pipe written slowly", Source::pipe},
};

void PrintTo(const StreamCase &c, std::ostream *out) {
    *out << c.label;
}

class SlowStream : public testing::TestWithParam<StreamCase> {};

TEST_P(SlowStream, BlocksLikeAFileAndReadsAllTheData) {
    std::signal(SIGPIPE, SIG_IGN); // a pipe's writer whose reader failed gets an error
    const std::string data = slowData();
    const std::string path = makeTempDir() + "/wood.ppm";
    std::thread writer;
    std::string opened = path;
    int pipeEnd = -1; // the pipe's read end, held until the stream has it too
    if (GetParam().source == Source::file) {
        FILE *out = std::fopen(path.c_str(), "wb");
        ASSERT_NE(out, nullptr);
        std::fwrite(data.data(), 1, data.size(), out);
        std::fclose(out);
    } else if (GetParam().source == Source::fifo) {
        ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
        // Open for reading and writing, which on Linux waits for no partner, so the writer is
        // there before the stream opens and the stream ends only when the writer closes.
        const int end = open(path.c_str(), O_RDWR);
        ASSERT_GE(end, 0) << std::strerror(errno);
        writer = std::thread([&, end] { writeSlowly(end, data); });
    } else {
        int ends[2];
        ASSERT_EQ(pipe(ends), 0);
        pipeEnd = ends[0];
        opened = "/proc/self/fd/" + std::to_string(pipeEnd);
        writer = std::thread([&, ends] { writeSlowly(ends[1], data); });
    }

    FILE *in = openForReading(opened.c_str());
    const int openErrno = errno;
    if (pipeEnd >= 0) {
        close(pipeEnd);
    }
    bool failed = false;
    const std::string got = in == nullptr ? "" : readAll(in, failed);
    if (GetParam().source == Source::fifo) {
        drainFifo(path); // lets a writer that a failed read left behind finish
    }
    if (writer.joinable()) {
        writer.join();
    }
    ASSERT_NE(in, nullptr) << "cannot open " << opened << ": " << std::strerror(openErrno);
    EXPECT_FALSE(failed) << "the read ended with an error after " << got.size() << " bytes";
    EXPECT_EQ(got.size(), data.size());
    EXPECT_TRUE(got == data) << "the bytes read differ from those written";
}

INSTANTIATE_TEST_SUITE_P(Sources, SlowStream, testing::ValuesIn(streamCases),
                         [](const testing::TestParamInfo<StreamCase> &info) {
                             return caseName(info.param.label);
                         });

// Which of descriptors 0, 1 and 2 a child process closes before the call, as a bit each.
struct ClosedCase {
    const char *label;
    int closed;
};

const ClosedCase closedCases[] = {
    {"none closed", 0},           {"standard input closed", 1},  {"standard output closed", 2},
    {"standard error closed", 4}, {"input and error closed", 5}, {"all three closed", 7},
};

void PrintTo(const ClosedCase &c, std::ostream *out) {
    *out << c.label;
}

bool sameFile(int fd, const struct stat &want) {
    struct stat got;
    return fstat(fd, &got) == 0 && got.st_dev == want.st_dev && got.st_ino == want.st_ino &&
           got.st_rdev == want.st_rdev;
}

// The lowest descriptor number above `low` that is free, found by opening until one is.
int firstFreeAbove(int low) {
    int taken[8], count = 0, fd;
    while ((fd = open("/dev/null", O_RDONLY)) >= 0 && fd <= low && count < 8) {
        taken[count++] = fd;
    }
    close(fd);
    while (count > 0) {
        close(taken[--count]);
    }
    return fd;
}

// In a child: 0, 1 and 2 on one scratch file, the case's descriptors closed, then the call. The
// exit status has a bit per descriptor that is not on /dev/null when it was closed, or not on
// the scratch file when it was open, and bit 3 when the call opened anything more.
int childStatus(const std::string &scratch, int closed) {
    const int file = open(scratch.c_str(), O_RDWR | O_CREAT, 0600);
    struct stat kept, null;
    if (file < 0 || fstat(file, &kept) != 0 || stat("/dev/null", &null) != 0) {
        return 64;
    }
    for (int fd = 0; fd <= 2; ++fd) {
        dup2(file, fd);
    }
    close(file);
    for (int fd = 0; fd <= 2; ++fd) {
        if (closed & (1 << fd)) {
            close(fd);
        }
    }
    const int above = firstFreeAbove(2); // the call must open nothing beyond the three

    openStandardStreams();

    int status = 0;
    for (int fd = 0; fd <= 2; ++fd) {
        if (!sameFile(fd, closed & (1 << fd) ? null : kept)) {
            status |= 1 << fd;
        }
    }
    if (fcntl(above, F_GETFD) >= 0) {
        status |= 8;
    }
    return status;
}

class StandardStreams : public testing::TestWithParam<ClosedCase> {};

TEST_P(StandardStreams, ClosedOnesOpenOnDevNullAndOpenOnesStay) {
    const std::string scratch = makeTempDir() + "/streams";
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        _exit(childStatus(scratch, GetParam().closed));
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "wait status " << status;
    EXPECT_EQ(WEXITSTATUS(status), 0)
        << "bit n: descriptor n is on the wrong file; bit 3: one more was opened; 64: no set-up";
}

INSTANTIATE_TEST_SUITE_P(Descriptors, StandardStreams, testing::ValuesIn(closedCases),
                         [](const testing::TestParamInfo<ClosedCase> &info) {
                             return caseName(info.param.label);
                         });

} // namespace
