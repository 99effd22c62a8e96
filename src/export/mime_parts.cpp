#include "export/list_writers.h"

#include "common/byte_io.h"

namespace vtx {

std::string Base64Lines(const std::vector<std::uint8_t>& bytes) {
    const std::string flat = Base64(bytes);
    std::string out;
    out.reserve(flat.size() + flat.size() / 72 + 1);
    for (std::size_t at = 0; at < flat.size(); at += 72) {
        out.append(flat, at, 72);
        if (at + 72 <= flat.size()) out += '\n';
    }
    // A final padded group always ends its line.
    if (bytes.size() % 3 != 0 && flat.size() % 72 != 0) out += '\n';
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
