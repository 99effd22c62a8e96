#pragma once
// The frame a window manager draws around our windows. Window managers read a window's wishes
// from _MOTIF_WM_HINTS: its "functions" (what the user may do: move, resize, minimise, maximise,
// close) and its "decorations" (what the frame draws: border, title, menu, minimise and maximise
// buttons). For a window that asks for a title bar without buttons Qt writes the functions
// alone; IceWM follows them, openbox reads only the decorations. This writes both.

#include <cstdint>

class QWidget;

namespace vtx {

// The five 32-bit fields of _MOTIF_WM_HINTS (flags, functions, decorations, input mode, status).
struct MotifHints {
    std::uint32_t flags = 0;
    std::uint32_t functions = 0;
    std::uint32_t decorations = 0;
    std::uint32_t inputMode = 0;
    std::uint32_t status = 0;
};

// Move and resize; a border and a title, no menu and no buttons.
MotifHints BareTitleBarHints();

// True for a window whose Qt flags ask for a title bar without any button.
bool AsksForBareTitleBar(const QWidget* window);

// From now on every window of the application that asks for a bare title bar is given
// BareTitleBarHints each time it is shown (on X11; elsewhere nothing happens). Idempotent.
void KeepBareTitleBars();

// The window's _MOTIF_WM_HINTS as the X server holds them (tests); none off X11 or when unset.
bool ReadMotifHints(const QWidget* window, MotifHints& hints);

}  // namespace vtx
