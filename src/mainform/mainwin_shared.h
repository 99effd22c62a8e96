#pragma once
// What the parts of the main window share: its registry keys and the texts it formats.

#include <QString>

#include "common/strings.h"

namespace vtx::mainwin {

inline constexpr char kSettingsKey[] = "SOFTWARE\\Vantorix";
inline constexpr char kToolBarKey[] = "Software\\Vantorix\\ToolBarSave3";

// String `id` with two numbers put in.
inline QString Format(int id, int a, int b) { return QString::asprintf(Str(id), a, b); }

}  // namespace vtx::mainwin
