#pragma once

// The tray icon: the small logo mark, with a thin progress bar underneath
// while a card or the backup copies. Thirteen progress images (0 … 12
// twelfths) exist per colour; each is drawn once and then taken from the
// cache, so a progress tick costs a look-up. A tray has no template images
// that the system tints: the icon is drawn in the palette's window-text
// colour, and a palette change empties the cache.

#include "Quorvel/AppModel/StatusModel.h"

#include <QColor>
#include <QHash>
#include <QIcon>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QSizeF>
#include <QString>

#include <optional>

namespace quorvel {

class MenuBarIcon {
public:
    /// The drawing's size in logical pixels; the icon holds it at these
    /// square pixel sizes, centred.
    static constexpr QSizeF drawingSize{20, 18};
    static inline const QList<int> pixelSizes = {16, 22, 24, 32};
    /// Opacity of the track under the fill.
    static constexpr double trackOpacity = 0.28;

    explicit MenuBarIcon(QString asset = QStringLiteral("MorvaneMarkSmall"));

    /// The icon of a progress step (0 … 12) in `colour`; no step: the plain
    /// mark. Made on first use and cached.
    QIcon image(std::optional<int> step, const QColor& colour);
    /// How many progress images are cached for the colour.
    int cachedSteps(const QColor& colour) const;
    /// Empties the cache (the palette changed).
    void clear();
    /// How many images were drawn so far.
    int drawn() const { return m_drawn; }

    /// The drawing at `scale` (1: 20 × 18 pixels) on a canvas of `canvas`
    /// pixels (the drawing centred; empty: just the drawing's size).
    /// Without the artwork only the bar is drawn.
    static QImage draw(const QString& asset, std::optional<int> step, const QColor& colour, double scale,
                       QSize canvas = {});
    /// "Quorvel sichert" while a step is present, else "Quorvel".
    static QString toolTip(std::optional<int> step);

private:
    QIcon make(std::optional<int> step, const QColor& colour);

    QString m_asset;
    QHash<QRgb, QIcon> m_base;
    QHash<QRgb, QHash<int, QIcon>> m_steps;
    int m_drawn = 0;
};

/// Follows the model's copy progress for the tray: the step, its icon and
/// its tooltip; `changed` when they change (a progress tick within the same
/// step changes nothing).
class MenuBarIconView : public QObject {
    Q_OBJECT
public:
    /// Draws with `factory`, or with a factory of its own when it is null.
    explicit MenuBarIconView(TrayStatusModel* model, MenuBarIcon* factory = nullptr, QObject* parent = nullptr);

    std::optional<int> step() const { return m_step; }
    QIcon icon() const { return m_icon; }
    QString toolTip() const { return MenuBarIcon::toolTip(m_step); }
    /// The colour the icon is drawn in: the palette's window text.
    static QColor colour();
    /// Reads the progress again.
    void refresh();

signals:
    void changed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void show(std::optional<int> step, bool force);

    StatusPointer m_model;
    MenuBarIcon m_ownFactory;
    MenuBarIcon* m_factory;
    std::optional<int> m_step;
    QIcon m_icon;
    bool m_shown = false;
};

} // namespace quorvel
