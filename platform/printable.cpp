#include "platform/printable.h"

void printableCopy(char *out, size_t size, const char *in) {
    if (size == 0) {
        return;
    }
    size_t i = 0;
    for (; in[i] != '\0' && i < size - 1; ++i) {
        const auto c = static_cast<unsigned char>(in[i]);
        out[i] = c < 0x20 || c == 0x7f ? '?' : static_cast<char>(c);
    }
    out[i] = '\0';
}
