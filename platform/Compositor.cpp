#include "platform/Compositor.h"

#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cstdlib>

namespace kelvast::platform {

std::optional<int> x11ScreenNumber(const QByteArray& display)
{
    const qsizetype colon = display.lastIndexOf(':');
    if (colon < 0)
        return std::nullopt;
    const QByteArray rest = display.mid(colon + 1);
    const qsizetype dot = rest.indexOf('.');
    bool ok = false;
    (dot < 0 ? rest : rest.left(dot)).toUInt(&ok);
    if (!ok)
        return std::nullopt;
    if (dot < 0)
        return 0;
    const int screen = int(rest.mid(dot + 1).toUInt(&ok));
    return ok ? std::optional<int>(screen) : std::nullopt;
}

bool displayComposites()
{
    if (!qGuiApp || QGuiApplication::platformName() != QLatin1String("xcb"))
        return true;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return true;
    const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(x11ScreenNumber(qgetenv("DISPLAY")).value_or(0));
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, uint16_t(name.size()), name.constData()), nullptr);
    if (!atom)
        return false;
    xcb_get_selection_owner_reply_t* owner =
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, atom->atom), nullptr);
    const bool owned = owner && owner->owner != XCB_NONE;
    std::free(owner);
    std::free(atom);
    return owned;
}

} // namespace kelvast::platform
