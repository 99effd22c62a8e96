#pragma once
// The rules of Hostorix's refresh cycle that decide what the user is told: the states of a
// watched host, the change detection that raises the alert, the shared time budget of the TCP
// checks, and moving a host in the list.

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "hostmonitor/host_file.h"

namespace vtx {

enum class HostState { Down = 0, Checking = 1, Up = 2 };  // the row's icon number

// Which test found a host up in the last cycle: its echo reply, a "port unreachable" to a UDP
// probe, or a TCP connection; none for a host that is not up.
enum class UpCriterion { None, Icmp, Udp, Tcp };
const char* UpCriterionName(UpCriterion criterion);

struct MonitoredHost {
    WatchedHostRecord record;
    HostState state = HostState::Down;
    // The state at the end of the last cycle: none for a host read from the file, up for one just
    // added or changed.
    std::optional<HostState> previous;
    // How the last cycle decided: which test found the host up, and how long after the cycle's
    // start it was decided (up, or down at the cycle's end).
    UpCriterion upBy = UpCriterion::None;
    std::chrono::milliseconds decidedAfter{0};
};

// Step 8 of the cycle: a host changed when it had a previous state that differs from its state;
// every previous state then becomes the state. Gives the positions of the hosts that changed
// (any: the alert).
std::vector<std::size_t> DetectChanges(std::vector<MonitoredHost>& hosts);

// Step 6: waits for each check in turn with what is left of one shared budget. `wait(i, left)`
// waits at most `left` for check i and says whether it ended; a check that did not end is
// stopped with `stop(i)` (at once, once the budget is spent). Returns the time spent.
std::chrono::milliseconds WaitWithBudget(
    std::size_t checks, std::chrono::milliseconds budget,
    const std::function<bool(std::size_t, std::chrono::milliseconds)>& wait,
    const std::function<void(std::size_t)>& stop,
    const std::function<std::chrono::milliseconds()>& now);

// Drag and drop: the host at `from` moves to just before the host at `to`, or to the end when
// `to` is past the last host. Returns the host's new position.
std::size_t MoveHost(std::vector<MonitoredHost>& hosts, std::size_t from, std::size_t to);

// The command line's address: a dotted address, or 255.255.255.255 for any other text.
Ipv4 HandOverAddress(const std::string& argument);

}  // namespace vtx
