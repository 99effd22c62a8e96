#pragma once
// Program associations "vtxassoc.dat": a client program (or the desktop's default handler) and
// an argument template per TCP port, used to open a port found open.
//
// File: count M (32-bit LE), then M records of 464 bytes: port (signed 32-bit LE), program path
// (260 bytes, NUL-terminated, empty for the default handler), argument template (200 bytes,
// NUL-terminated).

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "common/file_io.h"

namespace vtx {

inline constexpr char kAssociationsFileName[] = "vtxassoc.dat";
inline constexpr std::size_t kAssociationRecordSize = 464;
inline constexpr std::size_t kMaxProgramPath = 259;
inline constexpr std::size_t kMaxArgumentTemplate = 199;

struct ProgramAssociation {
    std::string port;      // decimal text
    std::string program;   // empty: the default handler
    std::string arguments = "$IP";
    bool operator==(const ProgramAssociation&) const = default;
};

// At most one association per port; kept in the order they were made.
class AssociationList {
public:
    const std::vector<ProgramAssociation>& items() const { return items_; }
    const ProgramAssociation* Find(const std::string& port) const;
    // Replaces the port's association (if any) with this one, appended at the end.
    void Set(ProgramAssociation association);
    void Clear() { items_.clear(); }

private:
    std::vector<ProgramAssociation> items_;
};

struct AssociationsRead : StoredFileRead {
    AssociationList list;          // the records that were whole
    std::uint32_t promised = 0;    // the record count the file gives
};

AssociationsRead ParseAssociations(std::span<const std::uint8_t> bytes);
std::vector<std::uint8_t> SerializeAssociations(const AssociationList& list);
// A missing file is created holding a count of 0 (an empty list). A damaged one gives its whole
// records and is copied to the first free "<path>.damaged[-N]" first.
AssociationsRead ReadAssociationsFile(const std::filesystem::path& path);
Result<bool, FileError> WriteAssociationsFile(const std::filesystem::path& path, const AssociationList& list);

// The template with its first "$IP" replaced by the address, then the first "$PORT" of that
// result by the port; further occurrences stay.
std::string ExpandArguments(const std::string& argumentTemplate, const std::string& address,
                            const std::string& port);

}  // namespace vtx
