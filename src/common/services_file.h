#pragma once
// The services list "vtxservices.dat": which TCP ports the port scanner tries and how each is
// named. Shared by Vantorix (port scanner, editor) and Hostorix (TCP criteria).
//
// File: count (32-bit LE), then per entry: port (signed 32-bit), L1 (1..100), name + NUL (L1
// bytes), L2 (1..300), description + NUL (L2 bytes). All integers little-endian.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "common/file_io.h"

namespace vtx {

inline constexpr char kServicesFileName[] = "vtxservices.dat";
inline constexpr std::size_t kMaxServiceName = 99;
inline constexpr std::size_t kMaxServiceDescription = 299;

struct ServiceEntry {
    int port = 0;
    std::string name;
    std::string description;

    bool operator==(const ServiceEntry&) const = default;
};

// Both scanners cut the list into blocks of 9 entries, one worker per block: F full blocks and a
// partial one when 9F is below the count.
inline constexpr std::size_t kPortsPerBlock = 9;
struct BlockPlan {
    std::size_t fullBlocks = 0;
    bool partialBlock = false;
    std::size_t workers() const { return fullBlocks + (partialBlock ? 1 : 0); }
};
BlockPlan PlanBlocks(std::size_t entries);
// The blocks in order; the scanners pause 10 ms after starting the worker of the middle full
// block (number F div 2), so that not every connection leaves at the same instant.
struct Block {
    std::size_t first = 0;
    std::size_t count = 0;
    bool pauseAfter = false;
};
std::vector<Block> Blocks(std::size_t entries);

struct ServicesRead : StoredFileRead {
    std::vector<ServiceEntry> entries;  // in ascending port order; the entries that were whole
    std::uint32_t promised = 0;         // the entry count the file gives
};

// Adds the entry after every entry whose port is not above its own, so the list stays in port
// order and entries for the same port keep the order they came in.
void InsertInPortOrder(std::vector<ServiceEntry>& list, ServiceEntry entry);

ServicesRead ParseServices(std::span<const std::uint8_t> bytes);
std::vector<std::uint8_t> SerializeServices(const std::vector<ServiceEntry>& entries);

// A missing file gives an empty list and no error.
ServicesRead ReadServicesFile(const std::filesystem::path& path);
Result<bool, FileError> WriteServicesFile(const std::filesystem::path& path,
                                          const std::vector<ServiceEntry>& entries);

}  // namespace vtx
