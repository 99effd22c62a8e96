#include "common/ui/window_frame.h"

#include <QEvent>
#include <QGuiApplication>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace vtx {

namespace {

// Field bits of the Motif window manager hints.
constexpr std::uint32_t kFlagFunctions = 1u << 0;
constexpr std::uint32_t kFlagDecorations = 1u << 1;
constexpr std::uint32_t kFunctionResize = 1u << 1;
constexpr std::uint32_t kFunctionMove = 1u << 2;
constexpr std::uint32_t kDecorationBorder = 1u << 1;
constexpr std::uint32_t kDecorationTitle = 1u << 3;

xcb_connection_t* X11Connection() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t MotifAtom(xcb_connection_t* connection) {
    static const char kName[] = "_MOTIF_WM_HINTS";
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, sizeof kName - 1, kName), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return atom;
}

void WriteHints(QWidget* window, const MotifHints& hints) {
    xcb_connection_t* connection = X11Connection();
    if (!connection) return;
    const xcb_atom_t atom = MotifAtom(connection);
    if (atom == xcb_atom_t{XCB_ATOM_NONE}) return;
    const std::uint32_t fields[5] = {hints.flags, hints.functions, hints.decorations, hints.inputMode,
                                     hints.status};
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(window->winId()), atom,
                        atom, 32, 5, fields);
    xcb_flush(connection);
}

// Writes the hints at every show of a window that asks for them: before the window is mapped
// (its native window exists by then), and again after Qt rewrote its own for changed flags.
class BareTitleBars : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto* window = static_cast<QWidget*>(watched);
            if (window->isWindow() && AsksForBareTitleBar(window)) WriteHints(window, BareTitleBarHints());
        }
        return false;
    }
};

}  // namespace

MotifHints BareTitleBarHints() {
    MotifHints hints;
    hints.flags = kFlagFunctions | kFlagDecorations;
    hints.functions = kFunctionMove | kFunctionResize;
    hints.decorations = kDecorationBorder | kDecorationTitle;
    return hints;
}

bool AsksForBareTitleBar(const QWidget* window) {
    const Qt::WindowFlags flags = window->windowFlags();
    const Qt::WindowFlags buttons = Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint |
                                    Qt::WindowCloseButtonHint | Qt::WindowContextHelpButtonHint;
    return (flags & Qt::CustomizeWindowHint) && (flags & Qt::WindowTitleHint) && !(flags & buttons) &&
           !(flags & Qt::FramelessWindowHint);
}

void KeepBareTitleBars() {
    static const char kName[] = "vtx-bare-title-bars";
    if (!qApp || !X11Connection() || qApp->findChild<QObject*>(kName, Qt::FindDirectChildrenOnly)) return;
    auto* filter = new BareTitleBars(qApp);
    filter->setObjectName(kName);
    qApp->installEventFilter(filter);
}

bool ReadMotifHints(const QWidget* window, MotifHints& hints) {
    xcb_connection_t* connection = X11Connection();
    if (!connection || !window->internalWinId()) return false;
    const xcb_atom_t atom = MotifAtom(connection);
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection,
        xcb_get_property(connection, 0, static_cast<xcb_window_t>(window->internalWinId()), atom, atom, 0, 5),
        nullptr);
    bool found = false;
    if (reply && reply->format == 32 && xcb_get_property_value_length(reply) == 5 * 4) {
        std::uint32_t fields[5];
        std::memcpy(fields, xcb_get_property_value(reply), sizeof fields);
        hints = {fields[0], fields[1], fields[2], fields[3], fields[4]};
        found = true;
    }
    std::free(reply);
    return found;
}

}  // namespace vtx
