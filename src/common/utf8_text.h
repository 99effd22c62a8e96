#pragma once
// Text that came from the network (host names, NetBIOS names and users, later banners and SNMP
// strings) on its way to the user: made valid UTF-8 and, where it lands on a terminal or in a
// mail, free of control characters.

#include <cstddef>
#include <string>
#include <string_view>

namespace vtx {

// Length of the well-formed UTF-8 sequence that starts at text[i] (RFC 3629: no overlong forms,
// no surrogates, nothing above U+10FFFF), or 0 when the bytes there are not one.
std::size_t Utf8SequenceLength(std::string_view text, std::size_t i);

// The text as valid UTF-8: every byte that does not start a well-formed sequence becomes U+FFFD.
std::string ValidUtf8(std::string_view text);

// True when the text is valid UTF-8.
bool IsValidUtf8(std::string_view text);

// The text for a terminal or a plain-text mail: valid UTF-8 with every control character (C0,
// DEL and the C1 range U+0080..U+009F, which some terminals obey as escapes) replaced by '?'.
std::string PrintableText(std::string_view text);

// The same, keeping the line breaks and tabs (CR, LF, TAB) of text that has lines, such as a
// server's banner.
std::string PrintableLines(std::string_view text);

// True when the character at text[i] (a well-formed sequence of `length` bytes) is a control
// character in the sense of PrintableText.
bool IsControlCharacter(std::string_view text, std::size_t i, std::size_t length);

// Characters a terminal shows for valid UTF-8 text (one per sequence).
std::size_t Utf8Width(std::string_view text);

// The longest prefix of at most `maxBytes` bytes that does not end inside a UTF-8 sequence.
std::string_view CutAtCharacter(std::string_view text, std::size_t maxBytes);

// The text as a JSON string literal: quotes, backslashes and control characters escaped, bytes
// that are not UTF-8 replaced by U+FFFD.
std::string JsonString(const std::string& text);
// The same, or null for an empty text (a value that is not known).
std::string JsonOrNull(const std::string& text);

// Outside text in markup (HTML, XML): valid UTF-8, the five special characters escaped, and the
// control characters XML 1.0 does not allow shown as '?'.
std::string EscapeMarkup(std::string_view text);

// One cell of an exported list: PrintableText (valid UTF-8, every control character, line breaks
// and tabs included, as '?': a cell is one line and never steers a terminal) without the two
// characters XML 1.0 forbids that valid UTF-8 can hold (U+FFFE, U+FFFF), also as '?'.
std::string CellText(std::string_view text);

}  // namespace vtx
