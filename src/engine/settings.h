#pragma once
// The per-profile settings: network pacing, trapping and SNMP. Saved in the profile file and
// edited in their dialogs; the engine reads them under the engine's settings lock.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/snmp_messages.h"

namespace vtx {

struct NetworkSettings {
    std::uint32_t pingCount = 2;
    std::uint32_t pingTimeoutMs = 1000;
    std::uint32_t pingPauseMs = 10;
    std::uint32_t blockSize = 32;
    std::uint32_t refreshScanPauseMs = 80;
    std::uint32_t rangePauseMs = 80;
    std::uint32_t blockPauseMs = 80;
    bool preciseHopCount = true;

    bool operator==(const NetworkSettings&) const = default;
};

// The range each network setting may take: the dialog's sliders, the fields a cycle can run
// with. Outside it a block size of 0 never ends the discovery, a ping count of 0 sends nothing
// and reports every node gone, a pause of 0 spins.
struct NetworkSettingLimit {
    std::uint32_t NetworkSettings::*field;
    std::uint32_t min;
    std::uint32_t max;
};
const std::array<NetworkSettingLimit, 7>& NetworkSettingLimits();
// Every field brought into its range: below it the minimum, above it the maximum.
NetworkSettings ClampNetworkSettings(NetworkSettings settings);
// Every field outside its range replaced by its default (values read from a file).
NetworkSettings DefaultsForOutOfRange(NetworkSettings settings);

// The speed templates of the network settings dialog. Each sets every field but the
// precise-hop-count switch.
struct SpeedTemplate {
    const char* name;
    NetworkSettings values;
};
const std::array<SpeedTemplate, 4>& SpeedTemplates();
// The template's settings applied over `base` (which keeps its preciseHopCount).
std::optional<NetworkSettings> ApplySpeedTemplate(std::string_view name, NetworkSettings base);

struct TrapSettings {
    bool notifyNewNode = false;
    bool trapNewNode = false;
    bool trapReportWindow = true;
    bool soundAlerts = true;
    bool mailTrapReport = false;
    std::string smtpServer;  // at most 63 characters
    std::int32_t smtpPort = 25;
    std::string mailAddress;  // at most 63 characters
    std::string smtpUser;     // at most 31 characters

    bool operator==(const TrapSettings&) const = default;
};

// SNMP settings: the time-out and retries stay as typed and are read as numbers on use.
struct SnmpSettings {
    static constexpr std::size_t kMaxCommunity = kMaxSnmpCommunity;

    std::string timeoutText = "1000";
    std::string retriesText = "2";
    std::vector<std::string> communities;
    // The version and SNMPv3 security: kept beside the profile, not in it.
    SnmpAccess access;

    // The defaults of a new profile: "1000", "2" and the one default community. The default
    // community is a setting of the installation (see DefaultCommunity), not a constant here.
    static SnmpSettings Defaults(std::string_view defaultCommunity);

    int TimeoutMs() const;  // 1000 when the text is not a number
    int Retries() const;    // 2 when the text is not a number

    bool operator==(const SnmpSettings&) const = default;
};

// The community a new profile starts with and an emptied list falls back to: $VANTORIX_COMMUNITY
// when set, else "vorpek".
std::string DefaultCommunity();

// Reads a leading decimal integer (after blanks, with an optional sign) as the settings'
// readers do; no value when the text does not start with one.
std::optional<long> LeadingNumber(std::string_view text);

}  // namespace vtx
