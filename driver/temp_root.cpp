/*
 * Chooses where temporary folders go and creates uniquely named ones there.
 */
#include "driver/temp_root.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

std::string tempRoot() {
    const char *tmp = std::getenv("TMPDIR");
    return tmp != nullptr && *tmp != '\0' ? tmp : "/tmp";
}

std::string makeTempFolder(const std::string &parent, const std::string &name, std::string &error) {
    std::string folder = parent + "/" + name + "-XXXXXX";
    // mkdtemp overwrites the six X's in the string itself, so `folder` holds the real name
    // afterwards.
    if (mkdtemp(folder.data()) == nullptr) {
        error = "cannot make a temporary folder " + folder + ": " + std::strerror(errno);
        return "";
    }
    return folder;
}
