#include "export/list_writers.h"

#include "common/byte_io.h"

namespace vtx {

std::string Base64Lines(const std::vector<std::uint8_t>& bytes) {
    static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    std::size_t onLine = 0;
    auto put = [&](char c) {
        out += c;
        if (++onLine == 72) {
            out += '\n';
            onLine = 0;
        }
    };
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const std::uint32_t v = bytes[i] << 16 | bytes[i + 1] << 8 | bytes[i + 2];
        for (int s = 18; s >= 0; s -= 6) put(kAlphabet[(v >> s) & 63]);
    }
    if (const std::size_t rest = bytes.size() - i; rest > 0) {
        const std::uint32_t v = bytes[i] << 16 | (rest == 2 ? bytes[i + 1] << 8 : 0);
        put(kAlphabet[(v >> 18) & 63]);
        put(kAlphabet[(v >> 12) & 63]);
        put(rest == 2 ? kAlphabet[(v >> 6) & 63] : '=');
        put('=');
        if (onLine != 0) out += '\n';  // a final group always ends its line
    }
    return out;
}

std::vector<std::uint8_t> BmpFromArgb(int width, int height, const std::vector<std::uint32_t>& pixels) {
    const auto w = static_cast<std::uint32_t>(width);
    const auto h = static_cast<std::uint32_t>(height);
    const std::uint32_t image = w * h * 4;
    ByteWriter out;
    out.Reserve(54 + image);
    out.U8('B');
    out.U8('M');
    out.U32(54 + image);
    out.U32(0);
    out.U32(54);
    out.U32(40);
    out.I32(width);
    out.I32(height);  // positive: rows bottom-up
    out.U16(1);
    out.U16(32);
    out.U32(0);  // BI_RGB
    out.U32(image);
    out.U32(2835);  // 72 dpi
    out.U32(2835);
    out.U32(0);
    out.U32(0);
    for (std::uint32_t y = h; y-- > 0;) {
        for (std::uint32_t x = 0; x < w; ++x) {
            const std::size_t at = y * w + x;
            out.U32(at < pixels.size() ? pixels[at] : 0);  // B G R A in memory order
        }
    }
    return out.take();
}

}  // namespace vtx
