#pragma once

#include <cctype>
#include <string>

// A table case's label as a test name: letters and digits kept, everything else '_'.
inline std::string caseName(const char *label) {
    std::string name = label;
    for (char &ch : name) {
        if (!std::isalnum(static_cast<unsigned char>(ch))) {
            ch = '_';
        }
    }
    return name;
}
