/*
 * Keeps the grids' zoom in memory, loaded from the standard defaults on construction and written
 * back on each set. The same key serves the load, the write and the registration.
 */
#include "Quorvel/WindowState/GridZoomSetting.h"

#include "platform/Defaults.h"
#include "platform/DefaultsKeys.h"

namespace quorvel {

namespace detail_gridzoomsetting {

// The key is the engine's, which knows no registry.
const kelvast::platform::DefaultsKeys::Registration registration({kelvast::GridZoom::defaultsKey()});

} // namespace detail_gridzoomsetting

GridZoomSetting::GridZoomSetting(QObject* parent) : QObject(parent)
{
    m_zoom = kelvast::GridZoom::fromStored(
        kelvast::platform::Defaults::standard().integer(kelvast::GridZoom::defaultsKey()));
}

void GridZoomSetting::setGridZoom(kelvast::GridZoom zoom)
{
    // Written before the comparison, so even an unchanged zoom reaches the settings.
    kelvast::platform::Defaults::standard().setInteger(kelvast::GridZoom::defaultsKey(), zoom.step);
    if (m_zoom == zoom)
        return;
    // The member changes first, so a slot that calls gridZoom() reads the new value.
    m_zoom = zoom;
    emit gridZoomChanged();
}

void GridZoomSetting::connectGridZoomChanges(QObject* context, std::function<void()> changed)
{
    connect(this, &GridZoomSetting::gridZoomChanged, context, std::move(changed));
}

} // namespace quorvel
