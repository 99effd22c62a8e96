#pragma once
// The ICMP echo request every liveness probe sends, and its checksum.
//
// Layout (L bytes, the engine uses L = 40):
//   0 type 8 | 1 code | 2-3 checksum | 4-5 identifier, low byte first | 6-7 sequence, low byte
//   first | 8-11 milliseconds since boot, low byte first | 12.. the bytes EF BE AD DE repeated.

#include <cstddef>
#include <cstdint>
#include <span>

namespace vtx {

inline constexpr std::size_t kEngineEchoLength = 40;
inline constexpr std::size_t kEchoHeaderLength = 12;

// Fills the whole buffer as an echo request; the time field is the tick counter now.
// Returns false, writing nothing, when the buffer is shorter than the 12-byte header.
bool BuildEchoRequest(std::span<std::uint8_t> buffer, std::uint16_t sequence,
                      std::uint16_t identifier, std::uint8_t code);

// Same, with the time field given (tests, and callers that stamp a whole pass at once).
bool BuildEchoRequest(std::span<std::uint8_t> buffer, std::uint16_t sequence,
                      std::uint16_t identifier, std::uint8_t code, std::uint32_t tickMs);

// RFC 1071 checksum: 16-bit words summed low byte first, an odd last byte counted as the low
// half of a word, carries folded, one's complement. Store it low byte first at offset 2 and the
// wire carries the standard checksum. Over a message that holds its own checksum it gives 0.
std::uint16_t InternetChecksum(std::span<const std::uint8_t> bytes);

}  // namespace vtx
