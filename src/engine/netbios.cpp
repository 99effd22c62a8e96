#include "engine/netbios.h"

#include <cctype>
#include <cstring>
#include <string_view>

#include "common/utf8_text.h"

namespace vtx {

namespace {

constexpr std::uint8_t kTransactionId[2] = {0x04, 0x00};
constexpr std::size_t kNameTableOffset = 57;
constexpr std::size_t kNameEntrySize = 18;
constexpr std::size_t kSummaryTextLength = 14;

// The first 14 bytes of the 15-byte name, less a character the cut would break in two.
void CopyName(char (&target)[16], const std::uint8_t* field) {
    std::memset(target, 0, sizeof target);
    const std::string_view name(reinterpret_cast<const char*>(field), kSummaryTextLength + 1);
    const std::string_view kept = CutAtCharacter(name, kSummaryTextLength);
    std::memcpy(target, kept.data(), kept.size());
}

}  // namespace

std::array<std::uint8_t, 34> EncodeNetbiosName(std::string_view name, std::uint8_t suffix) {
    std::uint8_t plain[16] = {};
    if (name == "*") {
        plain[0] = '*';
    } else {
        for (std::size_t i = 0; i < 15; ++i) plain[i] = i < name.size() ? name[i] : ' ';
        plain[15] = suffix;
    }
    std::array<std::uint8_t, 34> encoded{};
    encoded[0] = 32;
    for (std::size_t i = 0; i < 16; ++i) {
        const auto c = static_cast<std::uint8_t>(std::toupper(plain[i]));
        encoded[1 + 2 * i] = static_cast<std::uint8_t>('A' + (c >> 4));
        encoded[2 + 2 * i] = static_cast<std::uint8_t>('A' + (c & 0x0F));
    }
    encoded[33] = 0;
    return encoded;
}

std::array<std::uint8_t, kNbstatQueryLength> BuildNbstatQuery() {
    std::array<std::uint8_t, kNbstatQueryLength> query{};
    const std::uint8_t header[12] = {kTransactionId[0], kTransactionId[1], 0x00, 0x10, 0x00, 0x01,
                                     0, 0, 0, 0, 0, 0};
    std::memcpy(query.data(), header, sizeof header);
    const auto name = EncodeNetbiosName("*", 0);
    std::memcpy(query.data() + 12, name.data(), name.size());
    const std::uint8_t question[4] = {0x00, 0x21, 0x00, 0x01};
    std::memcpy(query.data() + 46, question, sizeof question);
    return query;
}

void SendNbstatQuery(const Socket& socket, Ipv4 address, std::uint16_t port) {
    static const auto query = BuildNbstatQuery();
    SendTo(socket, address, port, query);
}

bool IsNbstatAnswer(std::span<const std::uint8_t> datagram) {
    return datagram.size() >= 12 && datagram[0] == kTransactionId[0] &&
           datagram[1] == kTransactionId[1] && (datagram[2] & 0x80) != 0;
}

NbtSummary ParseNbstat(std::span<const std::uint8_t> datagram) {
    NbtSummary summary;
    if (datagram.size() <= kNameTableOffset) return summary;
    const std::size_t names = datagram[kNameTableOffset - 1];
    if (datagram.size() <= kNameTableOffset + kNameEntrySize * names) return summary;
    bool haveName = false;
    for (std::size_t i = 0; i < names; ++i) {
        const std::uint8_t* entry = datagram.data() + kNameTableOffset + kNameEntrySize * i;
        const std::uint8_t type = entry[15];
        const bool unique = (entry[16] & 0x80) == 0;
        if (!unique) continue;
        if (type == 0x00 && !haveName) {
            CopyName(summary.name, entry);
            haveName = true;
        } else if (type == 0x03) {
            CopyName(summary.user, entry);
        } else if (type == 0x20) {
            summary.fileServer = 1;
        }
    }
    return summary;
}

}  // namespace vtx
