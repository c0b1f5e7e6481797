#include "publish/PostRenderer.h"

#include "publish/InstagramRules.h"

#include "files/PhotoDecoder.h"
#include "files/PixelSizeReader.h"
#include "files/VideoFrameSampler.h"

#include <QBuffer>
#include <QColor>
#include <QColorSpace>
#include <QFileInfo>
#include <QImageWriter>
#include <QPainter>
#include <QRect>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace kelvast::publish {

namespace detail_postrenderer {

/// A decoded picture in sRGB: pictures with an ICC profile are converted,
/// pictures without one are taken as sRGB already.
QImage inSrgb(QImage image)
{
    if (image.isNull())
        return image;
    const QColorSpace srgb(QColorSpace::SRgb);
    if (!image.colorSpace().isValid() || image.colorSpace() == srgb)
        return image;
    switch (image.format()) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
    case QImage::Format_RGBX8888:
    case QImage::Format_RGBA8888:
    case QImage::Format_RGBA8888_Premultiplied:
    case QImage::Format_RGBX64:
    case QImage::Format_RGBA64:
    case QImage::Format_RGBA64_Premultiplied:
        break;
    default:
        image.convertTo(image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
        break;
    }
    image.convertToColorSpace(srgb);
    return image;
}

struct Placed {
    QImage image;
    QRectF target;
};

/// The picture of one slot and its drawing rectangle. The rectangle is the
/// one of the picture decoded at `decodingSize`, read off the file's header;
/// the picture itself is decoded no larger than the rectangle shows it, so a
/// fill slot's camera picture is resampled once, not first to the decoding
/// size and then again to the slot. When the header gives no size, or one
/// of another shape than the decoded picture, the picture decides.
Placed placedPicture(const QString& path, int decodingSize, tasks::PostLayoutKind layout, const QRectF& cell,
                     const tasks::PostFocus& focus)
{
    const std::optional<PixelSize> shown = PixelSizeReader::read(path);
    if (!shown || shown->width <= 0 || shown->height <= 0 || shown->width > INT_MAX || shown->height > INT_MAX) {
        QImage image = PostRenderer::picture(path, decodingSize);
        const QRectF target = tasks::imageRect(layout, QSizeF(image.size()), cell, focus);
        return {std::move(image), target};
    }
    const QSize thumbnail = PhotoDecoder::fittedSize(QSize(int(shown->width), int(shown->height)), decodingSize);
    const QRectF target = tasks::imageRect(layout, QSizeF(thumbnail), cell, focus);
    const double drawn = std::ceil(std::max(target.width(), target.height()) - 1e-6);
    const int longest = std::max(thumbnail.width(), thumbnail.height());
    QImage image = PostRenderer::picture(path, int(std::clamp(drawn, 1.0, double(longest))));
    if (image.isNull())
        return {};
    // One pixel of rounding on either side is the same shape.
    const qint64 cross = qint64(image.width()) * thumbnail.height() - qint64(image.height()) * thumbnail.width();
    const qint64 slack = std::max({image.width(), image.height(), thumbnail.width(), thumbnail.height()});
    if (std::abs(cross) > slack)
        return {image, tasks::imageRect(layout, QSizeF(image.size()), cell, focus)};
    return {std::move(image), target};
}

/// Draws `image` into `target` inside `cell`. A picture that is larger than
/// its rectangle is first scaled down with Qt's smooth (area-averaging)
/// scaling to the rectangle's whole-pixel size, so the bilinear drawing
/// below never skips source pixels.
void drawInto(QPainter& painter, const QImage& image, const QRectF& cell, const QRectF& target)
{
    const QSize whole(std::max(1, int(std::lround(target.width()))), std::max(1, int(std::lround(target.height()))));
    const bool shrinks = whole.width() < image.width() && whole.height() < image.height();
    painter.setClipRect(cell);
    painter.drawImage(target, shrinks ? image.scaled(whole, Qt::IgnoreAspectRatio, Qt::SmoothTransformation) : image);
    painter.setClipping(false);
}

QByteArray encodedWithinCeiling(const QImage& slide, const PostRenderer::JpegEncoder& encoder)
{
    using namespace PostRenderer;
    for (int quality = firstSlideQuality;; quality -= slideQualityStep) {
        const std::optional<QByteArray> data = encoder ? encoder(slide, quality) : encodeJpeg(slide, quality);
        if (!data)
            throw PostRenderError::encoding();
        if (data->size() <= InstagramRules::maxBytes || quality <= lastSlideQuality)
            return *data;
    }
}

} // namespace detail_postrenderer

QString PostRenderError::message() const
{
    switch (m_case) {
    case Case::missing:
        return QStringLiteral("„%1“ ist nicht mehr da. Liegt der Export-Ordner noch am selben Ort?").arg(m_name);
    case Case::unreadable:
        return QStringLiteral("„%1“ lässt sich nicht als Bild lesen.").arg(m_name);
    case Case::encoding:
        break;
    }
    return QStringLiteral("Die Seite ließ sich nicht als JPEG speichern.");
}

namespace PostRenderer {

int pageHeight(tasks::PostAspect aspect)
{
    return int(tasks::pixelSize(aspect).height);
}

QList<QByteArray> slides(const tasks::PostPage& page, tasks::PostAspect aspect, const Resolve& resolve,
                         const JpegEncoder& encoder)
{
    using namespace detail_postrenderer;
    const int slideWidth = int(InstagramRules::width);
    const int height = pageHeight(aspect);
    const qint64 span = page.layout == tasks::PostLayoutKind::panorama ? page.span() : 1;
    const QList<QRectF> cells = tasks::cells(page.layout, QSizeF(slideWidth, height), page.margin(), span);
    if (page.items.size() < cells.size())
        throw PostRenderError::missing(QString::number(page.items.size() + 1) + QStringLiteral(". Bild"));

    // Untagged RGB without alpha; the canvas's colours are sRGB.
    QImage canvas(int(span) * slideWidth, height, QImage::Format_RGB32);
    if (canvas.isNull())
        throw PostRenderError::encoding();
    const auto rgb = tasks::rgb255(page.background);
    canvas.fill(QColor(rgb[0], rgb[1], rgb[2]));
    {
        QPainter painter(&canvas);
        if (!painter.isActive())
            throw PostRenderError::encoding();
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        for (qsizetype i = 0; i < cells.size(); ++i) {
            const QRectF& cell = cells.at(i);
            const tasks::PostItem& item = page.items.at(i);
            const QString name = item.ref.path.name();
            const std::optional<QString> path = resolve ? resolve(item.ref) : std::nullopt;
            if (!path || !QFileInfo::exists(*path))
                throw PostRenderError::missing(name);
            const int decodingSize = std::max(
                smallestDecodingSize, int(std::min(std::floor(2 * std::max(cell.width(), cell.height())), 1e9)));
            const Placed placed = placedPicture(*path, decodingSize, page.layout, cell, item.focus);
            if (placed.image.isNull())
                throw PostRenderError::unreadable(name);
            drawInto(painter, placed.image, cell, placed.target);
        }
    }

    QList<QByteArray> result;
    for (qint64 k = 0; k < span; ++k) {
        // A page of one slide is its canvas; only a panorama is cut.
        const QImage slide = span == 1 ? canvas : canvas.copy(QRect(int(k) * slideWidth, 0, slideWidth, height));
        if (slide.isNull())
            throw PostRenderError::encoding();
        result.append(encodedWithinCeiling(slide, encoder));
    }
    return result;
}

QByteArray render(const tasks::PostPage& page, tasks::PostAspect aspect, const Resolve& resolve)
{
    const QList<QByteArray> all = slides(page, aspect, resolve);
    if (all.isEmpty())
        throw PostRenderError::encoding();
    return all.first();
}

QImage picture(const QString& path, int maxPixel)
{
    return detail_postrenderer::inSrgb(PhotoDecoder::fromFullImage(path, maxPixel));
}

std::optional<PixelSize> pixelSize(const QString& path)
{
    return PixelSizeReader::read(path);
}

QByteArray preview(const QString& path, int maxPixel)
{
    const QImage image = picture(path, maxPixel);
    if (image.isNull())
        throw PostRenderError::unreadable(QFileInfo(path).fileName());
    const std::optional<QByteArray> data = encodeJpeg(image, previewQuality);
    if (!data)
        throw PostRenderError::encoding();
    return *data;
}

double videoPreviewTime(std::optional<double> duration)
{
    if (!duration || !std::isfinite(*duration) || *duration <= 0)
        return 0;
    return std::min(*duration / 2, 1.0);
}

std::optional<QByteArray> videoPreview(const QString& path, int maxPixel)
{
    const double time = videoPreviewTime(VideoFrameSampler::duration(path));
    const QList<VideoFrameSampler::Frame> frames = VideoFrameSampler::frames(path, {time}, maxPixel);
    if (frames.isEmpty() || frames.first().image.isNull())
        return std::nullopt;
    return encodeJpeg(frames.first().image, previewQuality);
}

std::optional<QByteArray> encodeJpeg(const QImage& image, int quality)
{
    if (image.isNull())
        return std::nullopt;
    QByteArray data;
    QBuffer buffer(&data);
    if (!buffer.open(QIODevice::WriteOnly))
        return std::nullopt;
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(quality);
    if (!writer.write(image))
        return std::nullopt;
    buffer.close();
    return data;
}

} // namespace PostRenderer

} // namespace kelvast::publish
