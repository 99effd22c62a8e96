// Names from the network on their way to the user: valid UTF-8 everywhere, no control character
// on a terminal or in a mail, and a mail body declared as what it carries.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "cli_options.h"
#include "cli_output.h"
#include "common/utf8_text.h"
#include "engine/smtp_mailer.h"
#include "engine/trapping.h"
#include "engine_fixtures.h"

namespace vtx {
namespace {

using test::Ip;

const std::string kFffd = "\xEF\xBF\xBD";

TEST(Utf8Text, OnlyWellFormedSequencesPass) {
    struct Case {
        std::string bytes;
        std::string valid;
        const char* why;
    } cases[] = {
        {"plain.vtxlab", "plain.vtxlab", "ASCII"},
        {"caf\xC3\xA9", "caf\xC3\xA9", "two bytes"},
        {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80", "four bytes"},
        {"a\xED\xA0\x80z", "a" + kFffd + kFffd + kFffd + "z", "surrogate U+D800"},
        {"\xE0\x80\xAF", kFffd + kFffd + kFffd, "overlong '/'"},
        {"\xC0\xAF", kFffd + kFffd, "overlong two-byte lead"},
        {"\xF5\x80\x80\x80", kFffd + kFffd + kFffd + kFffd, "lead above F4"},
        {"\xF4\x90\x80\x80", kFffd + kFffd + kFffd + kFffd, "above U+10FFFF"},
        {"\xE2\x82", kFffd + kFffd, "cut sequence"},
        {"\x80x", kFffd + "x", "lone continuation"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ValidUtf8(c.bytes), c.valid) << c.why;
        EXPECT_EQ(IsValidUtf8(c.bytes), c.bytes == c.valid) << c.why;
    }
}

TEST(Utf8Text, PrintableTextDropsEveryControlCharacter) {
    const std::string hostile = "LAB\x1B]0;owned\x07\x1B[2J\xC2\x9B" "31m\x7F" "PC\xC3\xA9";
    EXPECT_EQ(PrintableText(hostile), "LAB?]0;owned??[2J?31m?PC\xC3\xA9");
    EXPECT_EQ(PrintableText("\xFF"), kFffd);
}

TEST(Utf8Text, CutsOnlyAtCharacterBoundaries) {
    EXPECT_EQ(CutAtCharacter("abc\xC3\xA9", 4), "abc");
    EXPECT_EQ(CutAtCharacter("abc\xC3\xA9", 5), "abc\xC3\xA9");
    EXPECT_EQ(CutAtCharacter("\xF0\x9F\x98\x80!", 3), "");
    EXPECT_EQ(CutAtCharacter("abcdef", 3), "abc");
    EXPECT_EQ(CutAtCharacter(std::string(8, '\x80'), 5).size(), 5u) << "not UTF-8: cut as it is";
}

// A row whose names came from a hostile NetBIOS answer and resolver.
struct HostileRow : ::testing::Test {
    test::RecordingView view;
    ScanEngine engine{view, 1};

    void SetUp() override {
        auto row = test::LoadedRow("10.0.0.5");
        row->texts[kColHostName] = "evil\x1B]0;title\x07\xED\xA0\x80\xE0\x80\xAF.lan";
        row->texts[kColNbtName] = "PC\x1B[2J";
        row->texts[kColNbtUser] = "\xC2\x9B" "1m\xF4\x90\x80\x80";
        engine.nodes.Insert(std::move(row), kSortByAddress);
    }

    std::string Printed(void (*print)(std::FILE*, ScanEngine&)) {
        char* text = nullptr;
        std::size_t size = 0;
        std::FILE* out = open_memstream(&text, &size);
        print(out, engine);
        std::fclose(out);
        std::string result(text, size);
        std::free(text);
        return result;
    }
};

TEST_F(HostileRow, TextOutputReachesTheTerminalClean) {
    const std::string out = Printed(&cli::PrintNodesText);
    EXPECT_TRUE(IsValidUtf8(out));
    for (std::size_t i = 0; i < out.size(); ++i) {
        const std::size_t n = Utf8SequenceLength(out, i);
        ASSERT_GT(n, 0u);
        if (out[i] != '\n') {
            EXPECT_FALSE(IsControlCharacter(out, i, n)) << "byte " << i;
        }
        i += n - 1;
    }
    EXPECT_NE(out.find("evil?]0;title?" + kFffd), std::string::npos);
}

TEST_F(HostileRow, JsonOutputIsValidUtf8WithEscapes) {
    const std::string out =
        Printed([](std::FILE* f, ScanEngine& e) { cli::PrintJson(f, e, "lab", 1); });
    EXPECT_TRUE(IsValidUtf8(out));
    EXPECT_NE(out.find("\"evil\\u001b]0;title\\u0007\\ufffd\\ufffd"), std::string::npos) << out;
    EXPECT_NE(out.find("\"\\u009b1m\\ufffd"), std::string::npos) << out;
    EXPECT_EQ(out.find('\x1B'), std::string::npos);
}

TEST_F(HostileRow, TrapMailIsSevenBitAndDeclaresUtf8) {
    MailMessage message{"mail", 25, "none", "vantorix@localhost", "me@lab", "Vantorix Report",
                        NodeLine(engine.nodes.row(0)) + "\n* caf\xC3\xA9 = 100%  \n"};
    const std::string payload = BuildPayload(message);
    EXPECT_NE(payload.find("Content-Type: text/plain; charset=utf-8\r\n"), std::string::npos);
    EXPECT_NE(payload.find("Content-Transfer-Encoding: quoted-printable\r\n"), std::string::npos);
    std::size_t lineStart = 0;
    for (std::size_t i = 0; i < payload.size(); ++i) {
        const auto c = static_cast<unsigned char>(payload[i]);
        EXPECT_LT(c, 0x80) << "byte " << i;
        EXPECT_TRUE(c >= 0x20 || c == '\r' || c == '\n') << "byte " << i;
        if (c == '\n') {
            EXPECT_LE(i - lineStart, 77u) << "a line of at most 76 characters and CR";
            lineStart = i + 1;
        }
    }
    EXPECT_NE(payload.find("caf=C3=A9 =3D 100% =20\r\n"), std::string::npos) << payload;

    message.body = "IP tornati Online:\n* 10.0.0.5\n";
    const std::string ascii = BuildPayload(message);
    EXPECT_NE(ascii.find("charset=us-ascii\r\nContent-Transfer-Encoding: 7bit\r\n\r\n"
                         "IP tornati Online:\r\n* 10.0.0.5\r\n"),
              std::string::npos);
}

TEST(CliRanges, ParsedAsTheProfileCanHoldThem) {
    struct Case {
        const char* text;
        bool ok;
        std::uint32_t total;
    } cases[] = {
        {"192.168.1.0-192.168.1.255", true, 256},
        {"10.0.0.5-10.0.0.5", true, 1},
        {"10.0.0.6-10.0.0.5", false, 0},   // last before first
        {"0.0.0.0-255.255.255.255", false, 0},  // more than an int32 total
        {"10.0.0.1-10.0.1", false, 0},
        {"10.0.0.1", false, 0},
        {"10.0.0.1-10.0.0.300", false, 0},
    };
    for (const auto& c : cases) {
        const auto range = cli::ParseRange(c.text);
        EXPECT_EQ(range.has_value(), c.ok) << c.text;
        if (range) {
            EXPECT_EQ(range->total, c.total) << c.text;
        }
    }
}

}  // namespace
}  // namespace vtx
