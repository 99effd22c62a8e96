#pragma once
// The agent reached through net-snmp's single-session API, in SNMPv1, v2c or v3. The library is
// set up once: its logging silenced, no configuration, persistent or MIB file read or written.
// Each request is sent asynchronously and waited for in slices of at most 100 ms, so a stop
// request ends a request in flight within one slice (the library's own retries included). An
// SNMPv3 session first learns the agent's engine, which the library does before the session
// opens, within the time-out and retries.

#include "common/snmp_access.h"
#include "snmp/snmp_agent.h"

namespace vtx {

inline constexpr std::uint16_t kSnmpAgentPort = 161;

class NetSnmpConnector : public SnmpConnector {
public:
    // `port`: the agents' UDP port (tests use their own).
    explicit NetSnmpConnector(std::uint16_t port = kSnmpAgentPort, SnmpAccess access = {})
        : port_(port), access_(std::move(access)) {}
    std::unique_ptr<SnmpAgent> Open(const std::string& address, const std::string& community,
                                    std::uint32_t timeoutMs, int retries,
                                    std::stop_token stop) override;
    SnmpFailure LastOpenFailure() const override { return openFailure_; }
    bool AnswersSnmp(const std::string& address, std::uint32_t timeoutMs,
                     std::stop_token stop) override;

private:
    std::uint16_t port_;
    SnmpAccess access_;
    SnmpFailure openFailure_ = SnmpFailure::None;
};

// What net-snmp's error number says of a failed request.
SnmpFailure FailureOfLibraryError(int error);

}  // namespace vtx
