#pragma once
// Hostorix's settings in the settings store, under "SOFTWARE\\Vantorix\\Hostorix": six decimal
// texts, read once at start and written once at exit.

#include "hostmonitor/host_file.h"

namespace vtx {

HostorixSettings ReadHostorixSettings();
void WriteHostorixSettings(const HostorixSettings& settings);

// The auto-refresh interval in milliseconds for a number of minutes: 0 (no automatic cycle) for
// 0 or less, and never more than a timer can hold.
int AutoRefreshMs(int minutes);

}  // namespace vtx
