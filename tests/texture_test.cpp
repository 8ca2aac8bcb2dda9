// Loading the texture from the file system into a real texture object.
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <algorithm>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "driver/gl_window.h"
#include "scene/state.h"
#include "scene/texture.h"
#include "tests/support/case_name.h"
#include "tests/support/test_folder.h"

namespace {

struct PlacementCase {
    const char *label;
    void (*place)(const std::string &path); // puts something odd at <dir>/wood.ppm, or nothing
    const char *report; // what loadTexture prints; {exe} and {data} stand for folders
};

// The test program's own folder, read here independently of the viewer's platform layer.
std::string executableFolder() {
    char path[4096] = {};
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    const std::string exe(path, length > 0 ? static_cast<size_t>(length) : 0);
    return exe.substr(0, exe.rfind('/'));
}

// The report with the folders the texture is looked for in: beside the executable, then
// share/simple-demo beside the executable's parent folder.
std::string expectedReport(std::string text) {
    const std::string exe = executableFolder();
    const std::string data = exe.substr(0, exe.rfind('/')) + "/share/simple-demo";
    for (const auto &[key, value] : {std::pair{std::string("{exe}"), exe}, {"{data}", data}}) {
        const size_t at = text.find(key);
        if (at != std::string::npos) {
            text.replace(at, key.size(), value);
        }
    }
    return text;
}

// Nothing lies beside the test programs or in {data}: each of those places has its own reason.
const PlacementCase placements[] = {
    {"missing", [](const std::string &) {},
     "wood.ppm: no usable copy: working directory (No such file or directory), {exe} (No such "
     "file or directory), {data} (No such file or directory); the board stays black\n"},
    {"directory", [](const std::string &path) { mkdir(path.c_str(), 0700); },
     "wood.ppm: no usable copy: working directory (Is a directory), {exe} (No such file or "
     "directory), {data} (No such file or directory); the board stays black\n"},
    {"link to itself", [](const std::string &path) { symlink(path.c_str(), path.c_str()); },
     "wood.ppm: no usable copy: working directory (Too many levels of symbolic links), {exe} (No "
     "such file or directory), {data} (No such file or directory); the board stays black\n"},
    {"endless device", [](const std::string &path) { symlink("/dev/zero", path.c_str()); },
     "wood.ppm: no complete header in its first 4096 bytes; the board stays black\n"},
    {"pipe with no writer", [](const std::string &path) { mkfifo(path.c_str(), 0600); },
     "wood.ppm: the header ends too soon; the board stays black\n"},
    {"empty file", [](const std::string &path) { std::fclose(std::fopen(path.c_str(), "w")); },
     "wood.ppm: the header ends too soon; the board stays black\n"},
};

void PrintTo(const PlacementCase &c, std::ostream *out) {
    *out << c.label;
}

class OddTextureFile : public testing::TestWithParam<PlacementCase> {};

// Whatever is found, start-up goes on with a black 256 x 256 texture set up as usual.
TEST_P(OddTextureFile, ReportsOnceAndUploadsBlack) {
    openTestWindow(64, 64);
    const std::string dir = makeTempDir();
    GetParam().place(dir + "/wood.ppm");
    ASSERT_EQ(chdir(dir.c_str()), 0);

    testing::internal::CaptureStderr();
    loadTexture();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), expectedReport(GetParam().report));

    ASSERT_TRUE(glIsTexture(scene.texName));
    GLint bound = 0, width = 0, height = 0, wrapS = 0, wrapT = 0, magFilter = 0, minFilter = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(static_cast<GLuint>(bound), scene.texName);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrapS);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &wrapT);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &magFilter);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
    EXPECT_EQ(width, 256);
    EXPECT_EQ(height, 256);
    EXPECT_EQ(wrapS, GL_REPEAT);
    EXPECT_EQ(wrapT, GL_REPEAT);
    EXPECT_EQ(magFilter, GL_NEAREST);
    EXPECT_EQ(minFilter, GL_NEAREST);

    std::vector<unsigned char> texels(256 * 256 * 3, 0xff);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, texels.data());
    EXPECT_EQ(std::count(texels.begin(), texels.end(), 0), static_cast<long>(texels.size()));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

INSTANTIATE_TEST_SUITE_P(Placements, OddTextureFile, testing::ValuesIn(placements),
                         [](const testing::TestParamInfo<PlacementCase> &info) {
                             return caseName(info.param.label);
                         });

} // namespace
