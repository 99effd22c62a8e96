#pragma once
// The report log (profile name + ".vtx-report"): a 20-byte header and one entry per reporting
// step with a NodeSnapshot of every node online at the end of that step's refresh.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

#include "common/file_io.h"
#include "engine/scan_engine.h"
#include "profile/profile_file.h"

namespace vtx {

inline constexpr std::size_t kReportHeaderSize = 20;

struct ReportHeader {
    std::int32_t stepsDone = 0;
    std::int32_t stepsLeft = 0;
    std::int32_t intervalMinutes = 0;
    std::int32_t startTime = 0;
    std::int32_t lastStepTime = 0;

    bool operator==(const ReportHeader&) const = default;
};

struct ReportLogEntry {
    std::int32_t stepTime = 0;
    std::vector<NodeSnapshot> online;
};

struct ReportLog {
    ReportHeader header;
    std::vector<ReportLogEntry> entries;
    bool truncated = false;  // the header promised more entries than the file holds
    std::size_t endOfEntries = kReportHeaderSize;  // where the last whole entry ends
};

// Steps of a report of the given duration: hours x 60 / minutes + 1.
std::int32_t ReportSteps(std::int32_t hours, std::int32_t minutes);

// Creates (replacing any earlier one) a log with the header {0, steps, minutes, now, now}.
Result<ReportHeader, FileError> CreateReportLog(const std::filesystem::path& path,
                                                std::int32_t hours, std::int32_t minutes,
                                                std::int32_t now);

std::optional<ReportHeader> ReadReportHeader(const std::filesystem::path& path);

// Reads a log entry by entry, record by record, so that a log of any length is read in a few
// kilobytes. Entries end at `stepsDone` or at the first one the file cannot hold whole.
class ReportLogReader {
public:
    ReportLogReader() = default;
    ReportLogReader(const ReportLogReader&) = delete;
    ReportLogReader& operator=(const ReportLogReader&) = delete;
    ~ReportLogReader();

    enum class OpenError { None, NotFound, NotALog };
    OpenError Open(const std::filesystem::path& path);
    const ReportHeader& header() const { return header_; }

    // Moves to the next entry (skipping what is left of the current one); false at the end of
    // the whole entries. `count` records follow, read with NextRecord.
    bool NextEntry(std::int32_t& stepTime, std::uint32_t& count);
    bool NextRecord(NodeSnapshot& record);

    // Entries read so far, and whether the header promised more than the file holds.
    std::int32_t entriesRead() const { return entriesRead_; }
    bool damaged() const { return damaged_; }
    // Where the last whole entry read ends.
    std::uint64_t endOfEntries() const { return endOfEntries_; }

private:
    bool ReadExactly(void* into, std::size_t size);

    std::FILE* file_ = nullptr;
    std::uint64_t size_ = 0;
    std::uint64_t position_ = 0;
    ReportHeader header_;
    std::int32_t entriesRead_ = 0;
    std::uint32_t recordsLeft_ = 0;
    std::uint64_t endOfEntries_ = kReportHeaderSize;
    bool damaged_ = false;
};

// The whole log; entries stop at the first incomplete one.
std::optional<ReportLog> ParseReportLog(std::span<const std::uint8_t> bytes);

// Appends one step: header updated (done + 1, left - 1, last step time), then the time, the
// online count and a snapshot of every row not "OFFLINE", in ascending address order. Takes "reportMutex" then
// "VTXdata". Gives the header as written.
Result<ReportHeader, FileError> ReportStep(ScanEngine& engine, const std::filesystem::path& path,
                                           std::int32_t now);

}  // namespace vtx
