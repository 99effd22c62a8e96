#pragma once
// A folder of the fuzz process's own under the system's temporary folder, for targets whose
// readers and writers work on files.

#include <unistd.h>

#include <filesystem>
#include <string>

inline const std::filesystem::path& ScratchFolder() {
    static const std::filesystem::path folder = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "vtx-fuzz-XXXXXX").string();
        return std::filesystem::path(::mkdtemp(pattern.data()));
    }();
    return folder;
}
