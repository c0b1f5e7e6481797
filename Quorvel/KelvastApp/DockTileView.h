#pragma once

// The application's icon with the copy progress drawn over it: a capsule
// near the bottom edge, the track in paper, the fill in the progress colour
// (at least a circle), a faint ink border. The launcher's own progress bar
// goes through the launcher entry (`DockPresenter`); this drawing becomes
// the main window's icon while a copy runs, which X11 task bars show
// (Wayland compositors ignore window icons), and the plain icon returns
// when the copy ends.

#include <QIcon>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QRectF>

class QPainter;
class QWidget;

namespace quorvel {

class DockPresenter;
class DockProgressModel;

class DockTileView : public QObject {
    Q_OBJECT
public:
    /// The tile's size in logical pixels, which the capsule's measures
    /// belong to; other sizes scale them.
    static constexpr int tileSize = 128;

    DockTileView(DockProgressModel* model, QIcon icon, QObject* parent = nullptr);

    /// The icon with the capsule of the model's fraction.
    QImage image(int size = tileSize) const;

    /// Draws the icon and the capsule of `fraction` into `tile`.
    static void paint(QPainter& painter, const QRectF& tile, const QIcon& icon, double fraction);
    /// The capsule's rectangle in a tile, and the fill's for a fraction.
    static QRectF capsule(const QRectF& tile);
    static QRectF fill(const QRectF& tile, double fraction);
    /// The icon the launcher shows: the theme's "quorvel", else the logo mark.
    static QIcon applicationIcon();

signals:
    /// The fraction moved: the image is drawn anew.
    void changed();

private:
    QPointer<DockProgressModel> m_model;
    QIcon m_icon;
};

/// Puts the drawing on a window while the presenter shows a capsule and
/// gives the window its plain icon back afterwards.
class DockTile : public QObject {
    Q_OBJECT
public:
    DockTile(DockPresenter* presenter, QWidget* window, QObject* parent = nullptr);
    /// The drawing while a copy runs; null otherwise.
    DockTileView* view() const { return m_view; }

private:
    void showsProgress(bool shows);
    void draw();

    QPointer<DockPresenter> m_presenter;
    QPointer<QWidget> m_window;
    QIcon m_plain;
    DockTileView* m_view = nullptr;
};

} // namespace quorvel
