#pragma once
// The update check both programs make once after start: one HTTP/1.0 request to the update
// server, whose answer (status line, headers and body, at most 999 bytes) names the current
// version and the download and features addresses with the keys "VTXVersion=", "URL=" and
// "NewFeatURL=". The answer is outside data: nothing in it is ever run, and a version or address
// that does not read cleanly means "no update".

#include "common/address.h"

#include <cstdint>
#include <optional>
#include <stop_token>
#include <string>

namespace vtx {

inline constexpr double kVantorixVersion = 2.5035;
inline constexpr double kHostorixVersion = 1.0;
inline constexpr std::size_t kUpdateAnswerLimit = 999;
inline constexpr std::size_t kUpdateAddressLimit = 259;

enum class UpdateClient { Vantorix, Hostorix };

struct UpdateSettings {
    std::string serverName;    // the update server, port 80
    std::string probeAddress;  // a dotted address whose name says the machine is on line
};
// What a user without settings gets: names under ".invalid", which never resolve; the check
// then ends before any lookup, so it makes no traffic at all.
UpdateSettings DefaultUpdateSettings();

struct UpdateOffer {
    double version = 0;
    std::string downloadAddress;  // an http or https address
    std::string featuresAddress;  // the same, or empty
};

// "Vantorix 2.50 Build 35".
std::string VersionText(double version);
// "2.51", "0.9": up to 15 significant digits, no trailing zeros, the decimal separator given.
std::string GeneralNumberText(double version, char decimalSeparator = '.');

// The request, every line ended by a single line feed.
std::string UpdateRequest(UpdateClient client, const std::string& serverName);

// What the answer offers, whatever its version: nothing when the version or the download address
// is missing or malformed. `withFeatures` reads "NewFeatURL=" too (the main program).
std::optional<UpdateOffer> ReadUpdateAnswer(const std::string& answer, bool withFeatures);

// The main program offers a version above its own; the companion announces any version other
// than its own.
bool IsOffered(UpdateClient client, double version);

// An http or https address of printable characters, with a host, within the length limit.
bool IsWebAddress(const std::string& address);

// The whole check on the calling thread (a worker): waits `startDelayMs`, probes, resolves,
// asks and reads. Nothing when any step fails or no newer version is offered. Every network wait
// is bounded and looks at the stop.
std::optional<UpdateOffer> CheckForUpdate(UpdateClient client, const UpdateSettings& settings,
                                          std::uint32_t startDelayMs, std::stop_token stop);

}  // namespace vtx
