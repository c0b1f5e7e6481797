#pragma once

// The picture of one recording from the thumbnail cache, filling its
// rectangle; the `well` tile while loading, and a film or photo symbol when
// there is no picture.

#include <QImage>
#include <QString>
#include <QWidget>

#include <optional>

class QPainter;
class QRectF;

namespace quorvel {

class ThumbnailCache;

class Thumbnail : public QWidget {
    Q_OBJECT
public:
    Thumbnail(const QString& path, double side, QWidget* parent = nullptr, ThumbnailCache* cache = nullptr);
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
    ThumbnailCache* cache() const;
    QString m_path;
    double m_side;
    ThumbnailCache* m_cache;
    QString m_requested;
    std::optional<QImage> m_image;
    bool m_missing = false;
};

} // namespace quorvel
