#pragma once
// The makers of hardware addresses, from the IEEE registry lists Debian's ieee-data installs:
// MA-L (24-bit prefixes, oui.csv), MA-M (28-bit, mam.csv), MA-S and the older IAB (36-bit,
// oui36.csv and iab.csv). Loaded once; a lookup tries the longest prefix first, each a binary
// search in a sorted table. Maker names are kept once each, however many prefixes share them.

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "hwaddr/hardware_address.h"

namespace vtx {

inline constexpr char kIeeeDataFolder[] = "/usr/share/ieee-data";

// The lists of a folder that gave no makers: not there (or not readable), or there but holding
// no line of a list of makers (random bytes, another file under the name).
struct MakerListsRead {
    std::vector<std::string> missing;
    std::vector<std::string> unreadable;
};

class MakerRegistry {
public:
    // Reads every list of the folder that is there; `read` gets the names of those that gave
    // nothing (the registry works with the others, or with none).
    static MakerRegistry Load(const std::filesystem::path& folder, MakerListsRead* read = nullptr);

    // Takes the rows of one list's CSV text ("Registry,Assignment,Organization Name,...") whose
    // assignment has `bits` / 4 hexadecimal digits; gives how many it took. Call Finish() after
    // the last list.
    std::size_t AddList(std::string_view csv, int bits);
    void Finish();

    // The maker whose block holds the address; empty when no list has it.
    std::string_view MakerOf(const HardwareAddress& address) const;

    std::size_t prefixCount() const;
    // What the tables hold in memory, in bytes.
    std::size_t memoryBytes() const;

private:
    struct Entry {
        std::uint64_t prefix;
        std::uint32_t name;  // offset into names_
        bool operator<(const Entry& other) const { return prefix < other.prefix; }
    };
    static int TableOf(int bits);

    std::array<std::vector<Entry>, 3> tables_;  // 36, 28 and 24 bits: the longest first
    std::string names_;                         // every name once, each ended by a NUL
    std::unordered_map<std::string, std::uint32_t> nameOffsets_;  // while lists are added
};

// Debian's lists, read once for the whole program at the first call. `read` gets the names of the
// lists that gave nothing.
const MakerRegistry& SystemMakers(MakerListsRead* read = nullptr);

// The text shown for an address's maker: "amministrato localmente" for a locally administered
// address, the registry's name, or "" when it names no maker.
std::string MakerText(const MakerRegistry& registry, const HardwareAddress& address);

}  // namespace vtx
