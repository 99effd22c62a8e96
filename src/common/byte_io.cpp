#include "common/byte_io.h"

#include <bit>
#include <cstring>

#include "common/utf8_text.h"

namespace vtx {

const std::uint8_t* ByteReader::Take(std::size_t count) {
    if (failed_ || count > bytes_.size() - pos_) {
        failed_ = true;
        return nullptr;
    }
    const std::uint8_t* at = bytes_.data() + pos_;
    pos_ += count;
    return at;
}

std::optional<std::uint8_t> ByteReader::U8() {
    const auto* p = Take(1);
    if (!p) return std::nullopt;
    return p[0];
}

std::optional<std::uint16_t> ByteReader::U16() {
    const auto* p = Take(2);
    if (!p) return std::nullopt;
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

std::optional<std::uint32_t> ByteReader::U32() {
    const auto* p = Take(4);
    if (!p) return std::nullopt;
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

std::optional<std::int32_t> ByteReader::I32() {
    const auto value = U32();
    if (!value) return std::nullopt;
    return static_cast<std::int32_t>(*value);
}

std::optional<double> ByteReader::F64() {
    const auto* p = Take(8);
    if (!p) return std::nullopt;
    std::uint64_t bits = 0;
    for (int i = 7; i >= 0; --i) bits = (bits << 8) | p[i];
    return std::bit_cast<double>(bits);
}

std::optional<std::span<const std::uint8_t>> ByteReader::Bytes(std::size_t count) {
    const auto* p = Take(count);
    if (!p) return std::nullopt;
    return std::span<const std::uint8_t>(p, count);
}

std::optional<std::string> ByteReader::FixedText(std::size_t width) {
    const auto* p = Take(width);
    if (!p) return std::nullopt;
    const void* nul = std::memchr(p, 0, width);
    const std::size_t length = nul ? static_cast<const std::uint8_t*>(nul) - p : width;
    return std::string(reinterpret_cast<const char*>(p), length);
}

std::optional<std::uint32_t> ByteReader::Count(std::size_t minRecordSize) {
    const auto count = U32();
    if (!count) return std::nullopt;
    const bool negative = (*count & 0x80000000u) != 0;
    const bool tooMany = minRecordSize > 0 && *count > remaining() / minRecordSize;
    if (negative || tooMany) {
        failed_ = true;
        return std::nullopt;
    }
    return count;
}

bool ByteReader::Skip(std::size_t count) { return Take(count) != nullptr; }

void ByteWriter::U16(std::uint16_t value) {
    bytes_.push_back(static_cast<std::uint8_t>(value & 0xFF));
    bytes_.push_back(static_cast<std::uint8_t>(value >> 8));
}

void ByteWriter::U32(std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes_.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

void ByteWriter::F64(double value) {
    const auto bits = std::bit_cast<std::uint64_t>(value);
    for (int i = 0; i < 8; ++i) bytes_.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
}

void ByteWriter::Bytes(std::span<const std::uint8_t> bytes) {
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
}

void ByteWriter::FixedText(std::string_view text, std::size_t width) {
    if (width == 0) return;
    // Cut where a character ends: half a character would read back as U+FFFD.
    const std::size_t length = CutAtCharacter(text, width - 1).size();
    bytes_.insert(bytes_.end(), text.begin(), text.begin() + static_cast<std::ptrdiff_t>(length));
    bytes_.insert(bytes_.end(), width - length, 0);
}

void ByteWriter::TextWithNul(std::string_view text) {
    bytes_.insert(bytes_.end(), text.begin(), text.end());
    bytes_.push_back(0);
}

std::string Base64(std::span<const std::uint8_t> bytes) {
    static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const std::uint32_t v = bytes[i] << 16 | bytes[i + 1] << 8 | bytes[i + 2];
        for (int s = 18; s >= 0; s -= 6) out += kAlphabet[(v >> s) & 63];
    }
    if (const std::size_t rest = bytes.size() - i; rest > 0) {
        const std::uint32_t v = bytes[i] << 16 | (rest == 2 ? bytes[i + 1] << 8 : 0);
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

}  // namespace vtx
