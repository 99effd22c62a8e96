#include "common/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace vtx {

namespace {

FileError Failure(const std::filesystem::path& path, const char* what, int errnum) {
    return FileError{path.string() + ": " + what + ": " + std::strerror(errnum)};
}

bool WriteAll(int fd, std::span<const std::uint8_t> bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Opens a file of ours for reading. Our files are regular files: a device, a pipe or a socket
// under a file's name would be read for as long as it gives bytes (or block the open itself,
// which O_NONBLOCK prevents for a pipe with no writer).
Result<int, FileError> OpenRegularFile(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return Failure(path, "cannot open", errno);
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return FileError{path.string() + ": not a regular file"};
    }
    return fd;
}

}  // namespace

Result<std::vector<std::uint8_t>, FileError> ReadWholeFile(const std::filesystem::path& path,
                                                           std::uintmax_t maxBytes) {
    const auto opened = OpenRegularFile(path);
    if (!opened) return opened.error();
    const int fd = opened.value();
    std::vector<std::uint8_t> bytes;
    struct stat info {};
    if (::fstat(fd, &info) == 0 && info.st_size > 0 &&
        static_cast<std::uintmax_t>(info.st_size) <= maxBytes) {
        bytes.reserve(static_cast<std::size_t>(info.st_size));
    }
    std::uint8_t chunk[65536];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const int e = errno;
            ::close(fd);
            return Failure(path, "cannot read", e);
        }
        if (n == 0) break;
        if (bytes.size() + static_cast<std::size_t>(n) > maxBytes) {
            ::close(fd);
            return FileError{path.string() + ": file too large"};
        }
        bytes.insert(bytes.end(), chunk, chunk + n);
    }
    ::close(fd);
    return bytes;
}

Result<std::vector<std::uint8_t>, FileError> ReadFilePrefix(const std::filesystem::path& path,
                                                            std::size_t count) {
    const auto opened = OpenRegularFile(path);
    if (!opened) return opened.error();
    const int fd = opened.value();
    std::vector<std::uint8_t> bytes(count);
    std::size_t done = 0;
    while (done < count) {
        const ssize_t n = ::read(fd, bytes.data() + done, count - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
    bytes.resize(done);
    return bytes;
}

namespace {

// When this process started (near enough: when its static objects were made). A temporary file
// of ours older than that was left by a process that died during a save.
const auto kProcessStart = std::filesystem::file_time_type::clock::now();

// The file a path names, through any symbolic links: a save must update the file the link
// points to, not replace the link with a file of its own.
std::filesystem::path ResolveLinks(const std::filesystem::path& path) {
    std::filesystem::path current = path;
    for (int hops = 0; hops < 40; ++hops) {
        std::error_code ec;
        if (!std::filesystem::is_symlink(current, ec)) return current;
        const std::filesystem::path next = std::filesystem::read_symlink(current, ec);
        if (ec) return current;
        current = next.is_absolute() ? next : current.parent_path() / next;
    }
    return current;
}

// Our temporary files are hidden and carry a tag of ours: ".name.vtxsave-XXXXXX". No file a
// user keeps beside a profile or an export ("casa.vtx.backup", "casa.vtx.241216") has that form.
constexpr char kTemporaryTag[] = ".vtxsave-";
constexpr std::size_t kTemporaryRandomLength = 6;  // mkstemp's XXXXXX

std::string TemporaryPrefixOf(const std::string& base) { return "." + base + kTemporaryTag; }

// A new temporary file of ours beside the target (mkstemp's private mode); its path is filled in.
int MakeTemporaryBeside(const std::filesystem::path& target, std::string& path) {
    path = (target.parent_path() / (TemporaryPrefixOf(target.filename().string()) + "XXXXXX")).string();
    return ::mkstemp(path.data());
}

bool IsTemporaryNameOf(const std::string& name, const std::string& base) {
    const std::string prefix = TemporaryPrefixOf(base);
    if (name.size() != prefix.size() + kTemporaryRandomLength ||
        name.compare(0, prefix.size(), prefix) != 0) {
        return false;
    }
    return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
}

// The refusal for an existing file the user made read-only. access() lets root write anything;
// a file without any write bit is still meant read-only.
// The mode open() would give a new file now: 0666 less the process's umask, read without
// changing it (umask() would, for every thread). Where the system does not say, 0644.
mode_t NewFileMode() {
    std::FILE* status = std::fopen("/proc/self/status", "re");
    if (!status) return 0644;
    char line[128];
    unsigned mask = 022;
    while (std::fgets(line, sizeof line, status)) {
        if (std::sscanf(line, "Umask: %o", &mask) == 1) break;
    }
    std::fclose(status);
    return static_cast<mode_t>(0666 & ~mask);
}

std::optional<FileError> ReadOnlyRefusal(const struct stat& info, const std::filesystem::path& path) {
    if ((info.st_mode & 0222) != 0 && ::access(path.c_str(), W_OK) == 0) return std::nullopt;
    return FileError{path.string() + ": the file is read-only; it is left as it is"};
}

}  // namespace

void RemoveStaleTemporaries(const std::filesystem::path& target) {
    namespace fs = std::filesystem;
    const std::string base = target.filename().string();
    const fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
    std::error_code ec;
    for (auto it = fs::directory_iterator(folder, ec); !ec && it != fs::directory_iterator();
         it.increment(ec)) {
        std::error_code fileEc;
        if (!IsTemporaryNameOf(it->path().filename().string(), base) ||
            !it->is_regular_file(fileEc) || it->is_symlink(fileEc)) {
            continue;
        }
        const auto written = fs::last_write_time(it->path(), fileEc);
        if (!fileEc && written < kProcessStart) fs::remove(it->path(), fileEc);
    }
}

std::optional<FileError> CheckCanReplace(const std::filesystem::path& path) {
    const std::filesystem::path target = ResolveLinks(path);
    const std::filesystem::path folder =
        target.parent_path().empty() ? std::filesystem::path(".") : target.parent_path();
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec)) {
        return FileError{target.string() + ": the folder " + folder.string() + " does not exist"};
    }
    if (::access(folder.c_str(), W_OK | X_OK) != 0) {
        return Failure(target, "cannot write in its folder", errno);
    }
    struct stat info {};
    if (::stat(target.c_str(), &info) != 0) return std::nullopt;
    return ReadOnlyRefusal(info, target);
}

Result<std::unique_ptr<AtomicFileWriter>, FileError> AtomicFileWriter::Open(const std::filesystem::path& path,
                                                                            bool privateFile) {
    const std::filesystem::path target = ResolveLinks(path);
    struct stat old {};
    const bool exists = ::stat(target.c_str(), &old) == 0;
    if (exists) {
        if (auto refused = ReadOnlyRefusal(old, target)) return *refused;
    }
    RemoveStaleTemporaries(target);
    std::string temp;
    const int fd = MakeTemporaryBeside(target, temp);
    if (fd < 0) return Failure(target, "cannot create a temporary file", errno);
    // The new file keeps what the old one had: its mode and, when we run as root, its owner.
    // mkstemp makes a private file; a new data file gets the mode open() would give it.
    ::fchmod(fd, privateFile ? 0600 : exists ? (old.st_mode & 07777) : NewFileMode());
    // A failed chown leaves root as the owner; the file is written all the same.
    if (exists && ::geteuid() == 0 && ::fchown(fd, old.st_uid, old.st_gid) != 0) errno = 0;
    return std::unique_ptr<AtomicFileWriter>(new AtomicFileWriter(target, std::move(temp), fd));
}

AtomicFileWriter::AtomicFileWriter(std::filesystem::path target, std::string temp, int fd)
    : target_(std::move(target)), temp_(std::move(temp)), fd_(fd) {}

AtomicFileWriter::~AtomicFileWriter() {
    if (fd_ >= 0) ::close(fd_);
    if (!committed_) ::unlink(temp_.c_str());
}

bool AtomicFileWriter::Write(std::span<const std::uint8_t> bytes) {
    if (failed_ || fd_ < 0) return false;
    if (!WriteAll(fd_, bytes)) {
        failed_ = true;
        error_ = errno;
    }
    return !failed_;
}

Result<bool, FileError> AtomicFileWriter::Commit() {
    if (fd_ < 0) return FileError{target_.string() + ": already written"};
    const bool synced = !failed_ && ::fdatasync(fd_) == 0;
    if (!failed_ && !synced) error_ = errno;
    const bool closed = ::close(fd_) == 0;
    if (synced && !closed) error_ = errno;
    fd_ = -1;
    if (!synced || !closed) return Failure(target_, "cannot write", error_);
    if (::rename(temp_.c_str(), target_.c_str()) != 0) return Failure(target_, "cannot replace", errno);
    committed_ = true;
    return true;
}

Result<bool, FileError> WriteFileAtomically(const std::filesystem::path& path,
                                            std::span<const std::uint8_t> bytes, bool privateFile) {
    auto writer = AtomicFileWriter::Open(path, privateFile);
    if (!writer) return writer.error();
    writer.value()->Write(bytes);
    return writer.value()->Commit();
}

Result<bool, FileError> CopyToNewFile(const std::filesystem::path& from, const std::filesystem::path& to) {
    const auto opened = OpenRegularFile(from);
    if (!opened) return opened.error();
    const int in = opened.value();
    const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, NewFileMode());
    if (out < 0) {
        const int e = errno;
        ::close(in);
        return Failure(to, "cannot create", e);
    }
    std::uint8_t chunk[65536];
    int error = 0;
    const char* what = "cannot write";
    for (;;) {
        const ssize_t n = ::read(in, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = errno;
            what = "cannot read its source";
            break;
        }
        if (n == 0) break;
        if (!WriteAll(out, std::span<const std::uint8_t>(chunk, static_cast<std::size_t>(n)))) {
            error = errno != 0 ? errno : EIO;
            break;
        }
    }
    ::close(in);
    if (error == 0 && ::fdatasync(out) != 0) error = errno;
    if (::close(out) != 0 && error == 0) error = errno;
    if (error != 0) {
        ::unlink(to.c_str());
        return Failure(to, what, error);
    }
    return true;
}

void SyncFolder(const std::filesystem::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

namespace {

constexpr int kMaxKeptCopies = 999;

std::filesystem::path KeptCopyName(const std::filesystem::path& path, int n) {
    return path.string() + ".damaged" + (n == 1 ? std::string() : "-" + std::to_string(n));
}

bool HoldsExactly(const std::filesystem::path& file, std::span<const std::uint8_t> bytes) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec) || std::filesystem::file_size(file, ec) != bytes.size()) {
        return false;
    }
    const auto held = ReadWholeFile(file, bytes.size());
    return held && std::equal(held.value().begin(), held.value().end(), bytes.begin(), bytes.end());
}

}  // namespace

Result<std::filesystem::path, FileError> KeepDamagedOriginal(const std::filesystem::path& path,
                                                             std::span<const std::uint8_t> bytes) {
    const std::filesystem::path target = ResolveLinks(path);
    // The copy is written whole under a temporary name first, then linked to a free name: link()
    // never replaces what is there, so two programs keeping copies at once cannot overwrite each
    // other's, and a crash never leaves half a copy under a kept name.
    std::string temp;
    const int fd = MakeTemporaryBeside(target, temp);
    if (fd < 0) return Failure(target, "cannot keep the damaged original", errno);
    // The copy is readable by whoever could read the original.
    struct stat original {};
    ::fchmod(fd, ::stat(target.c_str(), &original) == 0 ? (original.st_mode & 0777) : 0600);
    const bool written = WriteAll(fd, bytes) && ::fdatasync(fd) == 0;
    const int writeErrno = errno;
    if (::close(fd) != 0 || !written) {
        ::unlink(temp.c_str());
        return Failure(target, "cannot keep the damaged original", written ? errno : writeErrno);
    }
    for (int n = 1; n <= kMaxKeptCopies; ++n) {
        const std::filesystem::path kept = KeptCopyName(target, n);
        if (HoldsExactly(kept, bytes)) {
            ::unlink(temp.c_str());
            return kept;
        }
        if (::link(temp.c_str(), kept.c_str()) == 0) {
            ::unlink(temp.c_str());
            return kept;
        }
        if (errno != EEXIST) {
            const int e = errno;
            ::unlink(temp.c_str());
            return Failure(kept, "cannot keep the damaged original", e);
        }
    }
    ::unlink(temp.c_str());
    return FileError{target.string() + ": " + std::to_string(kMaxKeptCopies) +
                     " damaged originals are kept already; move some away"};
}

void StoredFileRead::CouldNotRead(const FileError& why) {
    error = why.message;
    unreadable = true;
}

void StoredFileRead::KeepOriginalIfDamaged(const std::filesystem::path& path,
                                           std::span<const std::uint8_t> bytes) {
    if (!error) return;
    auto kept = KeepDamagedOriginal(path, bytes);
    if (kept) {
        keptAs = kept.value();
    } else {
        keepError = kept.error().message;
    }
}

std::string StoredFileRead::Describe() const {
    if (!error) return {};
    if (unreadable) return *error + "; the file is not saved over";
    if (!keptAs.empty()) return *error + "; the original is kept as " + keptAs.string();
    return *error + "; no copy of the original could be kept (" + keepError + "), so it is not saved over";
}

}  // namespace vtx
