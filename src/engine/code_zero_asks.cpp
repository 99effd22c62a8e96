#include "engine/code_zero_asks.h"

namespace vtx {

void CodeZeroAsks::Reset(const std::vector<ScanRange>& ranges) { asked_.Reset(ranges); }

void CodeZeroAsks::MarkListed(Ipv4 address) { asked_.Listed(address) = 1; }

void CodeZeroAsks::MarkInRange(std::size_t range, std::uint32_t offset) {
    if (std::uint8_t* asked = asked_.InRange(range, offset)) *asked = 1;
}

bool CodeZeroAsks::Contains(Ipv4 address) const {
    bool asked = false;
    asked_.ForEach(address, [&](std::uint8_t mark) { asked = asked || mark != 0; });
    return asked;
}

OsEvidence OsEvidenceOfReply(std::uint8_t code, bool askedWithCodeZero) {
    if (code != 0) return OsEvidence::NotWindows;
    return askedWithCodeZero ? OsEvidence::None : OsEvidence::Windows;
}

}  // namespace vtx
