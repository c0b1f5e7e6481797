#pragma once

// The loader of the preview images that post pages show. Each reference is
// decoded once (upright, from the full image, longest side at most
// `maxPixel`, as the posted slides decode it) on the shared thread pool;
// results are stored as they finish and stay for the loader's life. A
// reference that cannot be resolved or decoded stays unloaded and is tried
// again by the next `load`. GUI thread only.

#include "tasks/PostPage.h"

#include "core/PixelSize.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

namespace quorvel {

class PostEditorImages : public QObject {
    Q_OBJECT
public:
    using Resolve = std::function<std::optional<QString>(const kelvast::tasks::ExportRef&)>;
    /// How a file becomes a preview (any thread).
    struct Decoder {
        /// The picture, longest side at most the pixels given; null on failure.
        std::function<QImage(const QString& path, int maxPixel)> picture;
        /// The full image's pixel size, read without decoding; absent when unknown.
        std::function<std::optional<kelvast::PixelSize>(const QString& path)> size;
        /// The post page renderer's decode and size reader.
        static Decoder renderer();
    };

    explicit PostEditorImages(int maxPixel, QObject* parent = nullptr);
    PostEditorImages(int maxPixel, Decoder decoder, QObject* parent = nullptr);

    int maxPixel() const { return m_maxPixel; }
    const QHash<kelvast::tasks::ExportRef, QImage>& images() const { return m_images; }
    /// The full image's pixel size of each loaded file (the preview's own
    /// when the file's size cannot be read).
    const QHash<kelvast::tasks::ExportRef, kelvast::PixelSize>& sizes() const { return m_sizes; }
    const QSet<kelvast::tasks::ExportRef>& loading() const { return m_loading; }

    /// Starts a decode for every reference, in order, that is neither loaded
    /// nor loading and that `resolve` turns into a file. Returns at once.
    void load(const QList<kelvast::tasks::ExportRef>& refs, const Resolve& resolve);
    /// The loaded preview; null while not loaded.
    QImage image(const kelvast::tasks::ExportRef& ref) const;

signals:
    /// `images`, `sizes` or `loading` changed.
    void changed();

private:
    struct Result {
        QImage image;
        std::optional<kelvast::PixelSize> size;
    };
    void finish(const kelvast::tasks::ExportRef& ref, const Result& result);

    int m_maxPixel;
    Decoder m_decoder;
    QHash<kelvast::tasks::ExportRef, QImage> m_images;
    QHash<kelvast::tasks::ExportRef, kelvast::PixelSize> m_sizes;
    QSet<kelvast::tasks::ExportRef> m_loading;
};

} // namespace quorvel
