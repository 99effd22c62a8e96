#pragma once
// Numbers kept as decimal text (settings, the SNMP time-out and retries).

#include <string>

namespace vtx {

// The text as a whole number; `fallback` when it is empty, not a number or out of range.
int SettingNumber(const std::string& text, int fallback);

}  // namespace vtx
