#include "report/report_log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>

#include "common/byte_io.h"
#include "profile/profile_store.h"

namespace vtx {

namespace {

void WriteHeader(ByteWriter& w, const ReportHeader& h) {
    for (std::int32_t v : {h.stepsDone, h.stepsLeft, h.intervalMinutes, h.startTime, h.lastStepTime}) {
        w.I32(v);
    }
}

std::optional<ReportHeader> ReadHeader(ByteReader& r) {
    ReportHeader h;
    std::int32_t* fields[] = {&h.stepsDone, &h.stepsLeft, &h.intervalMinutes, &h.startTime,
                              &h.lastStepTime};
    for (auto* field : fields) {
        const auto v = r.I32();
        if (!v) return std::nullopt;
        *field = *v;
    }
    // Counts no report of ours can reach: the arithmetic of a step would overflow on them.
    if (h.stepsDone < 0 || h.stepsLeft < 0 || h.stepsDone == INT32_MAX) return std::nullopt;
    return h;
}

FileError Errno(const std::filesystem::path& path, const char* what) {
    return {path.string() + ": " + what + ": " + std::strerror(errno)};
}

// Writes all bytes at the offset (or appends when offset is negative).
bool WriteAt(int fd, std::span<const std::uint8_t> bytes, off_t offset) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = offset < 0 ? ::write(fd, bytes.data() + done, bytes.size() - done)
                                     : ::pwrite(fd, bytes.data() + done, bytes.size() - done,
                                                offset + static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

std::int32_t ReportSteps(std::int32_t hours, std::int32_t minutes) {
    return minutes > 0 ? hours * 60 / minutes + 1 : 0;
}

Result<ReportHeader, FileError> CreateReportLog(const std::filesystem::path& path,
                                                std::int32_t hours, std::int32_t minutes,
                                                std::int32_t now) {
    const ReportHeader header{0, ReportSteps(hours, minutes), minutes, now, now};
    ByteWriter w;
    WriteHeader(w, header);
    auto written = WriteFileAtomically(path, w.bytes());
    if (!written) return written.error();
    return header;
}

std::optional<ReportHeader> ReadReportHeader(const std::filesystem::path& path) {
    auto bytes = ReadFilePrefix(path, kReportHeaderSize);
    if (!bytes) return std::nullopt;
    ByteReader r(bytes.value());
    return ReadHeader(r);
}

ReportLogReader::~ReportLogReader() {
    if (file_) std::fclose(file_);
}

ReportLogReader::OpenError ReportLogReader::Open(const std::filesystem::path& path) {
    if (file_) std::fclose(file_);
    size_ = position_ = 0;
    header_ = {};
    entriesRead_ = 0;
    recordsLeft_ = 0;
    endOfEntries_ = kReportHeaderSize;
    damaged_ = false;
    file_ = std::fopen(path.c_str(), "rbe");
    if (!file_) return OpenError::NotFound;
    struct stat st {};
    if (::fstat(::fileno(file_), &st) != 0 || !S_ISREG(st.st_mode)) return OpenError::NotFound;
    size_ = static_cast<std::uint64_t>(st.st_size);
    std::uint8_t bytes[kReportHeaderSize];
    if (!ReadExactly(bytes, sizeof bytes)) return OpenError::NotALog;
    ByteReader r(bytes);
    const auto header = ReadHeader(r);
    if (!header) return OpenError::NotALog;
    header_ = *header;
    return OpenError::None;
}

bool ReportLogReader::ReadExactly(void* into, std::size_t size) {
    if (std::fread(into, 1, size, file_) != size) return false;
    position_ += size;
    return true;
}

bool ReportLogReader::NextEntry(std::int32_t& stepTime, std::uint32_t& count) {
    if (!file_ || entriesRead_ >= header_.stepsDone || damaged_) return false;
    if (recordsLeft_ > 0) {
        const std::uint64_t skip = std::uint64_t{recordsLeft_} * kNodeSnapshotSize;
        if (::fseeko(file_, static_cast<off_t>(skip), SEEK_CUR) != 0) {
            damaged_ = true;
            return false;
        }
        position_ += skip;
        recordsLeft_ = 0;
    }
    std::uint8_t head[8];
    if (size_ - position_ < sizeof head || !ReadExactly(head, sizeof head)) {
        damaged_ = true;
        return false;
    }
    ByteReader r(head);
    stepTime = *r.I32();
    const std::int32_t records = *r.I32();
    // A count the rest of the file cannot hold is a damaged (or cut) entry.
    if (records < 0 ||
        std::uint64_t(records) * kNodeSnapshotSize > size_ - position_) {
        damaged_ = true;
        return false;
    }
    count = static_cast<std::uint32_t>(records);
    recordsLeft_ = count;
    ++entriesRead_;
    endOfEntries_ = position_ + std::uint64_t{count} * kNodeSnapshotSize;
    return true;
}

bool ReportLogReader::NextRecord(NodeSnapshot& record) {
    if (recordsLeft_ == 0) return false;
    std::uint8_t bytes[kNodeSnapshotSize];
    if (!ReadExactly(bytes, sizeof bytes)) {
        damaged_ = true;
        recordsLeft_ = 0;
        return false;
    }
    --recordsLeft_;
    ByteReader r(bytes);
    record = *ReadNodeSnapshot(r);
    return true;
}

std::optional<ReportLog> ParseReportLog(std::span<const std::uint8_t> bytes) {
    ByteReader r(bytes);
    auto header = ReadHeader(r);
    if (!header) return std::nullopt;
    ReportLog log;
    log.header = *header;
    for (std::int32_t step = 0; step < header->stepsDone; ++step) {
        const auto time = r.I32();
        const auto count = r.Count(kNodeSnapshotSize);
        if (!time || !count) {
            log.truncated = true;
            break;
        }
        ReportLogEntry entry{*time, {}};
        entry.online.reserve(*count);
        for (std::uint32_t i = 0; i < *count; ++i) entry.online.push_back(*ReadNodeSnapshot(r));
        log.entries.push_back(std::move(entry));
        log.endOfEntries = r.position();
    }
    return log;
}

Result<ReportHeader, FileError> ReportStep(ScanEngine& engine, const std::filesystem::path& path,
                                           std::int32_t now) {
    std::lock_guard report(engine.reportMutex);
    std::lock_guard data(engine.vtxData);
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) return Errno(path, "cannot open the report log");
    // The step goes right after the last whole entry: bytes a failed step left behind it (a
    // full disk) are cut off first, so that they never stand between two entries.
    // The walk reads only the entries' heads, so a long report costs no memory here.
    ReportLogReader reader;
    if (reader.Open(path) != ReportLogReader::OpenError::None) {
        ::close(fd);
        return FileError{path.string() + ": not a report log"};
    }
    std::int32_t stepTime = 0;
    std::uint32_t count = 0;
    while (reader.NextEntry(stepTime, count)) {
    }
    auto header = std::optional<ReportHeader>(reader.header());
    header->stepsDone = reader.entriesRead();
    header->stepsDone += 1;
    header->stepsLeft = std::max(header->stepsLeft - 1, 0);  // a step past the end keeps 0
    header->lastStepTime = now;
    // The entry goes first, the header after it, so that a failure half-way leaves a header
    // that still counts only complete entries.
    ByteWriter entry;
    // In ascending address order, whatever column the list is sorted by: the pages walk the
    // records alongside the sorted node list.
    std::vector<NodeSnapshot> snapshots;
    for (std::size_t i = 0; i < engine.nodes.size(); ++i) {
        const NodeRow& row = engine.nodes.row(i);
        if (row.texts[kColStato] != text::kOffline) snapshots.push_back(SnapshotOf(row));
    }
    std::stable_sort(snapshots.begin(), snapshots.end(),
                     [](const NodeSnapshot& a, const NodeSnapshot& b) { return a.ip < b.ip; });
    const auto online = static_cast<std::int32_t>(snapshots.size());
    ByteWriter nodes;
    for (const NodeSnapshot& snapshot : snapshots) WriteNodeSnapshot(nodes, snapshot);
    entry.I32(now);
    entry.I32(online);
    entry.Bytes(nodes.bytes());
    ByteWriter head;
    WriteHeader(head, *header);
    const auto end = static_cast<off_t>(reader.endOfEntries());
    const bool ok = ::ftruncate(fd, end) == 0 && WriteAt(fd, entry.bytes(), end) && ::fsync(fd) == 0 &&
                    WriteAt(fd, head.bytes(), 0) && ::fsync(fd) == 0;
    ::close(fd);
    if (!ok) return FileError{path.string() + ": cannot write the reporting step"};
    return *header;
}

}  // namespace vtx
