#pragma once

// The preview picture of an exported file: a light placeholder until the
// preview, rendered on a pool thread at the size it is shown at, lies over
// it, filling the frame. `ExportThumbnail` is the 4:5 framed variant.

#include "tasks/PostPage.h"

#include <QByteArray>
#include <QImage>
#include <QPointer>
#include <QSizeF>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

namespace quorvel {

class PostExportsModel;

/// Where previews of exports come from: the resolution of a reference to
/// its file (GUI thread) and the rendering of a preview (any thread).
struct ExportPreviewSource {
    /// The object the finished renders are handed back on; the post
    /// exports' object, so that no widget is the context of work that
    /// outlives it.
    QPointer<QObject> context;
    std::function<std::optional<QString>(const kelvast::tasks::ExportRef&)> resolve;
    /// A JPEG of the file, its longest side at most `pixel`; absent on any
    /// failure. Empty: the post page renderer's image or video preview.
    std::function<std::optional<QByteArray>(const QString& path, bool isVideo, int pixel)> render;

    /// The watched exports resolve; the renderer renders.
    static ExportPreviewSource of(PostExportsModel* exports);
    /// The renderer's preview of a video (`isVideo`) or a picture; absent
    /// when it fails.
    static std::optional<QByteArray> renderPreview(const QString& path, bool isVideo, int pixel);
};

class ExportImage : public QWidget {
    Q_OBJECT
public:
    ExportImage(PostExportsModel* exports, const kelvast::tasks::ExportRef& ref, int pixel, QWidget* parent = nullptr);
    ExportImage(ExportPreviewSource source, const kelvast::tasks::ExportRef& ref, int pixel, QWidget* parent = nullptr);

    const kelvast::tasks::ExportRef& ref() const { return m_ref; }
    /// Shows another export: the picture goes, and a shown image loads the
    /// new one. A render still running for the earlier one is dropped when
    /// it comes back.
    void setRef(const kelvast::tasks::ExportRef& ref);
    int pixel() const { return m_pixel; }
    /// The loaded picture; null while the placeholder shows.
    const QImage& image() const { return m_image; }
    /// Rounds the frame's corners (0: square corners).
    void setCornerRadius(double radius);
    double cornerRadius() const { return m_radius; }
    /// The painted frame; the widget's own size when not set.
    void setFrameSize(const QSizeF& frame);
    QSizeF frameSize() const;

    /// Starts a load for the current ref (also done when the widget is
    /// shown and when the ref changes while it is visible).
    void load();

signals:
    /// A load for the current ref has come back, with or without picture.
    void loaded();

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    ExportPreviewSource m_source;
    kelvast::tasks::ExportRef m_ref;
    int m_pixel;
    QImage m_image;
    double m_radius = 0;
    std::optional<QSizeF> m_frame;
    /// The ref a load was last started for.
    std::optional<kelvast::tasks::ExportRef> m_started;
};

/// A 4:5 export preview `side` points wide and 1.25 × `side` high, with
/// corners rounded at 4; its preview is rendered at ⌊2.5 × `side`⌋ pixels.
class ExportThumbnail : public ExportImage {
    Q_OBJECT
public:
    ExportThumbnail(PostExportsModel* exports, const kelvast::tasks::ExportRef& ref, double side,
                    QWidget* parent = nullptr);
    ExportThumbnail(ExportPreviewSource source, const kelvast::tasks::ExportRef& ref, double side,
                    QWidget* parent = nullptr);

    static int pixelFor(double side);
    static QSizeF frameFor(double side);
};

} // namespace quorvel
