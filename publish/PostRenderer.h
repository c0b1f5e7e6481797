#pragma once

// Turns one page of a planned Instagram post into the JPEG slides the
// publishing backend receives: the page's images laid into the layout's
// cells on the background colour at Instagram's pixel size, each slide
// encoded under Instagram's size ceiling. Also reads image sizes and makes
// small JPEG previews of images and videos. Every function blocks, may run
// on any thread and keeps nothing between calls; nothing is written to disk.

#include "tasks/PostPage.h"

#include "core/KelvastError.h"
#include "core/PixelSize.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace kelvast::publish {

class PostRenderError : public ErrorBase<PostRenderError> {
public:
    enum class Case {
        /// An export that is no longer where it was, or an empty cell.
        missing,
        /// A file that is no readable picture.
        unreadable,
        /// The canvas, a cut or the JPEG encoder failed.
        encoding,
    };

    static PostRenderError missing(QString name) { return PostRenderError(Case::missing, std::move(name)); }
    static PostRenderError unreadable(QString name) { return PostRenderError(Case::unreadable, std::move(name)); }
    static PostRenderError encoding() { return PostRenderError(Case::encoding, {}); }

    Case kind() const { return m_case; }
    /// The file name of `missing` and `unreadable`; empty for `encoding`.
    const QString& name() const { return m_name; }
    QString message() const override;

    bool operator==(const PostRenderError& other) const { return m_case == other.m_case && m_name == other.m_name; }

private:
    PostRenderError(Case kind, QString name) : m_case(kind), m_name(std::move(name)) {}

    Case m_case;
    QString m_name;
};

namespace PostRenderer {

/// Where an export lies now; absent when it cannot be found.
using Resolve = std::function<std::optional<QString>(const tasks::ExportRef&)>;
/// Encodes one slide at a JPEG quality in percent; absent when it fails.
using JpegEncoder = std::function<std::optional<QByteArray>(const QImage& slide, int quality)>;

/// JPEG quality of the first try for a slide, in percent.
inline constexpr int firstSlideQuality = 92;
/// How far the quality drops per try.
inline constexpr int slideQualityStep = 5;
/// The quality at or below which a slide is kept whatever its size.
inline constexpr int lastSlideQuality = 60;
/// JPEG quality of previews, in percent.
inline constexpr int previewQuality = 80;
/// Least longest side a cell's picture is decoded at.
inline constexpr int smallestDecodingSize = 256;

/// Pixel height of a page of the aspect: 1350, 1080 or 566.
int pageHeight(tasks::PostAspect aspect);

/// The JPEG of every slide of the page, left to right: one for most
/// layouts, the span for a panorama. `encoder` replaces Qt's JPEG writer
/// (for tests); the first error ends the rendering.
QList<QByteArray> slides(const tasks::PostPage& page, tasks::PostAspect aspect, const Resolve& resolve,
                         const JpegEncoder& encoder = {});
/// The first slide of the page; `encoding` when there is none.
QByteArray render(const tasks::PostPage& page, tasks::PostAspect aspect, const Resolve& resolve);

/// The picture's size as shown (a quarter-turn orientation swaps the
/// sides), read without decoding pixels; absent when a side is unknown.
std::optional<PixelSize> pixelSize(const QString& path);

/// The picture as the slides draw it: upright, decoded from the full image
/// (never an embedded thumbnail), its longest side at most `maxPixel`, in
/// sRGB. Null when the file cannot be read. On-screen pages decode with it
/// too, so they show what is posted.
QImage picture(const QString& path, int maxPixel);

/// A JPEG of the picture, upright, its longest side at most `maxPixel`.
QByteArray preview(const QString& path, int maxPixel);

/// The time a video's preview frame is taken at: half the length but at
/// most one second, 0 when the length is unknown.
double videoPreviewTime(std::optional<double> duration);
/// A JPEG of one frame of the video, its longest side at most `maxPixel`;
/// absent on any failure.
std::optional<QByteArray> videoPreview(const QString& path, int maxPixel);

/// Qt's JPEG writer at a quality in percent; absent when it fails.
std::optional<QByteArray> encodeJpeg(const QImage& image, int quality);

} // namespace PostRenderer

} // namespace kelvast::publish
