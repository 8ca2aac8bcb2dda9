#include "tests/support/test_folder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ftw.h>
#include <stdexcept>
#include <unistd.h>

#include "driver/temp_root.h"

namespace {

[[noreturn]] void fail(const std::string &what) {
    throw std::runtime_error(what);
}

// A test's temporary folders all sit in one folder of its own, removed with all it holds when
// the test ends. A death test runs the test again in a new process, which may end by abort; that
// process finds the folder in its environment and leaves the removal to the test's own process.
constexpr const char *testFolderVariable = "SIMPLE_DEMO_TEST_FOLDER";
std::string testFolder; // made by this process, or empty
pid_t testFolderOwner = 0;

std::string makeFolder(const std::string &parent, const std::string &name) {
    std::string error;
    const std::string folder = makeTempFolder(parent, name, error);
    if (folder.empty()) {
        fail(error);
    }
    return folder;
}

std::string folderForTest() {
    if (const char *inherited = std::getenv(testFolderVariable)) {
        return inherited;
    }
    testFolder = makeFolder(tempRoot(), "simple-demo-test");
    testFolderOwner = getpid();
    setenv(testFolderVariable, testFolder.c_str(), 1);
    return testFolder;
}

int removeEntry(const char *path, const struct stat *, int, struct FTW *) {
    return std::remove(path);
}

void removeTestFolder() {
    if (testFolder.empty() || getpid() != testFolderOwner) {
        return;
    }
    nftw(testFolder.c_str(), removeEntry, 16, FTW_DEPTH | FTW_PHYS);
    unsetenv(testFolderVariable);
    testFolder.clear();
}

// The folder is made as each test starts, so that a death test's process always finds it; if
// it cannot be made, makeTempDir says so in the test itself.
struct TestFolderPerTest : testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo &) override {
        try {
            folderForTest();
        } catch (const std::runtime_error &) {
        }
    }
    void OnTestEnd(const testing::TestInfo &) override {
        removeTestFolder();
    }
};

const bool testFolderRemoved = [] {
    testing::UnitTest::GetInstance()->listeners().Append(new TestFolderPerTest);
    std::atexit(removeTestFolder);
    return true;
}();

} // namespace

std::string makeTempDir() {
    return makeFolder(folderForTest(), "folder");
}
