/*
 * Decodes preview images in background tasks and keeps the results in hashes keyed by reference. A
 * load marks each reference it starts, and finish clears the mark and stores what came back. A
 * failed decode leaves no entry, so a later load can start it again.
 */
#include "Quorvel/PostViews/PostEditorImages.h"

#include "core/RunDetached.h"
#include "publish/PostRenderer.h"

namespace quorvel {

using kelvast::tasks::ExportRef;

PostEditorImages::Decoder PostEditorImages::Decoder::renderer()
{
    return {&kelvast::publish::PostRenderer::picture, &kelvast::publish::PostRenderer::pixelSize};
}

PostEditorImages::PostEditorImages(int maxPixel, QObject* parent)
    : PostEditorImages(maxPixel, Decoder::renderer(), parent)
{}

PostEditorImages::PostEditorImages(int maxPixel, Decoder decoder, QObject* parent)
    : QObject(parent), m_maxPixel(maxPixel), m_decoder(std::move(decoder))
{
    // A decoder given with only one of its two functions gets the other from the renderer.
    const Decoder fallback = Decoder::renderer();
    if (!m_decoder.picture)
        m_decoder.picture = fallback.picture;
    if (!m_decoder.size)
        m_decoder.size = fallback.size;
}

void PostEditorImages::load(const QList<ExportRef>& refs, const Resolve& resolve)
{
    bool started = false;
    for (const ExportRef& ref : refs) {
        if (m_images.contains(ref) || m_loading.contains(ref))
            continue;
        const std::optional<QString> path = resolve ? resolve(ref) : std::nullopt;
        if (!path)
            continue;
        // Marked before the next reference is looked at, so a duplicate in the list starts no
        // second decode.
        m_loading.insert(ref);
        started = true;
        // The task works on its own copies of decoder, path and limit, not on the loader's
        // members.
        kelvast::runDetachedThen(
            this, kelvast::TaskPriority::userInitiated,
            [decoder = m_decoder, path = *path, maxPixel = m_maxPixel]() -> Result {
                Result result;
                result.image = decoder.picture(path, maxPixel);
                if (!result.image.isNull())
                    result.size = decoder.size(path);
                return result;
            },
            [this, ref](const Result& result) { finish(ref, result); });
    }
    if (started)
        emit changed();
}

void PostEditorImages::finish(const ExportRef& ref, const Result& result)
{
    m_loading.remove(ref);
    if (!result.image.isNull()) {
        m_images.insert(ref, result.image);
        const kelvast::PixelSize own{result.image.width(), result.image.height()};
        // A size with a zero or negative side counts as unknown; a 480 by 600 preview is then
        // recorded as 480 by 600.
        const bool known = result.size && result.size->width > 0 && result.size->height > 0;
        m_sizes.insert(ref, known ? *result.size : own);
    }
    emit changed();
}

QImage PostEditorImages::image(const ExportRef& ref) const
{
    return m_images.value(ref);
}

} // namespace quorvel
