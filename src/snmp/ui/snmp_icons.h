#pragma once
// The pictures of the SNMP details window: the icons of its tree lines and status (indices up
// to 74), and the frames of its activity animation.

#include <QIcon>

namespace vtx {

QIcon SnmpIcon(int index);
// Frame 0 at rest, 1..4 while a session reads.
QIcon SnmpActivityFrame(int frame);

}  // namespace vtx
