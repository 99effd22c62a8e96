// Names as they travel: a NetBIOS status answer and a resolver's host name land in a node row,
// then in the command line's text and JSON output and in the trap mail. Whatever the bytes, the
// text output must be valid UTF-8 without control characters, the JSON valid UTF-8 without a raw
// control character, the mail seven-bit with no control character but its line ends, and the
// metrics text one valid sample per line whose labels keep inside their quotes.
//
// Input: two bytes (little-endian) giving the length of the datagram, the datagram, then the
// host name.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "cli_output.h"
#include "common/utf8_text.h"
#include "engine/receivers.h"
#include "engine/smtp_mailer.h"
#include "engine/trapping.h"
#include "metrics/monitor_metrics.h"
#include "profile/profile_store.h"
#include "fuzz_require.h"

namespace {

using namespace vtx;

std::string Printed(ScanEngine& engine, bool json) {
    char* text = nullptr;
    std::size_t size = 0;
    std::FILE* out = open_memstream(&text, &size);
    if (json) {
        cli::PrintJson(out, engine, "fuzz", 0);
    } else {
        cli::PrintNodesText(out, engine);
    }
    std::fclose(out);
    std::string result(text, size);
    std::free(text);
    return result;
}

void CheckText(const std::string& out) {
    REQUIRE(IsValidUtf8(out));
    for (std::size_t i = 0; i < out.size();) {
        const std::size_t n = Utf8SequenceLength(out, i);
        REQUIRE(out[i] == '\n' || !IsControlCharacter(out, i, n));
        i += n;
    }
}

void CheckJson(const std::string& out) {
    REQUIRE(IsValidUtf8(out));
    for (std::size_t i = 0; i + 1 < out.size(); ++i) {
        REQUIRE(static_cast<unsigned char>(out[i]) >= 0x20);
    }
}

void CheckMail(const std::string& payload) {
    for (unsigned char c : payload) {
        REQUIRE(c < 0x7F && (c >= 0x20 || c == '\r' || c == '\n'));
    }
}

// Every line a comment or a sample of ours; in a sample, the labels' quotes are balanced by the
// format's escapes (a name could otherwise close its quote and add a label or a sample).
void CheckMetrics(const std::string& out, std::size_t nodeSamples) {
    REQUIRE(IsValidUtf8(out));
    std::size_t nodeLines = 0;
    for (std::size_t at = 0; at < out.size();) {
        const std::size_t end = out.find('\n', at);
        REQUIRE(end != std::string::npos);
        const std::string_view line(out.data() + at, end - at);
        at = end + 1;
        for (std::size_t i = 0; i < line.size();) {
            const std::size_t n = Utf8SequenceLength(line, i);
            REQUIRE(!IsControlCharacter(line, i, n));
            i += n;
        }
        if (line.starts_with("# HELP ") || line.starts_with("# TYPE ")) continue;
        REQUIRE(line.starts_with("vantorix_"));
        if (line.starts_with("vantorix_node_up{")) ++nodeLines;
        bool quoted = false;
        std::size_t closedAt = 0;
        for (std::size_t i = 0; i < line.size(); ++i) {
            if (quoted && line[i] == '\\') {
                ++i;
                REQUIRE(i < line.size() && (line[i] == '\\' || line[i] == '"' || line[i] == 'n'));
            } else if (line[i] == '"') {
                quoted = !quoted;
            } else if (!quoted && line[i] == '}') {
                closedAt = i;
            }
        }
        REQUIRE(!quoted);
        REQUIRE(line.find(' ', closedAt) != std::string_view::npos);
    }
    REQUIRE(nodeLines == nodeSamples);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const std::size_t split = std::min<std::size_t>(size - 2, data[0] | (data[1] << 8));
    const std::span<const std::uint8_t> datagram(data + 2, split);
    const std::string hostName(reinterpret_cast<const char*>(data + 2 + split), size - 2 - split);

    SilentEngineView view;
    ScanEngine engine(view, 1);
    NodeSnapshot node;
    node.ip = 0x0A000005;
    node.hostName = "-";
    engine.nodes.Insert(RowFromSnapshot(node), kSortByAddress);
    HandleNbtDatagram(engine, node.ip, 137, datagram, 137);
    engine.nodes.row(0).texts[kColHostName] = hostName;

    CheckText(Printed(engine, false));
    CheckJson(Printed(engine, true));
    const MailMessage mail{"mail", 25, "none", "a@b", "c@d", "Vantorix Report",
                           NodeLine(engine.nodes.row(0)) + "\n"};
    CheckMail(BuildPayload(mail));
    engine.nodes.row(0).texts[kColMac] = "00:1B:21:0A:00:10 " + hostName;
    CheckMetrics(MonitorMetricsText(engine, {}, hostName), 1);
    return 0;
}
