#include "engine/settings.h"

#include <algorithm>
#include <cstdlib>

namespace vtx {

const std::array<SpeedTemplate, 4>& SpeedTemplates() {
    static const std::array<SpeedTemplate, 4> templates = {{
        {"LAN 100Mbit", {2, 1000, 2, 64, 50, 25, 20, true}},
        {"LAN 10Mbit", {2, 1000, 5, 32, 80, 40, 40, true}},
        {"ADSL", {2, 1000, 20, 32, 100, 50, 50, true}},
        {"ISDN", {2, 2000, 40, 16, 500, 200, 60, true}},
    }};
    return templates;
}

const std::array<NetworkSettingLimit, 7>& NetworkSettingLimits() {
    static const std::array<NetworkSettingLimit, 7> limits = {{
        {&NetworkSettings::pingCount, 1, 5},
        {&NetworkSettings::pingTimeoutMs, 500, 5000},
        {&NetworkSettings::pingPauseMs, 1, 200},
        {&NetworkSettings::blockSize, 16, 128},
        {&NetworkSettings::refreshScanPauseMs, 1, 1000},
        {&NetworkSettings::rangePauseMs, 1, 1000},
        {&NetworkSettings::blockPauseMs, 10, 500},
    }};
    return limits;
}

NetworkSettings ClampNetworkSettings(NetworkSettings s) {
    for (const auto& limit : NetworkSettingLimits()) {
        s.*limit.field = std::clamp(s.*limit.field, limit.min, limit.max);
    }
    return s;
}

NetworkSettings DefaultsForOutOfRange(NetworkSettings s) {
    const NetworkSettings defaults;
    for (const auto& limit : NetworkSettingLimits()) {
        if (s.*limit.field < limit.min || s.*limit.field > limit.max) {
            s.*limit.field = defaults.*limit.field;
        }
    }
    return s;
}

std::optional<NetworkSettings> ApplySpeedTemplate(std::string_view name, NetworkSettings base) {
    for (const auto& t : SpeedTemplates()) {
        if (name == t.name) {
            NetworkSettings result = t.values;
            result.preciseHopCount = base.preciseHopCount;
            return result;
        }
    }
    return std::nullopt;
}

std::optional<long> LeadingNumber(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    long value = 0;
    std::size_t digits = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++digits) {
        if (value < 100000000000L) value = value * 10 + (text[i] - '0');
    }
    if (digits == 0) return std::nullopt;
    return negative ? -value : value;
}

SnmpSettings SnmpSettings::Defaults(std::string_view defaultCommunity) {
    SnmpSettings settings;
    settings.communities.emplace_back(defaultCommunity);
    return settings;
}

int SnmpSettings::TimeoutMs() const {
    const auto n = LeadingNumber(timeoutText);
    return n ? static_cast<int>(*n) : 1000;
}

int SnmpSettings::Retries() const {
    const auto n = LeadingNumber(retriesText);
    return n ? static_cast<int>(*n) : 2;
}

std::string DefaultCommunity() {
    const char* configured = std::getenv("VANTORIX_COMMUNITY");
    return configured && *configured ? configured : "vorpek";
}

}  // namespace vtx
