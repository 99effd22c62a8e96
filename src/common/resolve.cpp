#include "common/resolve.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

#include <netdb.h>
#include <netinet/in.h>

namespace vtx {

std::optional<std::string> ReverseLookup(Ipv4 address) {
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = ToNetworkOrder(address);
    char host[NI_MAXHOST];
    if (::getnameinfo(reinterpret_cast<const sockaddr*>(&sa), sizeof sa, host, sizeof host,
                      nullptr, 0, NI_NAMEREQD) != 0) {
        return std::nullopt;
    }
    return std::string(host);
}

std::optional<std::string> LookUpUnlessStopped(NameLookup lookup, Ipv4 address,
                                               std::stop_token stop) {
    struct Pending {
        std::mutex mutex;
        std::condition_variable_any done;
        bool finished = false;
        std::optional<std::string> name;
    };
    auto pending = std::make_shared<Pending>();
    try {
        std::thread([pending, lookup, address] {
            auto name = lookup(address);
            std::lock_guard lock(pending->mutex);
            pending->name = std::move(name);
            pending->finished = true;
            pending->done.notify_all();
        }).detach();
    } catch (const std::system_error&) {
        return lookup(address);  // no thread to spare: look up here
    }
    std::unique_lock lock(pending->mutex);
    if (!pending->done.wait(lock, stop, [&] { return pending->finished; })) return std::nullopt;
    return std::move(pending->name);
}

}  // namespace vtx
