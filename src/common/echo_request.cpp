#include "common/echo_request.h"

#include "common/ticks.h"

namespace vtx {

namespace {

constexpr std::uint8_t kEchoRequestType = 8;
constexpr std::uint8_t kPattern[4] = {0xEF, 0xBE, 0xAD, 0xDE};

void PutLe16(std::uint8_t* at, std::uint16_t value) {
    at[0] = static_cast<std::uint8_t>(value & 0xFF);
    at[1] = static_cast<std::uint8_t>(value >> 8);
}

}  // namespace

bool BuildEchoRequest(std::span<std::uint8_t> buffer, std::uint16_t sequence,
                      std::uint16_t identifier, std::uint8_t code) {
    return BuildEchoRequest(buffer, sequence, identifier, code, TickCountMs());
}

bool BuildEchoRequest(std::span<std::uint8_t> buffer, std::uint16_t sequence,
                      std::uint16_t identifier, std::uint8_t code, std::uint32_t tickMs) {
    if (buffer.size() < kEchoHeaderLength) return false;
    std::uint8_t* p = buffer.data();
    p[0] = kEchoRequestType;
    p[1] = code;
    PutLe16(p + 2, 0);
    PutLe16(p + 4, identifier);
    PutLe16(p + 6, sequence);
    PutLe16(p + 8, static_cast<std::uint16_t>(tickMs & 0xFFFF));
    PutLe16(p + 10, static_cast<std::uint16_t>(tickMs >> 16));
    for (std::size_t i = kEchoHeaderLength; i < buffer.size(); ++i) {
        p[i] = kPattern[(i - kEchoHeaderLength) % 4];
    }
    PutLe16(p + 2, InternetChecksum(buffer));
    return true;
}

std::uint16_t InternetChecksum(std::span<const std::uint8_t> bytes) {
    std::uint32_t sum = 0;
    std::size_t i = 0;
    for (; i + 1 < bytes.size(); i += 2) {
        sum += static_cast<std::uint32_t>(bytes[i]) | (static_cast<std::uint32_t>(bytes[i + 1]) << 8);
    }
    if (i < bytes.size()) sum += bytes[i];
    sum = (sum >> 16) + (sum & 0xFFFF);
    sum += sum >> 16;
    return static_cast<std::uint16_t>(~sum & 0xFFFF);
}

}  // namespace vtx
