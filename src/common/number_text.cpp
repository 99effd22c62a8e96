#include "common/number_text.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>

namespace vtx {

int SettingNumber(const std::string& text, int fallback) {
    if (text.empty())
        return fallback;
    errno = 0;
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (end == text.c_str() || *end != '\0' || errno == ERANGE || value < INT32_MIN ||
        value > INT32_MAX) {
        return fallback;
    }
    return static_cast<int>(value);
}

}  // namespace vtx
