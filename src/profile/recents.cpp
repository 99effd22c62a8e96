#include "profile/recents.h"

#include <cstring>

#include "common/byte_io.h"
#include "profile/profile_file.h"

namespace vtx {

std::string RecentName(const std::string& path) {
    std::string name = std::filesystem::path(path).filename().string();
    if (name.size() >= 4 && name[name.size() - 4] == '.') name.resize(name.size() - 4);
    return name;
}

std::size_t RecentProfiles::Add(const std::string& path) {
    if (const long at = Find(path); at >= 0) return static_cast<std::size_t>(at);
    items_.push_back({RecentName(path), path});
    return items_.size() - 1;
}

void RecentProfiles::Remove(std::size_t index) {
    if (index < items_.size()) items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(index));
}

long RecentProfiles::Find(const std::string& path) const {
    for (std::size_t i = 0; i < items_.size(); ++i) {
        if (items_[i].path == path) return static_cast<long>(i);
    }
    return -1;
}

void RecentProfiles::Load(const std::filesystem::path& file) {
    auto bytes = ReadWholeFile(file, 16u << 20);
    if (!bytes) return;
    ByteReader r(bytes.value());
    const auto count = r.Count(kRecentPathWidth);
    if (!count) return;
    for (std::uint32_t i = 0; i < *count; ++i) {
        // The writer always ends a path with its NUL inside the field; a field without one is
        // not a path we wrote (and would lose its last byte at the next save).
        const auto field = r.Bytes(kRecentPathWidth);
        if (!field) break;
        const auto* end = static_cast<const std::uint8_t*>(
            std::memchr(field->data(), 0, field->size()));
        if (!end) continue;
        const std::string path(reinterpret_cast<const char*>(field->data()),
                               static_cast<std::size_t>(end - field->data()));
        if (!path.empty() && CheckProfileFile(path)) Add(path);
    }
}

Result<bool, FileError> RecentProfiles::Save(const std::filesystem::path& file) const {
    ByteWriter w;
    w.U32(static_cast<std::uint32_t>(items_.size()));
    for (const auto& item : items_) w.FixedText(item.path, kRecentPathWidth);
    return WriteFileAtomically(file, w.bytes());
}

}  // namespace vtx
