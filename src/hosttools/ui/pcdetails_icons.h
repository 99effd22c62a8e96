#pragma once
// What the parts of the host-details window share: the icons of its lists.

#include <QIcon>
#include <QString>

namespace vtx::pcdetails {

inline QIcon Icon(const char* name) { return QIcon(QString(":/icons/%1.png").arg(name)); }
inline constexpr const char* kFound = "value-present";
inline constexpr const char* kNotFound = "value-none";

}  // namespace vtx::pcdetails
