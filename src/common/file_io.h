#pragma once
// Whole-file reads and safe whole-file writes.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "common/result.h"

namespace vtx {

struct FileError {
    std::string message;  // names the file and what went wrong
};

// Reads the file whole; refuses files larger than maxBytes and anything but a regular file.
Result<std::vector<std::uint8_t>, FileError> ReadWholeFile(const std::filesystem::path& path,
                                                           std::uintmax_t maxBytes = 1u << 30);

// The first bytes of the file (fewer when it is shorter); only a regular file.
Result<std::vector<std::uint8_t>, FileError> ReadFilePrefix(const std::filesystem::path& path,
                                                            std::size_t count);

// Why a later WriteFileAtomically to the path would fail for lack of a folder or of the right
// to write: nothing when it can go ahead. Looks through a symbolic link at the file it names.
std::optional<FileError> CheckCanReplace(const std::filesystem::path& path);

// Removes ".name.vtxsave-XXXXXX" files beside the target that a killed save left behind; only
// regular files of exactly that hidden, tagged form (no user's file is named so), and only those
// older than this process. Saves do it themselves.
void RemoveStaleTemporaries(const std::filesystem::path& target);

// A file written piece by piece and put in place whole: the pieces go to a hidden temporary file
// beside the target (with the old file's mode and owner); Commit() flushes it to disk and renames
// it over the target. Without a successful Commit() the target is untouched and the temporary
// file is removed when the writer goes. One thread at a time.
class AtomicFileWriter {
public:
    // Refuses a read-only target and a folder where no file can be made. A private file (one
    // that holds secrets) is readable and writable by its owner only, whatever it was before.
    static Result<std::unique_ptr<AtomicFileWriter>, FileError> Open(const std::filesystem::path& path,
                                                                     bool privateFile = false);
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    // False once a write failed (a full disk): later writes do nothing and Commit() fails.
    bool Write(std::span<const std::uint8_t> bytes);
    Result<bool, FileError> Commit();

private:
    AtomicFileWriter(std::filesystem::path target, std::string temp, int fd);

    std::filesystem::path target_;
    std::string temp_;
    int fd_ = -1;
    bool failed_ = false;
    int error_ = 0;
    bool committed_ = false;
};

// Writes the bytes to a temporary file in the same folder, flushes it to disk and renames it
// over the target, so that a crash or a full disk never leaves a half-written file in place of
// the old one. On failure the old file is untouched and the temporary file removed.
Result<bool, FileError> WriteFileAtomically(const std::filesystem::path& path,
                                            std::span<const std::uint8_t> bytes,
                                            bool privateFile = false);

// Copies a regular file into a new file (which must not exist yet) and flushes it to disk, so
// that a full disk shows here and not later. On failure the new file is removed again.
Result<bool, FileError> CopyToNewFile(const std::filesystem::path& from, const std::filesystem::path& to);

// Flushes a folder's entries (names made, renamed or removed in it) to disk.
void SyncFolder(const std::filesystem::path& folder);

// Keeps a copy of a damaged file's bytes before anything is saved over it, under the first of
// "<path>.damaged", "<path>.damaged-2", "<path>.damaged-3", ... that is not taken; a copy already
// kept with exactly these bytes is named instead of making another. A kept copy is never
// replaced. Gives the name of the file that holds the bytes.
Result<std::filesystem::path, FileError> KeepDamagedOriginal(const std::filesystem::path& path,
                                                             std::span<const std::uint8_t> bytes);

// What reading one of our stored lists found wrong, and where the original went. A reader of a
// damaged file gives what was whole and keeps the original aside before anything can be saved
// over it.
struct StoredFileRead {
    std::optional<std::string> error;  // set when the bytes were damaged or could not be read
    std::filesystem::path keptAs;      // the damaged original's copy
    std::string keepError;             // why no copy could be made (keptAs empty)
    bool unreadable = false;           // the file is there but could not be read at all

    // False when a save would lose what the file held: it could not be read, or it is damaged
    // and no copy of it could be kept.
    bool mayBeSaved() const { return !unreadable && (!error || !keptAs.empty()); }
    // Marks the file unreadable for the reason given.
    void CouldNotRead(const FileError& why);
    // When an error was found, keeps the bytes aside with KeepDamagedOriginal.
    void KeepOriginalIfDamaged(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);
    // One English line: the error and where the original went (empty without an error).
    std::string Describe() const;
};

// Reads one of our stored lists whole: `parse` turns its bytes into a Read (a StoredFileRead
// with what was whole); a file that cannot be read is marked so and a damaged one is kept aside
// before anything can be saved over it.
template <class Read, class Parse>
Read ReadStoredFile(const std::filesystem::path& path, Parse parse) {
    auto bytes = ReadWholeFile(path);
    if (!bytes) {
        Read failed;
        failed.CouldNotRead(bytes.error());
        return failed;
    }
    Read read = parse(bytes.value());
    read.KeepOriginalIfDamaged(path, bytes.value());
    return read;
}

}  // namespace vtx
