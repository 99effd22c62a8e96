#pragma once
// The add-host scan: which status criteria work for a host right now. It answers ICMP echo
// ("Ping Sweep"), a closed UDP port answers "port unreachable" ("UDP Check"), and which TCP
// ports of the services list accept a connection ("TCP Port %s (%s)"). The list is cut into
// blocks of 9 services, one worker per block, all running at once; each worker tries its ports
// one after another, every connect bounded by the connect time-out.

#include "common/address.h"
#include "common/services_file.h"
#include "common/socket.h"

#include <cstdint>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

namespace vtx {

inline constexpr char kPingCriterion[] = "Ping Sweep";
inline constexpr char kUdpCriterion[] = "UDP Check";

// Told of the scan's findings from its threads, one call at a time.
class CriteriaObserver {
public:
    virtual ~CriteriaObserver() = default;
    virtual void CriterionFound(const std::string& row) = 0;
    virtual void PortTried() = 0;
    // The ping test, the UDP test and the name lookup have ended; `name` is the host's name.
    virtual void FirstStepsEnded(const std::string& name) = 0;
};

struct CriteriaScanSettings {
    std::uint32_t pingWaitMs = 2000;  // per echo request, four requests
    std::uint32_t udpWaitMs = 2000;   // per datagram, four datagrams
    std::uint32_t connectTimeoutMs = 2000;
    std::uint32_t workerStartDelayMs = 50;
};

// "TCP Port 80 (http)".
std::string PortCriterion(const std::string& portText, const std::string& service);
// The row of a stored port: the service of the first entry whose port is this one, or "-".
std::string StoredPortCriterion(std::uint16_t port, const std::vector<ServiceEntry>& services);
// The ports of the checked rows that begin with "T", in row order: the number after "TCP Port ".
std::vector<std::uint16_t> PortsOfCriteria(const std::vector<std::string>& checkedRows);

// The name to store: for a typed dotted address the name the resolver gives it (or none), for a
// typed name that name; cut to what the host file holds, never inside a character.
std::string NameForTypedHost(const std::string& typed, Ipv4 resolved, std::stop_token stop);

// Runs the scan until every step has ended or a stop is requested (every wait looks at the stop
// at least every 200 ms; a stopped step reports nothing more). The UDP probes leave from `udp`.
void RunCriteriaScan(Ipv4 address, const std::string& typed,
                     const std::vector<ServiceEntry>& services, const Socket& udp,
                     const CriteriaScanSettings& settings, CriteriaObserver& observer,
                     std::stop_token stop);

}  // namespace vtx
