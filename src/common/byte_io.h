#pragma once
// Little-endian reading and writing of our binary files (profiles, report logs, recents,
// services, associations, host lists). The reader never reads outside its bytes: a read past the
// end gives no value and leaves the reader failed, so every later read fails too, and a record
// count that the rest of the bytes cannot hold is refused before anyone allocates for it.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vtx {

class ByteReader {
public:
    explicit ByteReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    std::optional<std::uint8_t> U8();
    std::optional<std::uint16_t> U16();
    std::optional<std::uint32_t> U32();
    std::optional<std::int32_t> I32();
    std::optional<double> F64();
    std::optional<std::span<const std::uint8_t>> Bytes(std::size_t count);
    // A fixed-width field holding NUL-terminated text; the text ends at the first NUL or at the
    // field's end when it has none.
    std::optional<std::string> FixedText(std::size_t width);
    // A 32-bit count of records that are at least `minRecordSize` bytes each; refused when the
    // remaining bytes cannot hold that many (or the count is negative as a signed field).
    std::optional<std::uint32_t> Count(std::size_t minRecordSize);
    bool Skip(std::size_t count);

    bool failed() const { return failed_; }
    std::size_t position() const { return pos_; }
    std::size_t remaining() const { return failed_ ? 0 : bytes_.size() - pos_; }
    bool atEnd() const { return remaining() == 0; }

private:
    const std::uint8_t* Take(std::size_t count);

    std::span<const std::uint8_t> bytes_;
    std::size_t pos_ = 0;
    bool failed_ = false;
};

class ByteWriter {
public:
    void Reserve(std::size_t total) { bytes_.reserve(total); }
    void U8(std::uint8_t value) { bytes_.push_back(value); }
    void U16(std::uint16_t value);
    void U32(std::uint32_t value);
    void I32(std::int32_t value) { U32(static_cast<std::uint32_t>(value)); }
    void F64(double value);
    void Bytes(std::span<const std::uint8_t> bytes);
    // Writes the text into a field of `width` bytes: cut to at most width - 1 bytes (never
    // inside a UTF-8 character), then NUL
    // bytes up to the width, so the field always holds its terminator.
    void FixedText(std::string_view text, std::size_t width);
    // The text followed by one NUL byte.
    void TextWithNul(std::string_view text);

    const std::vector<std::uint8_t>& bytes() const { return bytes_; }
    std::vector<std::uint8_t> take() { return std::move(bytes_); }

private:
    std::vector<std::uint8_t> bytes_;
};

// The bytes in Base64 (RFC 4648, with padding) on one line.
std::string Base64(std::span<const std::uint8_t> bytes);

}  // namespace vtx
