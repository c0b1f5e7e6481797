#pragma once

// The owner of the grids' stored zoom: it reads it from the settings once
// and writes each change back before it tells anyone.

#include "Quorvel/WindowState/GridZoomModel.h"

#include <QObject>

namespace quorvel {

class GridZoomSetting : public QObject, public GridZoomModel {
    Q_OBJECT
public:
    /// Reads the stored zoom from the standard settings.
    explicit GridZoomSetting(QObject* parent = nullptr);

    QObject* gridZoomObject() override { return this; }
    kelvast::GridZoom gridZoom() const override { return m_zoom; }
    void setGridZoom(kelvast::GridZoom zoom) override;
    void connectGridZoomChanges(QObject* context, std::function<void()> changed) override;

signals:
    void gridZoomChanged();

private:
    kelvast::GridZoom m_zoom = kelvast::GridZoom::standard();
};

} // namespace quorvel
