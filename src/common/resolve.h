#pragma once
// Name lookups. They block (hosts file, DNS): call them from worker threads only.

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <system_error>
#include <thread>

#include "common/address.h"

namespace vtx {

// The host name of the address, or nothing when it has none.
std::optional<std::string> ReverseLookup(Ipv4 address);

// The first IPv4 address of a host name or dotted address, or nothing when it has none.
std::optional<Ipv4> ForwardLookup(const std::string& name);

using NameLookup = std::optional<std::string> (*)(Ipv4 address);

// Runs the lookup on a helper thread and waits for it unless a stop comes first: the system's
// resolver cannot be interrupted and may wait several seconds for a silent name server. A
// stopped wait gives nothing at once; the helper finishes on its own and its answer is dropped.
std::optional<std::string> LookUpUnlessStopped(NameLookup lookup, Ipv4 address,
                                               std::stop_token stop);

// Runs work that cannot be interrupted (the system's resolver) on a helper thread and waits for
// it unless a stop comes first: then it gives nothing at once, and the helper's result is
// dropped when it ends.
template <class T>
std::optional<T> RunUnlessStopped(std::function<T()> work, std::stop_token stop) {
    struct Pending {
        std::mutex mutex;
        std::condition_variable_any done;
        std::optional<T> result;
    };
    auto pending = std::make_shared<Pending>();
    try {
        std::thread([pending, work] {
            T result = work();
            std::lock_guard lock(pending->mutex);
            pending->result = std::move(result);
            pending->done.notify_all();
        }).detach();
    } catch (const std::system_error&) {
        return work();  // no thread to spare: do it here
    }
    std::unique_lock lock(pending->mutex);
    if (!pending->done.wait(lock, stop, [&] { return pending->result.has_value(); })) return std::nullopt;
    return std::move(pending->result);
}

}  // namespace vtx
