#pragma once
// The SNMPv1 agent reached through net-snmp's single-session API. The library is set up once:
// its logging silenced, no configuration, persistent or MIB file read or written. Each request
// is sent asynchronously and waited for in slices of at most 100 ms, so a stop request ends a
// request in flight within one slice (the library's own retries included).

#include "snmp/snmp_agent.h"

namespace vtx {

class NetSnmpConnector : public SnmpConnector {
public:
    // `port`: the agents' UDP port (161; tests use their own).
    explicit NetSnmpConnector(std::uint16_t port = 161) : port_(port) {}
    std::unique_ptr<SnmpAgent> Open(const std::string& address, const std::string& community,
                                    std::uint32_t timeoutMs, int retries,
                                    std::stop_token stop) override;

private:
    std::uint16_t port_;
};

}  // namespace vtx
