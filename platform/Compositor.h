#pragma once

// Whether the display blends translucent windows with what lies under them.
// Without a compositor, X11 shows the transparent pixels of a window as
// black; a window with a shape of its own (rounded corners, an arrow) then
// cuts that shape with a mask instead.

#include <QByteArray>

#include <optional>

namespace kelvast::platform {

/// Whether translucent top-level windows blend: on X11 while a compositing
/// manager owns the selection "_NET_WM_CM_S<n>" of the program's screen
/// <n>; on Wayland always; on a platform that draws its windows into
/// images itself (offscreen) as well. Asks the X server each time (one
/// round trip); call on the GUI thread of a running application.
bool displayComposites();

/// The screen number of an X display name (":0" 0, ":1.2" 2,
/// "host:10.1" 1); absent for a name that is no display name.
std::optional<int> x11ScreenNumber(const QByteArray& display);

} // namespace kelvast::platform
