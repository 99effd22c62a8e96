// Names as they travel: a NetBIOS status answer and a resolver's host name land in a node row,
// then in the command line's text and JSON output and in the trap mail. Whatever the bytes, the
// text output must be valid UTF-8 without control characters, the JSON valid UTF-8 without a raw
// control character, and the mail seven-bit with no control character but its line ends.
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
    return 0;
}
