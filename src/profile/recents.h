#pragma once
// The recent profiles: file "recents" (count, then 260-byte NUL-terminated paths) and the list
// the wizard keeps, which never holds the same path twice.

#include <filesystem>
#include <string>
#include <vector>

#include "common/file_io.h"

namespace vtx {

inline constexpr char kRecentsFileName[] = "recents";
inline constexpr std::size_t kRecentPathWidth = 260;

struct RecentProfile {
    std::string name;  // the file name without folder and ".vtx"
    std::string path;
};

class RecentProfiles {
public:
    // Adds the path unless it is listed (exact comparison); gives its index either way.
    std::size_t Add(const std::string& path);
    void Remove(std::size_t index);
    long Find(const std::string& path) const;
    const std::vector<RecentProfile>& items() const { return items_; }

    // Reads the file; paths that are no longer valid profiles are left out.
    void Load(const std::filesystem::path& file);
    Result<bool, FileError> Save(const std::filesystem::path& file) const;

private:
    std::vector<RecentProfile> items_;
};

// The name a path is listed under: the file name, less its last four characters when the fourth
// from the end is ".".
std::string RecentName(const std::string& path);

}  // namespace vtx
