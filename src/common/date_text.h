#pragma once
// Times are 32-bit signed seconds since 1970 (UTC), shown in local time.

#include <cstdint>
#include <string>

namespace vtx {

// "%02d/%02d/%04d %02d:%02d": day, month, year, hour, minute in local time.
std::string FormatDateTime(std::int32_t secondsSince1970);

}  // namespace vtx
