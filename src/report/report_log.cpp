#include "report/report_log.h"

#include <fcntl.h>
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
    const auto bytes = ReadWholeFile(path);
    const auto log = bytes ? ParseReportLog(bytes.value()) : std::nullopt;
    if (!log) {
        ::close(fd);
        return FileError{path.string() + ": not a report log"};
    }
    auto header = std::optional<ReportHeader>(log->header);
    header->stepsDone = static_cast<std::int32_t>(log->entries.size());
    header->stepsDone += 1;
    header->stepsLeft = std::max(header->stepsLeft - 1, 0);  // a step past the end keeps 0
    header->lastStepTime = now;
    // The entry goes first, the header after it, so that a failure half-way leaves a header
    // that still counts only complete entries.
    ByteWriter entry;
    std::int32_t online = 0;
    ByteWriter nodes;
    for (std::size_t i = 0; i < engine.nodes.size(); ++i) {
        const NodeRow& row = engine.nodes.row(i);
        if (row.texts[kColStato] == text::kOffline) continue;
        WriteNodeSnapshot(nodes, SnapshotOf(row));
        ++online;
    }
    entry.I32(now);
    entry.I32(online);
    entry.Bytes(nodes.bytes());
    ByteWriter head;
    WriteHeader(head, *header);
    const auto end = static_cast<off_t>(log->endOfEntries);
    const bool ok = ::ftruncate(fd, end) == 0 && WriteAt(fd, entry.bytes(), end) && ::fsync(fd) == 0 &&
                    WriteAt(fd, head.bytes(), 0) && ::fsync(fd) == 0;
    ::close(fd);
    if (!ok) return FileError{path.string() + ": cannot write the reporting step"};
    return *header;
}

}  // namespace vtx
