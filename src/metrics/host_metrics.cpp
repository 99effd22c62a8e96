#include "metrics/host_metrics.h"

#include "common/address.h"
#include "metrics/exposition.h"
#include "metrics/monitor_metrics.h"

namespace vtx {

namespace {

double Seconds(std::chrono::milliseconds ms) { return static_cast<double>(ms.count()) / 1000.0; }

}  // namespace

std::string HostMetricsText(const std::vector<MonitoredHost>& hosts, const HostWatchTally& tally) {
    ExpositionWriter out;
    WriteBuildInfo(out, "watch", "");
    std::vector<std::string> addresses;
    addresses.reserve(hosts.size());
    for (const MonitoredHost& host : hosts) addresses.push_back(FormatDotted(host.record.address));

    // The address alone labels a host's series, so that they never split; the name is in
    // hostorix_host_info and the test that answered in hostorix_host_up_by.
    out.Family("hostorix_host_up", MetricType::Gauge, "1 when the host answered in the last cycle, 0 when not.");
    for (std::size_t i = 0; i < hosts.size(); ++i) {
        out.Sample("hostorix_host_up", {{"address", addresses[i]}}, hosts[i].state == HostState::Up ? 1 : 0);
    }
    out.Family("hostorix_host_up_by", MetricType::Gauge,
               "1 for the test that found the host up in the last cycle (icmp, udp, tcp), 0 for the others.");
    for (std::size_t i = 0; i < hosts.size(); ++i) {
        for (const UpCriterion criterion : {UpCriterion::Icmp, UpCriterion::Udp, UpCriterion::Tcp}) {
            out.Sample("hostorix_host_up_by", {{"address", addresses[i]}, {"criterion", UpCriterionName(criterion)}},
                       hosts[i].state == HostState::Up && hosts[i].upBy == criterion ? 1 : 0);
        }
    }
    out.Family("hostorix_host_info", MetricType::Gauge, "Always 1: the host's name, as a label.");
    for (std::size_t i = 0; i < hosts.size(); ++i) {
        out.Sample("hostorix_host_info", {{"address", addresses[i]}, {"name", hosts[i].record.name}}, 1);
    }
    out.Family("hostorix_host_check_seconds", MetricType::Gauge,
               "How long after the last cycle's start the host's state was decided: its first "
               "answer, or the cycle's end for a host that gave none.");
    for (std::size_t i = 0; i < hosts.size(); ++i) {
        out.Sample("hostorix_host_check_seconds", {{"address", addresses[i]}}, Seconds(hosts[i].decidedAfter));
    }
    const SingleFigure figures[] = {
        {"hostorix_last_cycle_duration_seconds", MetricType::Gauge,
         "How long the last cycle took.", Seconds(tally.lastCycle.total)},
        {"hostorix_last_cycle_sweep_seconds", MetricType::Gauge,
         "How long the last cycle's sweep of pings and UDP probes took.",
         Seconds(tally.lastCycle.sweep)},
        {"hostorix_last_cycle_tcp_checks_seconds", MetricType::Gauge,
         "How long the last cycle's TCP checks took.", Seconds(tally.lastCycle.tcpChecks)},
        {"hostorix_last_cycle_end_timestamp_seconds", MetricType::Gauge,
         "When the last cycle ended, in seconds since 1970.",
         static_cast<double>(tally.lastCycleEnd)},
        {"hostorix_cycles_total", MetricType::Counter, "Cycles completed since the start.",
         static_cast<double>(tally.cycles)},
    };
    WriteFigures(out, figures);
    return out.Take();
}

}  // namespace vtx
