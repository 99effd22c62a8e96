#include "common/utf8_text.h"

#include <cstdio>

namespace vtx {

namespace {

constexpr char kReplacement[] = "\xEF\xBF\xBD";  // U+FFFD

unsigned char At(std::string_view text, std::size_t i) {
    return static_cast<unsigned char>(text[i]);
}

bool InRange(unsigned char c, unsigned char lo, unsigned char hi) { return c >= lo && c <= hi; }

// Replaces what is not UTF-8; `control` decides what to write for a control character.
template <class Control>
std::string Clean(std::string_view text, Control control) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t n = Utf8SequenceLength(text, i);
        if (n == 0) {
            out += kReplacement;
            ++i;
            continue;
        }
        if (IsControlCharacter(text, i, n)) {
            control(out, text.substr(i, n));
        } else {
            out.append(text, i, n);
        }
        i += n;
    }
    return out;
}

}  // namespace

std::size_t Utf8SequenceLength(std::string_view text, std::size_t i) {
    if (i >= text.size()) return 0;
    const unsigned char c = At(text, i);
    if (c < 0x80) return 1;
    std::size_t n;
    unsigned char lo = 0x80, hi = 0xBF;  // range of the second byte
    if (InRange(c, 0xC2, 0xDF)) {
        n = 2;
    } else if (InRange(c, 0xE0, 0xEF)) {
        n = 3;
        if (c == 0xE0) lo = 0xA0;  // overlong below U+0800
        if (c == 0xED) hi = 0x9F;  // surrogates U+D800..U+DFFF
    } else if (InRange(c, 0xF0, 0xF4)) {
        n = 4;
        if (c == 0xF0) lo = 0x90;  // overlong below U+10000
        if (c == 0xF4) hi = 0x8F;  // above U+10FFFF
    } else {
        return 0;  // continuation byte, C0/C1 overlong leads, F5..FF
    }
    if (i + n > text.size() || !InRange(At(text, i + 1), lo, hi)) return 0;
    for (std::size_t k = 2; k < n; ++k) {
        if (!InRange(At(text, i + k), 0x80, 0xBF)) return 0;
    }
    return n;
}

bool IsControlCharacter(std::string_view text, std::size_t i, std::size_t length) {
    const unsigned char c = At(text, i);
    if (length == 1) return c < 0x20 || c == 0x7F;
    return length == 2 && c == 0xC2 && At(text, i + 1) < 0xA0;  // U+0080..U+009F
}

std::string ValidUtf8(std::string_view text) {
    return Clean(text, [](std::string& out, std::string_view control) { out.append(control); });
}

bool IsValidUtf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t n = Utf8SequenceLength(text, i);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

std::string PrintableText(std::string_view text) {
    return Clean(text, [](std::string& out, std::string_view) { out += '?'; });
}

std::string PrintableLines(std::string_view text) {
    return Clean(text, [](std::string& out, std::string_view c) {
        out += c == "\r" || c == "\n" || c == "\t" ? c : std::string_view("?");
    });
}

std::size_t Utf8Width(std::string_view text) {
    std::size_t width = 0;
    for (unsigned char c : text) width += (c & 0xC0) != 0x80;
    return width;
}

std::string_view CutAtCharacter(std::string_view text, std::size_t maxBytes) {
    if (text.size() <= maxBytes) return text;
    // A sequence is at most 4 bytes: look back at most 3 continuation bytes for the lead byte of
    // the character that crosses the limit. Bytes that are not UTF-8 are cut where they stand.
    std::size_t lead = maxBytes;
    while (lead > 0 && maxBytes - lead < 3 && (At(text, lead) & 0xC0) == 0x80) --lead;
    return text.substr(0, At(text, lead) >= 0xC0 ? lead : maxBytes);
}

std::string JsonOrNull(const std::string& text) { return text.empty() ? "null" : JsonString(text); }

std::string JsonString(const std::string& text) {
    std::string out = "\"";
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t n = Utf8SequenceLength(text, i);
        const auto c = static_cast<unsigned char>(text[i]);
        if (n == 0) {
            out += "\\ufffd";
            ++i;
            continue;
        }
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (IsControlCharacter(text, i, n)) {
            const unsigned code = n == 1 ? c : static_cast<unsigned char>(text[i + 1]);
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", code);
            out += escaped;
        } else {
            out.append(text, i, n);
        }
        i += n;
    }
    return out + "\"";
}

namespace {

// U+FFFE and U+FFFF (EF BF BE, EF BF BF) in valid UTF-8, where EF always starts a character.
bool IsXmlNoncharacterAt(std::string_view valid, std::size_t i) {
    return i + 2 < valid.size() && At(valid, i) == 0xEF && At(valid, i + 1) == 0xBF &&
           (At(valid, i + 2) == 0xBE || At(valid, i + 2) == 0xBF);
}

// The text with U+FFFE and U+FFFF as '?'.
std::string WithoutXmlNoncharacters(std::string valid) {
    if (valid.find("\xEF\xBF") == std::string::npos) return valid;
    std::string out;
    out.reserve(valid.size());
    for (std::size_t i = 0; i < valid.size(); ++i) {
        if (IsXmlNoncharacterAt(valid, i)) {
            out += '?';
            i += 2;
        } else {
            out += valid[i];
        }
    }
    return out;
}

}  // namespace

std::string CellText(std::string_view text) { return WithoutXmlNoncharacters(PrintableText(text)); }

std::string EscapeMarkup(std::string_view text) {
    // Only characters XML 1.0 allows: markup readers refuse a whole page for one that it forbids.
    const std::string valid = WithoutXmlNoncharacters(ValidUtf8(text));
    std::string out;
    out.reserve(valid.size());
    for (unsigned char c : valid) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&#39;"; break;
            default:
                out += c < 0x20 && c != '\t' && c != '\n' && c != '\r' ? '?' : static_cast<char>(c);
        }
    }
    return out;
}

}  // namespace vtx
