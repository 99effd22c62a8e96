#include "hwaddr/mac_column.h"

namespace vtx {

namespace {
constexpr std::size_t kMacLength = 17;  // "00:1B:21:0A:0B:0C"
}  // namespace

std::string MacColumnText(const HardwareAddress& address, std::string_view maker) {
    std::string text = FormatHardwareAddress(address);
    if (!maker.empty()) text.append(" ").append(maker);
    return text;
}

MacColumnParts SplitMacColumn(std::string_view text) {
    if (text.size() < kMacLength || !ParseHardwareAddress(text.substr(0, kMacLength))) return {};
    MacColumnParts parts{std::string(text.substr(0, kMacLength)), {}};
    if (text.size() > kMacLength + 1) parts.vendor = std::string(text.substr(kMacLength + 1));
    return parts;
}

}  // namespace vtx
