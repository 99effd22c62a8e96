#include "hostmonitor/host_file.h"

#include <cerrno>
#include <cstdlib>

#include "common/byte_io.h"
#include "common/utf8_text.h"

namespace vtx {

namespace {
constexpr std::size_t kMinRecordSize = 4 + 1 + 2;
}  // namespace

namespace {

std::string FaultText(HostListFault fault) {
    switch (fault) {
        case HostListFault::NoCount: return "the file ends before its host count";
        case HostListFault::EndsInside: return "the file ends inside it";
        case HostListFault::NameTooLong: return "its name has no end within 400 bytes";
        case HostListFault::None: break;
    }
    return {};
}

}  // namespace

HostListRead ParseHostList(std::span<const std::uint8_t> bytes) {
    HostListRead result;
    ByteReader reader(bytes);
    const auto count = reader.U32();
    auto fail = [&](HostListFault fault, std::size_t at) {
        result.fault = fault;
        result.faultAt = at;
        result.error = fault == HostListFault::NoCount
                           ? "host list damaged: " + FaultText(fault)
                           : "host list damaged at host " + std::to_string(at) + ": " + FaultText(fault) +
                                 "; " + std::to_string(result.hosts.size()) + " of " +
                                 std::to_string(result.promised) + " hosts read";
    };
    if (!count) {
        fail(HostListFault::NoCount, 0);
        return result;
    }
    result.promised = *count;
    for (std::uint32_t i = 0; i < *count; ++i) {
        if (reader.remaining() < kMinRecordSize) {
            fail(HostListFault::EndsInside, i + 1);
            return result;
        }
        WatchedHostRecord host;
        const auto raw = reader.Bytes(4);
        host.address = static_cast<Ipv4>((*raw)[0]) << 24 | static_cast<Ipv4>((*raw)[1]) << 16 |
                       static_cast<Ipv4>((*raw)[2]) << 8 | (*raw)[3];
        std::optional<HostListFault> nameFault = HostListFault::NameTooLong;
        for (std::size_t n = 0; n <= kMaxHostName; ++n) {
            const auto c = reader.U8();
            if (!c) {
                nameFault = HostListFault::EndsInside;
                break;
            }
            if (*c == 0) {
                nameFault.reset();
                break;
            }
            host.name += static_cast<char>(*c);
        }
        if (nameFault) {
            fail(*nameFault, i + 1);
            return result;
        }
        const auto ports = reader.U16();
        if (!ports || reader.remaining() < 2u * *ports) {
            fail(HostListFault::EndsInside, i + 1);
            return result;
        }
        for (std::uint16_t p = 0; p < *ports; ++p) host.ports.push_back(*reader.U16());
        result.hosts.push_back(std::move(host));
    }
    return result;
}

std::vector<std::uint8_t> SerializeHostList(const std::vector<WatchedHostRecord>& hosts) {
    ByteWriter writer;
    writer.U32(static_cast<std::uint32_t>(hosts.size()));
    for (const auto& host : hosts) {
        for (int shift = 24; shift >= 0; shift -= 8) writer.U8(static_cast<std::uint8_t>(host.address >> shift));
        // A name the file cannot hold is cut at a character's edge; a zero byte would end it early.
        std::string name(CutAtCharacter(host.name, kMaxHostName));
        name = name.substr(0, name.find('\0'));
        writer.TextWithNul(name);
        const std::size_t count = std::min<std::size_t>(host.ports.size(), 0xFFFF);
        writer.U16(static_cast<std::uint16_t>(count));
        for (std::size_t p = 0; p < count; ++p) writer.U16(host.ports[p]);
    }
    return writer.take();
}

HostListRead ReadHostListFile(const std::filesystem::path& path) {
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return {};
    return ReadStoredFile<HostListRead>(path, [](const auto& bytes) { return ParseHostList(bytes); });
}

Result<bool, FileError> WriteHostListFile(const std::filesystem::path& path,
                                          const std::vector<WatchedHostRecord>& hosts) {
    return WriteFileAtomically(path, SerializeHostList(hosts));
}


}  // namespace vtx
