#pragma once
// Whole-file reads and safe whole-file writes.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "common/result.h"

namespace vtx {

struct FileError {
    std::string message;  // names the file and what went wrong
};

// Reads the file whole; refuses files larger than maxBytes.
Result<std::vector<std::uint8_t>, FileError> ReadWholeFile(const std::filesystem::path& path,
                                                           std::uintmax_t maxBytes = 1u << 30);

// The first bytes of the file (fewer when it is shorter).
Result<std::vector<std::uint8_t>, FileError> ReadFilePrefix(const std::filesystem::path& path,
                                                            std::size_t count);

// Why a later WriteFileAtomically to the path would fail for lack of a folder or of the right
// to write: nothing when it can go ahead. Looks through a symbolic link at the file it names.
std::optional<FileError> CheckCanReplace(const std::filesystem::path& path);

// Removes "name.XXXXXX" files beside the target that a killed save left behind; only regular
// files of exactly our pattern, and only those older than this process. Saves do it themselves.
void RemoveStaleTemporaries(const std::filesystem::path& target);

// Writes the bytes to a temporary file in the same folder, flushes it to disk and renames it
// over the target, so that a crash or a full disk never leaves a half-written file in place of
// the old one. On failure the old file is untouched and the temporary file removed.
Result<bool, FileError> WriteFileAtomically(const std::filesystem::path& path,
                                            std::span<const std::uint8_t> bytes);

}  // namespace vtx
