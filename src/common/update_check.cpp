#include "common/update_check.h"

#include "common/resolve.h"
#include "common/sleep.h"
#include "common/tcp_connect.h"
#include "common/ticks.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <poll.h>
#include <sys/socket.h>

namespace vtx {

namespace {

constexpr char kVersionKey[] = "VTXVersion=";
constexpr char kAddressKey[] = "URL=";
constexpr char kFeaturesKey[] = "NewFeatURL=";
constexpr std::uint32_t kConnectTimeoutMs = 5000;
constexpr std::uint32_t kAnswerTimeoutMs = 5000;
constexpr std::uint16_t kHttpPort = 80;

bool EndsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() &&
           text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

std::string Lower(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The text after the key up to the first blank or line end; nothing when the key is absent.
std::optional<std::string> ValueAfter(const std::string& answer, const char* key) {
    const std::size_t at = answer.find(key);
    if (at == std::string::npos)
        return std::nullopt;
    const std::size_t begin = at + std::char_traits<char>::length(key);
    const std::size_t end = answer.find_first_of(std::string(" \t\r\n\0", 5), begin);
    return answer.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
}

std::optional<double> VersionAfter(const std::string& answer) {
    const std::size_t at = answer.find(kVersionKey);
    if (at == std::string::npos)
        return std::nullopt;
    std::size_t begin = at + sizeof kVersionKey - 1;
    while (begin < answer.size() && (answer[begin] == ' ' || answer[begin] == '\t'))
        ++begin;
    double version = 0;
    const char* first = answer.data() + begin;
    const auto [end, error] = std::from_chars(first, answer.data() + answer.size(), version);
    if (error != std::errc() || end == first || !std::isfinite(version) || version < 0)
        return std::nullopt;
    return version;
}

bool SendAll(const Socket& socket, const std::string& text, std::stop_token stop) {
    std::size_t sent = 0;
    const std::uint32_t started = TickCountMs();
    while (sent < text.size()) {
        if (stop.stop_requested() || TickCountMs() - started > kAnswerTimeoutMs)
            return false;
        const long n = ::send(socket.fd(), text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
        if (n > 0) {
            sent += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR)
            return false;
        pollfd fd{socket.fd(), POLLOUT, 0};
        ::poll(&fd, 1, 100);
    }
    return true;
}

// Reads until the limit, the end of the answer or the time-out; what came, or nothing when
// nothing did.
std::optional<std::string> ReceiveAnswer(const Socket& socket, std::stop_token stop) {
    std::string answer;
    std::array<char, kUpdateAnswerLimit> buffer{};
    const std::uint32_t started = TickCountMs();
    while (answer.size() < kUpdateAnswerLimit && !stop.stop_requested()) {
        const std::uint32_t spent = TickCountMs() - started;
        if (spent >= kAnswerTimeoutMs)
            break;
        pollfd fd{socket.fd(), POLLIN, 0};
        if (::poll(&fd, 1,
                   static_cast<int>(std::min<std::uint32_t>(100, kAnswerTimeoutMs - spent))) <= 0)
            continue;
        const long n = ::recv(socket.fd(), buffer.data(), kUpdateAnswerLimit - answer.size(), 0);
        if (n == 0)
            break;
        if (n < 0) {
            if (errno == EAGAIN || errno == EINTR)
                continue;
            break;
        }
        answer.append(buffer.data(), static_cast<std::size_t>(n));
    }
    if (answer.empty())
        return std::nullopt;
    return answer;
}

}  // namespace

UpdateSettings DefaultUpdateSettings() {
    return {"update.vantorix.invalid", "192.0.2.1"};
}

std::string VersionText(double version) {
    const long long n = std::llround(version * 10000);
    const long long build = n % 100;
    const double shown = static_cast<double>(n - build) / 10000;
    std::array<char, 64> number{};
    const auto result = std::to_chars(number.data(), number.data() + number.size(), shown,
                                      std::chars_format::fixed, 2);
    std::array<char, 32> buildText{};
    std::snprintf(buildText.data(), buildText.size(), "%2lld", build);
    return "Vantorix " + std::string(number.data(), result.ptr) + " Build " + buildText.data();
}

std::string GeneralNumberText(double version, char decimalSeparator) {
    std::array<char, 64> number{};
    const auto result = std::to_chars(number.data(), number.data() + number.size(), version,
                                      std::chars_format::general, 15);
    std::string text(number.data(), result.ptr);
    std::replace(text.begin(), text.end(), '.', decimalSeparator);
    return text;
}

std::string UpdateRequest(UpdateClient client, const std::string& serverName) {
    const bool main = client == UpdateClient::Vantorix;
    return std::string("GET /vtxcgis/") + (main ? "checkupdate.cgi" : "checkupdate2.cgi") +
           "?language=IT HTTP/1.0\n"
           "Connection: Keep-Alive\n"
           "User-Agent: Vantorix (compatible; " +
           (main ? "VtX" : "HtX") +
           "; Windows)\n"
           "Host: " +
           serverName +
           ":80\n"
           "\n";
}

bool IsWebAddress(const std::string& address) {
    if (address.empty() || address.size() > kUpdateAddressLimit)
        return false;
    for (const char c : address) {
        if (static_cast<unsigned char>(c) <= 0x20 || static_cast<unsigned char>(c) >= 0x7F)
            return false;
    }
    const std::string lower = Lower(address);
    for (const std::string scheme : {"http://", "https://"}) {
        if (lower.rfind(scheme, 0) == 0) {
            const std::size_t hostEnd = lower.find_first_of("/?#", scheme.size());
            return (hostEnd == std::string::npos ? lower.size() : hostEnd) > scheme.size();
        }
    }
    return false;
}

std::optional<UpdateOffer> ReadUpdateAnswer(const std::string& answer, bool withFeatures) {
    const std::string seen = answer.substr(0, kUpdateAnswerLimit);
    const std::optional<double> version = VersionAfter(seen);
    if (!version)
        return std::nullopt;
    // The first "URL=", even when it ends "NewFeatURL=".
    const std::optional<std::string> download = ValueAfter(seen, kAddressKey);
    if (!download || !IsWebAddress(*download))
        return std::nullopt;
    UpdateOffer offer{*version, *download, {}};
    if (withFeatures) {
        const std::optional<std::string> features = ValueAfter(seen, kFeaturesKey);
        if (features && IsWebAddress(*features))
            offer.featuresAddress = *features;
    }
    return offer;
}

bool IsOffered(UpdateClient client, double version) {
    return client == UpdateClient::Vantorix ? version > kVantorixVersion
                                            : version != kHostorixVersion;
}

std::optional<UpdateOffer> CheckForUpdate(UpdateClient client, const UpdateSettings& settings,
                                          std::uint32_t startDelayMs, std::stop_token stop) {
    if (!SleepFor(std::chrono::milliseconds(startDelayMs), stop))
        return std::nullopt;
    if (settings.serverName.empty() || EndsWith(Lower(settings.serverName), ".invalid"))
        return std::nullopt;
    const std::optional<Ipv4> probe = ParseDotted(settings.probeAddress);
    if (!probe || !LookUpUnlessStopped(ReverseLookup, *probe, stop))
        return std::nullopt;
    const auto server = RunUnlessStopped<std::optional<Ipv4>>(
        [name = settings.serverName] { return ForwardLookup(name); }, stop);
    if (!server || !*server)
        return std::nullopt;
    TcpConnection connection = OpenTcpConnection(**server, kHttpPort, kConnectTimeoutMs, stop);
    if (connection.outcome != ConnectOutcome::Connected)
        return std::nullopt;
    if (!SendAll(connection.socket, UpdateRequest(client, settings.serverName), stop))
        return std::nullopt;
    const std::optional<std::string> answer = ReceiveAnswer(connection.socket, stop);
    if (!answer)
        return std::nullopt;
    const std::optional<UpdateOffer> offer =
        ReadUpdateAnswer(*answer, client == UpdateClient::Vantorix);
    if (!offer || !IsOffered(client, offer->version))
        return std::nullopt;
    return offer;
}

}  // namespace vtx
