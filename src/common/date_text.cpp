#include "common/date_text.h"

#include <cstdio>
#include <ctime>

namespace vtx {

std::string FormatDateTime(std::int32_t secondsSince1970) {
    const std::time_t t = secondsSince1970;
    std::tm local{};
    if (!localtime_r(&t, &local)) return "00/00/0000 00:00";
    char text[40];
    std::snprintf(text, sizeof text, "%02d/%02d/%04d %02d:%02d", local.tm_mday, local.tm_mon + 1,
                  local.tm_year + 1900, local.tm_hour, local.tm_min);
    return text;
}

}  // namespace vtx
