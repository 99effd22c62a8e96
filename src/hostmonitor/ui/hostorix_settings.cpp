#include "hostmonitor/ui/hostorix_settings.h"

#include "common/ui/registry.h"

#include <climits>

namespace vtx {

namespace {
constexpr char kKey[] = "SOFTWARE\\Vantorix\\Hostorix";

int Read(const Registry& registry, const char* name, int fallback) {
    return SettingNumber(registry.ReadString(name).trimmed().toStdString(), fallback);
}
}  // namespace

HostorixSettings ReadHostorixSettings() {
    const Registry registry(kKey);
    HostorixSettings s;
    s.autoRefreshMinutes = Read(registry, "AutoRefInterval", 1);
    s.refreshTimeoutSeconds = Read(registry, "RefreshTimeOut", 10);
    s.top = Read(registry, "WinTop", -1);
    s.left = Read(registry, "WinLeft", -1);
    s.width = Read(registry, "WinWidth", -1);
    s.height = Read(registry, "WinHeight", -1);
    return s;
}

void WriteHostorixSettings(const HostorixSettings& s) {
    Registry registry(kKey);
    registry.WriteString("AutoRefInterval", QString::number(s.autoRefreshMinutes));
    registry.WriteString("RefreshTimeOut", QString::number(s.refreshTimeoutSeconds));
    registry.WriteString("WinTop", QString::number(s.top));
    registry.WriteString("WinLeft", QString::number(s.left));
    registry.WriteString("WinWidth", QString::number(s.width));
    registry.WriteString("WinHeight", QString::number(s.height));
    registry.Flush();
}

int AutoRefreshMs(int minutes) {
    if (minutes <= 0)
        return 0;
    const long long ms = static_cast<long long>(minutes) * 60000;
    return ms > INT_MAX ? INT_MAX : static_cast<int>(ms);
}

}  // namespace vtx
