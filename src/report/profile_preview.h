#pragma once
// What the wizard shows of a profile before opening it.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <utility>
#include <vector>

#include "common/address.h"

namespace vtx {

// The preview of a profile file: its ranges, node count and report start, read without loading.
// nodeCount is the number of node records the file holds (never more than its count says).
struct ProfilePreview {
    std::vector<std::pair<Ipv4, Ipv4>> ranges;  // first, last
    std::int32_t nodeCount = 0;
    std::optional<std::int32_t> reportStart;
};
std::optional<ProfilePreview> PreviewProfile(const std::filesystem::path& file);

}  // namespace vtx
