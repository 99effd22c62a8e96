#pragma once
// Name lookups. They block (hosts file, DNS): call them from worker threads only.

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>

#include "common/address.h"
#include "common/blocking_calls.h"

namespace vtx {

// The host name of the address, or nothing when it has none.
std::optional<std::string> ReverseLookup(Ipv4 address);

// The first IPv4 address of a host name or dotted address, or nothing when it has none.
std::optional<Ipv4> ForwardLookup(const std::string& name);

using NameLookup = std::optional<std::string> (*)(Ipv4 address);

// Runs the lookup on a pool thread and waits for it unless a stop comes first: the system's
// resolver cannot be interrupted and may wait several seconds for a silent name server. A
// stopped wait gives nothing at once; the lookup finishes on its own and its answer is dropped.
std::optional<std::string> LookUpUnlessStopped(NameLookup lookup, Ipv4 address,
                                               std::stop_token stop);

// Runs work that cannot be interrupted (the system's resolver) on a thread of the shared
// blocking-call pool and waits for it unless a stop comes first: then it gives nothing at once,
// and the work is dropped if it has not begun, or its result when it ends.
template <class T>
std::optional<T> RunUnlessStopped(std::function<T()> work, std::stop_token stop) {
    struct Pending {
        std::mutex mutex;
        std::condition_variable_any done;
        std::optional<T> result;
        bool abandoned = false;
    };
    auto pending = std::make_shared<Pending>();
    const bool queued = BlockingCallPool::Shared().Submit([pending, work] {
        {
            std::lock_guard lock(pending->mutex);
            if (pending->abandoned) return;
        }
        T result = work();
        std::lock_guard lock(pending->mutex);
        pending->result = std::move(result);
        pending->done.notify_all();
    });
    if (!queued) return work();  // no thread to spare: do it here
    std::unique_lock lock(pending->mutex);
    if (!pending->done.wait(lock, stop, [&] { return pending->result.has_value(); })) {
        pending->abandoned = true;
        return std::nullopt;
    }
    return std::move(pending->result);
}

}  // namespace vtx
