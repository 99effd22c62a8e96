#pragma once
// Hostorix's pictures: the state icons of the host list and the five frames of the watch
// animation (notification icon, busy picture, add-host header).

#include "hostmonitor/host_watch.h"

#include <QIcon>
#include <QPixmap>

namespace vtx {

inline constexpr int kWatchFrames = 5;
inline constexpr int kWatchFrameMs = 150;

QIcon HostStateIcon(HostState state);
// Frame 0 is the program's icon at rest; 1..4 add the sweep of the watch at four angles.
QPixmap WatchFrame(int frame, int size);

}  // namespace vtx
