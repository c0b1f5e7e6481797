#pragma once

// The picture of one recording, filling its rectangle; the `well` tile while
// loading, and a film or photo symbol when there is no picture. The picture
// comes from the loader the view that builds it hands in (the thumbnail
// cache's, `LibraryViews/ThumbnailSource.h`).

#include <QImage>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QPainter;
class QRectF;

namespace quorvel {

class Thumbnail : public QWidget {
    Q_OBJECT
public:
    /// Asks for the picture of `path` at `side` points and calls `done` with
    /// it (none: the file has no picture) while `context` lives.
    using Loader = std::function<void(const QString& path, double side, QObject* context,
                                      std::function<void(std::optional<QImage>)> done)>;

    /// `loader` empty: the thumbnail stays the `well` tile.
    Thumbnail(const QString& path, double side, Loader loader, QWidget* parent = nullptr);
    void setSource(const QString& path, double side);
    const std::optional<QImage>& image() const { return m_image; }
    bool isMissing() const { return m_missing; }
    /// "film" for videos, "photo" otherwise.
    QString missingSymbol() const;
    /// min(side × 0.18, 34).
    double symbolSize() const;

    /// Paints what a thumbnail shows into `area`: the picture scaled to fill
    /// and cropped, the `well` while it loads, and the film or photo symbol
    /// of `path` when it has none. For painting delegates of long lists.
    static void paint(QPainter& painter, const QRectF& area, const std::optional<QImage>& image, bool missing,
                      const QString& path, double side);

signals:
    void loaded();

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void request();
    QString m_path;
    double m_side;
    Loader m_loader;
    QString m_requested;
    std::optional<QImage> m_image;
    bool m_missing = false;
};

} // namespace quorvel
