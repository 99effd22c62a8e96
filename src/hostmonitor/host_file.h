#pragma once
// Hostorix's watched hosts, "hostlist.dat": count C (unsigned 32-bit LE), then C records of
// address (4 bytes, first octet first), name (text and one zero byte, at most 399 + 1), TCP port
// count n (unsigned 16-bit LE) and n ports (unsigned 16-bit LE each).

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "common/address.h"
#include "common/file_io.h"
#include "common/number_text.h"

namespace vtx {

inline constexpr char kHostListFileName[] = "hostlist.dat";
inline constexpr std::size_t kMaxHostName = 399;

struct WatchedHostRecord {
    Ipv4 address = 0;
    std::string name;                  // empty: the list shows the address
    std::vector<std::uint16_t> ports;  // in the order they are tried
    bool operator==(const WatchedHostRecord&) const = default;
};

// What ended the reading of a damaged host list.
enum class HostListFault {
    None,
    NoCount,      // the file is shorter than its host count
    EndsInside,   // the file ends inside host `faultAt`
    NameTooLong,  // host `faultAt` has no end to its name within the 400 bytes a name may have
};

struct HostListRead : StoredFileRead {
    std::vector<WatchedHostRecord> hosts;  // the records that were whole, in file order
    HostListFault fault = HostListFault::None;
    std::size_t faultAt = 0;               // the host (from 1) where reading stopped
    std::uint32_t promised = 0;            // the host count the file gives
};

HostListRead ParseHostList(std::span<const std::uint8_t> bytes);
std::vector<std::uint8_t> SerializeHostList(const std::vector<WatchedHostRecord>& hosts);
// A missing file is an empty list without error. A damaged one gives its whole hosts and is
// copied to the first free "<path>.damaged[-N]" first, so the next save loses nothing the user
// could still recover; when no copy could be made, the caller must not save over it.
HostListRead ReadHostListFile(const std::filesystem::path& path);
// Written through a temporary file and a rename: a crash never leaves half a list.
Result<bool, FileError> WriteHostListFile(const std::filesystem::path& path,
                                          const std::vector<WatchedHostRecord>& hosts);

// Hostorix's timing settings as the registry keeps them (decimal texts).
struct HostorixSettings {
    int autoRefreshMinutes = 1;
    int refreshTimeoutSeconds = 10;
    int top = -1, left = -1, width = -1, height = -1;  // -1: keep what the window has
};

}  // namespace vtx
