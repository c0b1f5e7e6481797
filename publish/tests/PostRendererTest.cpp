#include "PostFixtures.h"

#include "publish/InstagramRules.h"
#include "publish/PostRenderer.h"

#include "files/VideoFrameSampler.h"

#include <QBuffer>
#include <QColor>
#include <QColorSpace>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QTemporaryDir>

#include <exiv2/exiv2.hpp>

#include <gtest/gtest.h>

#include "testsupport/TestPaths.h"
#include <cmath>
#include <cstdlib>

namespace kelvast::publish {

namespace detail_postrenderertest {

using tasks::PostAspect;
using tasks::PostBackground;
using tasks::PostFocus;
using tasks::PostItem;
using tasks::PostLayoutKind;
using tasks::PostPage;

/// Exports written into a temporary folder, found by their file name.
class RendererExports {
public:
    // An EXPECT is used because a constructor can't hold gtest's ASSERT macros, which return from
    // the function. A folder that can't be created is reported here, and the test still runs on.
    RendererExports() { EXPECT_TRUE(m_dir.isValid()); }

    // Only joins folder and name, without looking at the disk. Tests rely on that to get paths of
    // files that were deleted or never written.
    QString pathOf(const QString& name) const { return m_dir.filePath(name); }

    /// Writes the picture as a JPEG at quality 100 and sets the orientation
    /// mark (0: none) and an embedded EXIF thumbnail (null: none).
    QString addJpeg(const QString& name, const QImage& image, int orientation = 0, const QImage& exifThumbnail = {})
    {
        const QString path = pathOf(name);
        // The format is given explicitly, so the suffix of the name doesn't decide how the file is
        // written.
        QImageWriter writer(path, "jpeg");
        // Full quality keeps the loss in the source file small, which lets most slide checks work
        // with tolerances of 3 or 4 per channel.
        writer.setQuality(100);
        EXPECT_TRUE(writer.write(image)) << writer.errorString().toStdString();
        // Without a mark or a thumbnail the file stays exactly as Qt wrote it. Orientation 0
        // therefore means that no tag is added, not that a tag with the value 0 is stored.
        if (orientation != 0 || !exifThumbnail.isNull()) {
            auto file = Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString());
            file->readMetadata();
            // This is a copy of the file's EXIF data. Changes to it reach the file only through
            // setExifData and writeMetadata below, in that order.
            Exiv2::ExifData exif = file->exifData();
            if (orientation != 0)
                exif["Exif.Image.Orientation"] = uint16_t(orientation);
            if (!exifThumbnail.isNull()) {
                // The thumbnail is encoded in memory first, because Exiv2 takes it as finished
                // JPEG bytes with a length. It is a picture of its own and may differ from the
                // main image, which the thumbnail test uses.
                QByteArray thumb;
                QBuffer buffer(&thumb);
                buffer.open(QIODevice::WriteOnly);
                exifThumbnail.save(&buffer, "JPEG", 90);
                Exiv2::ExifThumb(exif).setJpegThumbnail(reinterpret_cast<const Exiv2::byte*>(thumb.constData()),
                                                        size_t(thumb.size()));
            }
            file->setExifData(exif);
            file->writeMetadata();
        }
        return path;
    }

    // Writes the bytes as they are, whatever the suffix says, so a ".jpg" can hold plain text. The
    // file is closed when the function returns, so the content is on disk before the renderer
    // opens it.
    QString addBytes(const QString& name, const QByteArray& bytes)
    {
        QFile file(pathOf(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    }

    /// Finds an export in the folder by its file name; never answers for
    /// names listed in `unknown`.
    PostRenderer::Resolve resolve() const
    {
        // The lambda holds a pointer to this object, so the object must outlive it. `unknown` is
        // read on each call, not when resolve() runs.
        return [this](const tasks::ExportRef& ref) -> std::optional<QString> {
            if (unknown.contains(ref.path.name()))
                return std::nullopt;
            // A path is returned even if no file is there. That separates two ways of being
            // missing: the resolver doesn't know the export, or it knows the path but the file is
            // gone.
            return pathOf(ref.path.name());
        };
    }

    // File names for which the resolver answers with no path. Set it before rendering; names not
    // listed resolve even if they were never written.
    QStringList unknown;

private:
    // The folder and its files are deleted with this object, so paths handed out are of use only
    // during its lifetime.
    QTemporaryDir m_dir;
};

QImage solid(int width, int height, const QColor& colour)
{
    // A new QImage has undefined content, so the fill is needed. The format has no alpha channel,
    // so a page background can't shine through the picture.
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

/// Vertical bands of the colours, left to right, of equal width.
QImage bands(int width, int height, const QList<QColor>& colours)
{
    QImage image(width, height, QImage::Format_RGB32);
    QPainter painter(&image);
    // The division rounds down and the last band takes the rest: 100 pixels in three colours give
    // bands of 33, 33 and 34. At least one colour is required, as an empty list would divide by
    // zero.
    const int band = width / int(colours.size());
    for (int i = 0; i < colours.size(); ++i)
        painter.fillRect(i * band, 0, i + 1 == colours.size() ? width - i * band : band, height, colours.at(i));
    return image;
}

// Focus points are matched to the names by position. Names beyond the end of `focus` get a default
// PostFocus, so a test lists only the points it cares about.
PostPage pageWith(PostLayoutKind layout, const QStringList& names, PostBackground background = PostBackground::white,
                  double margin = 0, qint64 span = 2, const QList<PostFocus>& focus = {})
{
    QList<PostItem> items;
    for (int i = 0; i < names.size(); ++i)
        items.append(PostItem{test::posts::exportNamed(names.at(i)), i < focus.size() ? focus.at(i) : PostFocus()});
    return PostPage(items, layout, background, margin, span);
}

/// Renders the page and keeps each slide's picture as it went to the
/// encoder, so pixels can be checked without JPEG loss.
QList<QImage> slidePictures(const PostPage& page, PostAspect aspect, const PostRenderer::Resolve& resolve)
{
    QList<QImage> pictures;
    // The four bytes returned are far below the size limit, so the first attempt is accepted and
    // each slide is recorded once. A result that was too large would bring the same slide back at
    // a lower quality and add it to the list again.
    PostRenderer::slides(page, aspect, resolve, [&pictures](const QImage& slide, int) -> std::optional<QByteArray> {
        pictures.append(slide);
        return QByteArray("jpeg");
    });
    return pictures;
}

QImage decodeJpeg(const QByteArray& data)
{
    // Data that can't be decoded gives a null image with an empty size, so the size checks of the
    // callers fail on it too.
    return QImage::fromData(data, "JPEG");
}

::testing::AssertionResult colourNear(const QImage& image, int x, int y, const QColor& expected, int tolerance = 0)
{
    // Each channel is compared on its own and all three must be within the tolerance; the default
    // of 0 asks for the exact colour. The result carries position and both colours, since many
    // calls sit in loops where the line alone says little.
    const QColor actual = image.pixelColor(x, y);
    if (std::abs(actual.red() - expected.red()) <= tolerance && std::abs(actual.green() - expected.green()) <= tolerance
        && std::abs(actual.blue() - expected.blue()) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "at " << x << "," << y << ": " << actual.red() << "," << actual.green()
                                         << "," << actual.blue() << " instead of " << expected.red() << ","
                                         << expected.green() << "," << expected.blue();
}

// Any two of these four differ by at least 160 in some channel, the closest being green and blue.
// The largest tolerance used here is 12, so one can't pass for another.
const QColor rendererRed(220, 30, 30);
const QColor rendererGreen(30, 200, 60);
const QColor rendererBlue(30, 60, 220);
const QColor rendererYellow(230, 210, 20);

} // namespace detail_postrenderertest

using namespace detail_postrenderertest;

TEST(PostRendererGeometry, PagesHaveInstagramsPixelSizes)
{
    RendererExports exports;
    exports.addJpeg(QStringLiteral("a.jpg"), bands(600, 400, {rendererRed, rendererBlue}));
    struct Row {
        PostLayoutKind layout;
        PostAspect aspect;
        qint64 span;
        int slides;
        QSize size;
    };
    // The fill rows carry a span of 2 and still expect one slide: the span counts only for a
    // panorama, where 3 gives three slides of full page size.
    const QList<Row> rows{
        {PostLayoutKind::fill, PostAspect::square, 2, 1, {1080, 1080}},
        {PostLayoutKind::fill, PostAspect::portrait, 2, 1, {1080, 1350}},
        {PostLayoutKind::fill, PostAspect::landscape, 2, 1, {1080, 566}},
        {PostLayoutKind::panorama, PostAspect::portrait, 3, 3, {1080, 1350}},
        {PostLayoutKind::panorama, PostAspect::square, 2, 2, {1080, 1080}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(tasks::toString(row.layout).toStdString() + " " + tasks::toString(row.aspect).toStdString());
        const QList<QByteArray> slides =
            PostRenderer::slides(pageWith(row.layout, {QStringLiteral("a.jpg")}, PostBackground::white, 0, row.span),
                                 row.aspect, exports.resolve());
        // Has to stop the test on a mismatch, because slides.first() below needs a non-empty list.
        ASSERT_EQ(slides.size(), row.slides);
        for (const QByteArray& slide : slides) {
            // FF D8 is the marker every JPEG stream starts with. No encoder is passed here, so
            // this checks the output of the renderer's own one.
            EXPECT_TRUE(slide.startsWith("\xFF\xD8"));
            EXPECT_EQ(decodeJpeg(slide).size(), row.size);
        }
        // render() has to return the same bytes as the first slide, also for a panorama. The
        // comparison holds only while encoding the same page twice gives identical data.
        EXPECT_EQ(
            PostRenderer::render(pageWith(row.layout, {QStringLiteral("a.jpg")}, PostBackground::white, 0, row.span),
                                 row.aspect, exports.resolve()),
            slides.first());
    }
}

TEST(PostRendererGeometry, APanoramaIsDrawnOnceAndCutIntoThirds)
{
    RendererExports exports;
    // A gradient across the whole canvas: red rises from left to right,
    // green from top to bottom.
    QImage gradient(3240, 1350, QImage::Format_RGB32);
    for (int y = 0; y < gradient.height(); ++y)
        for (int x = 0; x < gradient.width(); ++x)
            gradient.setPixel(x, y, qRgb(x * 255 / 3239, y * 255 / 1349, 90));
    exports.addJpeg(QStringLiteral("weit.jpg"), gradient);

    // The picture has the size of the whole canvas, 3 × 1080 by 1350, so it is drawn without
    // scaling or cropping and a slide pixel maps straight to a picture pixel.
    const PostPage page = pageWith(PostLayoutKind::panorama, {QStringLiteral("weit.jpg")}, PostBackground::black, 0, 3);
    const QList<QImage> pictures = slidePictures(page, PostAspect::portrait, exports.resolve());
    ASSERT_EQ(pictures.size(), 3);
    // Slide k starts at canvas column k × 1080, so column 10 of the second slide is column 1090 of
    // the gradient. Red rises by about 85 from one slide to the next, so a swapped or repeated
    // third is far outside the tolerance of 3.
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(pictures.at(k).size(), QSize(1080, 1350));
        for (const QPoint at : {QPoint(10, 10), QPoint(540, 675), QPoint(1070, 1300)})
            EXPECT_TRUE(colourNear(pictures.at(k), at.x(), at.y(), gradient.pixelColor(k * 1080 + at.x(), at.y()), 3));
    }
    // The real slides decode to the same thirds.
    const QList<QByteArray> slides = PostRenderer::slides(page, PostAspect::portrait, exports.resolve());
    ASSERT_EQ(slides.size(), 3);
    // The picture has now been through JPEG twice, as the source file and as the slide, hence 6
    // instead of 3. Column 80 of the second slide is canvas column 1160, and column 1000 of the
    // third is 3160.
    EXPECT_TRUE(colourNear(decodeJpeg(slides.at(0)), 1000, 675, gradient.pixelColor(1000, 675), 6));
    EXPECT_TRUE(colourNear(decodeJpeg(slides.at(1)), 80, 675, gradient.pixelColor(1160, 675), 6));
    EXPECT_TRUE(colourNear(decodeJpeg(slides.at(2)), 1000, 675, gradient.pixelColor(3160, 675), 6));
}

TEST(PostRendererPlacement, FramedShowsTheWholePictureCentredOnTheBackground)
{
    RendererExports exports;
    exports.addJpeg(QStringLiteral("quer.jpg"), bands(400, 200, {rendererRed, rendererBlue}));
    const QList<QImage> pictures =
        slidePictures(pageWith(PostLayoutKind::framed, {QStringLiteral("quer.jpg")}, PostBackground::black),
                      PostAspect::square, exports.resolve());
    ASSERT_EQ(pictures.size(), 1);
    const QImage& slide = pictures.first();
    // The black of a page is this dark grey, not 0, 0, 0. The bars are checked without tolerance,
    // as no lossy step touches the background before the encoder.
    const QColor black(17, 18, 19);
    // Fitted 1080 × 540, centred: bars of 270 above and below.
    EXPECT_TRUE(colourNear(slide, 540, 5, black));
    EXPECT_TRUE(colourNear(slide, 540, 265, black));
    EXPECT_TRUE(colourNear(slide, 540, 815, black));
    EXPECT_TRUE(colourNear(slide, 540, 1075, black));
    // The whole width: both edges of the picture are on the slide.
    EXPECT_TRUE(colourNear(slide, 3, 540, rendererRed, 4));
    EXPECT_TRUE(colourNear(slide, 1076, 540, rendererBlue, 4));
    // The fitted picture covers rows 270 to 809, so rows 280 and 800 lie just inside it, while 265
    // and 815 above lie just outside.
    EXPECT_TRUE(colourNear(slide, 270, 280, rendererRed, 4));
    EXPECT_TRUE(colourNear(slide, 810, 800, rendererBlue, 4));
}

TEST(PostRendererPlacement, FillKeepsTheFocusPointInView)
{
    RendererExports exports;
    // Four times as wide as high: a square fill page shows a quarter.
    exports.addJpeg(QStringLiteral("band.jpg"),
                    bands(800, 200, {rendererRed, rendererBlue, rendererBlue, rendererGreen}));
    struct Row {
        PostFocus focus;
        QColor centre;
    };
    // Scaled to the slide height the picture is 4320 × 1080, so each band is 1080 wide and 3240
    // columns are hidden. Focus 0 shows columns 0 to 1079, all red; 0.5 starts at 1620 and stays
    // within the two blue bands; 1 starts at 3240, where green begins.
    for (const Row& row : QList<Row>{{PostFocus(0, 0.5), rendererRed},
                                     {PostFocus(0.5, 0.5), rendererBlue},
                                     {PostFocus(1, 0.5), rendererGreen}}) {
        SCOPED_TRACE(row.focus.x);
        const QList<QImage> pictures = slidePictures(
            pageWith(PostLayoutKind::fill, {QStringLiteral("band.jpg")}, PostBackground::white, 0, 2, {row.focus}),
            PostAspect::square, exports.resolve());
        ASSERT_EQ(pictures.size(), 1);
        EXPECT_TRUE(colourNear(pictures.first(), 540, 540, row.centre, 4));
        EXPECT_TRUE(colourNear(pictures.first(), 540, 5, row.centre, 4));
    }
}

TEST(PostRendererPlacement, ALargePictureLandsWhereItsSlotGeometryPutsIt)
{
    RendererExports exports;
    // 3000 × 2000 in ten bands of 300 pixels: on a square fill page its
    // thumbnail of at most 2160 pixels is placed 1620 × 1080, and only the
    // shown part of the picture is scaled down.
    const QList<QColor> palette = {rendererRed,        rendererGreen,         rendererBlue, rendererYellow,
                                   QColor(20, 20, 20), QColor(240, 240, 240), rendererRed,  rendererGreen,
                                   rendererBlue,       rendererYellow};
    exports.addJpeg(QStringLiteral("weit.jpg"), bands(3000, 2000, palette));
    for (const double focus : {0.0, 0.5, 1.0}) {
        SCOPED_TRACE(focus);
        const QList<QImage> pictures = slidePictures(pageWith(PostLayoutKind::fill, {QStringLiteral("weit.jpg")},
                                                              PostBackground::white, 0, 2, {PostFocus(focus, 0.5)}),
                                                     PostAspect::square, exports.resolve());
        ASSERT_EQ(pictures.size(), 1);
        // Slide column at which the scaled picture begins. It is 540 wider than the slide, so
        // focus 0, 0.5 and 1 move it by 0, −270 and −540.
        const double left = -focus * (1620 - 1080);
        int checked = 0;
        for (int band = 0; band < palette.size(); ++band) {
            // Band edges fall every 162 slide pixels; four pixels inside
            // each edge the band's own colour shows.
            for (const int x : {int(std::ceil(left + band * 162 + 4)), int(std::floor(left + (band + 1) * 162 - 5))}) {
                // Bands outside the slide, or cut by its edge, have sample points that can't be
                // read.
                if (x < 0 || x >= 1080)
                    continue;
                EXPECT_TRUE(colourNear(pictures.first(), x, 540, palette.at(band), 12)) << "band " << band;
                ++checked;
            }
        }
        // Guards against a loop that skips nearly everything and passes. The three focus values
        // give 13, 14 and 13 visible sample points.
        EXPECT_GE(checked, 12);
    }
}

TEST(PostRendererPlacement, AGridLeavesGapsOfTheRoundedMarginInTheBackground)
{
    RendererExports exports;
    const QList<QColor> colours{rendererRed, rendererGreen, rendererBlue, rendererYellow};
    QStringList names;
    for (int i = 0; i < colours.size(); ++i) {
        names.append(QStringLiteral("raster%1.jpg").arg(i + 1));
        // Wider than their cells: filling overflows into the gaps unless clipped.
        exports.addJpeg(names.last(), solid(600, 300, colours.at(i)));
    }
    const QList<QImage> pictures = slidePictures(pageWith(PostLayoutKind::grid, names, PostBackground::paper, 0.05),
                                                 PostAspect::square, exports.resolve());
    ASSERT_EQ(pictures.size(), 1);
    const QImage& slide = pictures.first();
    const QColor paper(244, 244, 242);
    // Inset 54 (0.05 × 1080): cells 54…513 and 567…1026 in both directions.
    for (const int edge : {0, 53, 513, 540, 566, 1026, 1079}) {
        SCOPED_TRACE(edge);
        EXPECT_TRUE(colourNear(slide, edge, 300, paper));
        EXPECT_TRUE(colourNear(slide, 300, edge, paper));
    }
    // Cells in reading order, each filled to its edges.
    const QList<QPoint> corners{QPoint(54, 54), QPoint(567, 54), QPoint(54, 567), QPoint(567, 567)};
    for (int i = 0; i < corners.size(); ++i) {
        SCOPED_TRACE(i);
        const QPoint c = corners.at(i);
        EXPECT_TRUE(colourNear(slide, c.x(), c.y(), colours.at(i), 4));
        // The last pixel of a 459 pixel cell is 458 after its first. Together with the gap checks
        // this fixes the cell edges from both sides.
        EXPECT_TRUE(colourNear(slide, c.x() + 458, c.y() + 458, colours.at(i), 4));
        EXPECT_TRUE(colourNear(slide, c.x() + 229, c.y() + 229, colours.at(i), 4));
    }
}

TEST(PostRendererErrors, EachFailureNamesItsFile)
{
    RendererExports exports;
    for (const QString& name :
         {QStringLiteral("a.jpg"), QStringLiteral("b.jpg"), QStringLiteral("c.jpg"), QStringLiteral("weg.jpg")})
        exports.addJpeg(name, solid(64, 64, rendererGreen));
    // The resolver still gives a path for this name, so the renderer has to notice by itself that
    // the file is gone.
    QFile::remove(exports.pathOf(QStringLiteral("weg.jpg")));
    exports.addBytes(QStringLiteral("notiz.jpg"), "Das ist kein Bild.\n");
    exports.unknown = {QStringLiteral("verschollen.jpg")};

    struct Row {
        PostPage page;
        PostRenderError error;
        QString message;
    };
    // A page with too few items names the first empty place, counted from 1: a grid needs four
    // pictures, so three items report "4. Bild". Otherwise the error carries the file name without
    // its folder.
    const QList<Row> rows{
        {pageWith(PostLayoutKind::grid, {QStringLiteral("a.jpg"), QStringLiteral("b.jpg"), QStringLiteral("c.jpg")}),
         PostRenderError::missing(QStringLiteral("4. Bild")),
         QStringLiteral("„4. Bild“ ist nicht mehr da. Liegt der Export-Ordner noch am selben Ort?")},
        {pageWith(PostLayoutKind::stacked, {}), PostRenderError::missing(QStringLiteral("1. Bild")),
         QStringLiteral("„1. Bild“ ist nicht mehr da. Liegt der Export-Ordner noch am selben Ort?")},
        {pageWith(PostLayoutKind::fill, {QStringLiteral("verschollen.jpg")}),
         PostRenderError::missing(QStringLiteral("verschollen.jpg")),
         QStringLiteral("„verschollen.jpg“ ist nicht mehr da. Liegt der Export-Ordner noch am selben Ort?")},
        {pageWith(PostLayoutKind::sideBySide, {QStringLiteral("a.jpg"), QStringLiteral("weg.jpg")}),
         PostRenderError::missing(QStringLiteral("weg.jpg")),
         QStringLiteral("„weg.jpg“ ist nicht mehr da. Liegt der Export-Ordner noch am selben Ort?")},
        {pageWith(PostLayoutKind::fill, {QStringLiteral("notiz.jpg")}),
         PostRenderError::unreadable(QStringLiteral("notiz.jpg")),
         QStringLiteral("„notiz.jpg“ lässt sich nicht als Bild lesen.")},
        // The first error ends the page: the unreadable file comes first.
        {pageWith(PostLayoutKind::stacked, {QStringLiteral("notiz.jpg"), QStringLiteral("verschollen.jpg")}),
         PostRenderError::unreadable(QStringLiteral("notiz.jpg")),
         QStringLiteral("„notiz.jpg“ lässt sich nicht als Bild lesen.")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.message.toStdString());
        // Stays false if the error comes before any slide is encoded, so a failing page never
        // hands out part of its output.
        bool encoderCalled = false;
        try {
            PostRenderer::slides(row.page, PostAspect::portrait, exports.resolve(),
                                 [&encoderCalled](const QImage&, int) -> std::optional<QByteArray> {
                                     encoderCalled = true;
                                     return QByteArray("jpeg");
                                 });
            // Reached only if slides() returns normally; without it a page that renders without an
            // error would pass.
            ADD_FAILURE() << "no error";
        } catch (const PostRenderError& error) {
            EXPECT_EQ(error, row.error);
            EXPECT_EQ(error.message(), row.message);
        }
        EXPECT_FALSE(encoderCalled);
    }
    EXPECT_EQ(PostRenderError::encoding().message(), QStringLiteral("Die Seite ließ sich nicht als JPEG speichern."));
}

TEST(PostRendererErrors, SurplusItemsAreIgnored)
{
    RendererExports exports;
    exports.addJpeg(QStringLiteral("erstes.jpg"), solid(200, 200, rendererGreen));
    exports.addJpeg(QStringLiteral("zweites.jpg"), solid(200, 200, rendererRed));
    // Asking the resolver for the third item would end in a missing-file error, so this also shows
    // that surplus items aren't even looked up.
    exports.unknown = {QStringLiteral("drittes.jpg")};
    const QList<QImage> pictures = slidePictures(
        pageWith(PostLayoutKind::fill,
                 {QStringLiteral("erstes.jpg"), QStringLiteral("zweites.jpg"), QStringLiteral("drittes.jpg")}),
        PostAspect::square, exports.resolve());
    ASSERT_EQ(pictures.size(), 1);
    EXPECT_TRUE(colourNear(pictures.first(), 540, 540, rendererGreen, 4));
    EXPECT_TRUE(colourNear(pictures.first(), 5, 5, rendererGreen, 4));
}

TEST(PostRendererErrors, AFailingEncoderFailsThePage)
{
    RendererExports exports;
    exports.addJpeg(QStringLiteral("a.jpg"), solid(64, 64, rendererGreen));
    try {
        // An encoder that returns no value reports a failure, which is different from returning
        // data that is too large: that leads to another attempt at lower quality.
        PostRenderer::slides(pageWith(PostLayoutKind::fill, {QStringLiteral("a.jpg")}), PostAspect::square,
                             exports.resolve(), [](const QImage&, int) { return std::optional<QByteArray>(); });
        ADD_FAILURE() << "no error";
    } catch (const PostRenderError& error) {
        EXPECT_EQ(error, PostRenderError::encoding());
    }
}

TEST(PostRendererOrientation, SizesAndPicturesAreUpright)
{
    RendererExports exports;
    // Stored 4000 × 3000: red on the left half, blue on the right. Turned
    // clockwise (6) the red half is on top; turned half round (3) on the right.
    const QImage stored = bands(4000, 3000, {rendererRed, rendererBlue});
    struct Row {
        int orientation;
        std::optional<PixelSize> size;
        QPoint redAt;
        QPoint blueAt;
    };
    // The square page scales the picture to 1440 × 1080, or 1080 × 1440 when turned, and crops 180
    // pixels on both long ends. The colour border stays at 540, so 100 and 980 lie well inside the
    // halves. For 6 and 8 the reported size has width and height swapped.
    const QList<Row> rows{
        {0, PixelSize{4000, 3000}, QPoint(100, 540), QPoint(980, 540)},
        {6, PixelSize{3000, 4000}, QPoint(540, 100), QPoint(540, 980)},
        {3, PixelSize{4000, 3000}, QPoint(980, 540), QPoint(100, 540)},
        {8, PixelSize{3000, 4000}, QPoint(540, 980), QPoint(540, 100)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.orientation);
        const QString name = QStringLiteral("dreh%1.jpg").arg(row.orientation);
        const QString path = exports.addJpeg(name, stored, row.orientation);
        EXPECT_EQ(PostRenderer::pixelSize(path), row.size);
        const QList<QImage> pictures =
            slidePictures(pageWith(PostLayoutKind::fill, {name}), PostAspect::square, exports.resolve());
        ASSERT_EQ(pictures.size(), 1);
        EXPECT_TRUE(colourNear(pictures.first(), row.redAt.x(), row.redAt.y(), rendererRed, 4));
        EXPECT_TRUE(colourNear(pictures.first(), row.blueAt.x(), row.blueAt.y(), rendererBlue, 4));
    }
    // pixelSize answers with no value for an unreadable or absent file, where preview() throws.
    EXPECT_EQ(PostRenderer::pixelSize(exports.addBytes(QStringLiteral("notiz.jpg"), "kein Bild")), std::nullopt);
    EXPECT_EQ(PostRenderer::pixelSize(exports.pathOf(QStringLiteral("gibtsnicht.jpg"))), std::nullopt);
}

TEST(PostRendererColour, ATaggedPictureIsConvertedToSrgb)
{
    RendererExports exports;
    QImage p3 = solid(64, 64, QColor(200, 80, 60));
    p3.setColorSpace(QColorSpace(QColorSpace::DisplayP3));
    const QString path = exports.addJpeg(QStringLiteral("p3.jpg"), p3);
    ASSERT_EQ(QImage(path).colorSpace(), QColorSpace(QColorSpace::DisplayP3)) << "the profile is in the file";

    // What Qt's own conversion makes of the stored colour.
    QImage stored(path);
    // The expected colour starts from the decoded file, not from the 200, 80, 60 painted above,
    // because JPEG may already have shifted those values slightly.
    const QColor raw = stored.pixelColor(32, 32);
    stored.convertToColorSpace(QColorSpace(QColorSpace::SRgb));
    const QColor expected = stored.pixelColor(32, 32);
    // If both colours were within 6 of each other, the check below couldn't tell a converted
    // picture from an unconverted one.
    ASSERT_FALSE(colourNear(QImage(stored), 32, 32, raw, 6)) << "the conversion changes the colour visibly";

    const QList<QImage> pictures = slidePictures(pageWith(PostLayoutKind::fill, {QStringLiteral("p3.jpg")}),
                                                 PostAspect::square, exports.resolve());
    ASSERT_EQ(pictures.size(), 1);
    EXPECT_TRUE(colourNear(pictures.first(), 540, 540, expected, 1));
    // The slides carry no profile: their values are sRGB as they stand.
    EXPECT_FALSE(pictures.first().colorSpace().isValid());
}

TEST(PostRendererFullImage, AnEmbeddedThumbnailIsNeverDrawn)
{
    RendererExports exports;
    const QString path =
        exports.addJpeg(QStringLiteral("haupt.jpg"), solid(640, 480, rendererGreen), 0, solid(160, 120, rendererRed));
    {
        auto file = Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString());
        file->readMetadata();
        // Without a thumbnail in the file the checks below would pass and prove nothing.
        ASSERT_GT(Exiv2::ExifThumbC(file->exifData()).copy().size_, 0) << "the thumbnail is in the file";
    }
    const QList<QImage> pictures = slidePictures(pageWith(PostLayoutKind::fill, {QStringLiteral("haupt.jpg")}),
                                                 PostAspect::square, exports.resolve());
    ASSERT_EQ(pictures.size(), 1);
    EXPECT_TRUE(colourNear(pictures.first(), 540, 540, rendererGreen, 4));
    // At 100 pixels the 160 × 120 thumbnail would be large enough to serve as the source, so a
    // decoder that prefers it would turn the preview red.
    EXPECT_TRUE(colourNear(decodeJpeg(PostRenderer::preview(path, 100)), 50, 30, rendererGreen, 6));
}

TEST(PostRendererCeiling, QualityDropsInStepsUntilTheSlideFits)
{
    RendererExports exports;
    exports.addJpeg(QStringLiteral("a.jpg"), solid(64, 64, rendererGreen));
    struct Row {
        int largeDownTo; ///< every quality at or above this is too large
        QList<int> tried;
    };
    // Attempts start at 92 and go down by 5. With 77 as the border, 92 to 77 are too large and 72
    // is taken. With 0 nothing fits: the attempts end at 57, and that last result is returned
    // although it is over the limit.
    const QList<Row> rows{
        {100, {92}},
        {77, {92, 87, 82, 77, 72}},
        {0, {92, 87, 82, 77, 72, 67, 62, 57}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.largeDownTo);
        QList<int> tried;
        const QList<QByteArray> slides = PostRenderer::slides(
            pageWith(PostLayoutKind::fill, {QStringLiteral("a.jpg")}), PostAspect::portrait, exports.resolve(),
            [&tried, &row](const QImage& slide, int quality) -> std::optional<QByteArray> {
                EXPECT_EQ(slide.size(), QSize(1080, 1350)) << "the page is never shrunk";
                tried.append(quality);
                // One byte over the limit is the smallest size that must be refused; the check
                // after the loop covers the limit itself.
                const qsizetype size = quality >= row.largeDownTo ? InstagramRules::maxBytes + 1 : 1000;
                // Every byte holds the quality, so the first byte of the finished slide tells
                // which attempt was kept.
                return QByteArray(size, char(quality));
            });
        EXPECT_EQ(tried, row.tried);
        ASSERT_EQ(slides.size(), 1);
        EXPECT_EQ(slides.first().front(), char(row.tried.last()));
    }
    // Exactly the ceiling fits.
    QList<int> tried;
    PostRenderer::slides(pageWith(PostLayoutKind::fill, {QStringLiteral("a.jpg")}), PostAspect::portrait,
                         exports.resolve(), [&tried](const QImage&, int quality) -> std::optional<QByteArray> {
                             tried.append(quality);
                             return QByteArray(InstagramRules::maxBytes, 'x');
                         });
    EXPECT_EQ(tried, QList<int>{92});
}

TEST(PostRendererPreview, PreviewsAreSmallUprightJpegs)
{
    RendererExports exports;
    const QString path =
        exports.addJpeg(QStringLiteral("vorschau.jpg"), bands(800, 600, {rendererRed, rendererBlue}), 6);
    struct Row {
        int maxPixel;
        QSize size;
    };
    // The upright picture is 600 × 800, and `maxPixel` limits the longer side: 360 gives 270 ×
    // 360. A limit of 2000 leaves the size alone, as previews are never enlarged.
    for (const Row& row : QList<Row>{{360, {270, 360}}, {40, {30, 40}}, {2000, {600, 800}}}) {
        SCOPED_TRACE(row.maxPixel);
        const QImage preview = decodeJpeg(PostRenderer::preview(path, row.maxPixel));
        EXPECT_EQ(preview.size(), row.size);
        // Orientation 6 puts the red half on top. An eighth of the height down is well inside it,
        // even at 30 × 40, where the point is 15, 5.
        EXPECT_TRUE(colourNear(preview, row.size.width() / 2, row.size.height() / 8, rendererRed, 12));
    }
    const QString text = exports.addBytes(QStringLiteral("notiz.png"), "kein Bild");
    for (const QString& bad : {text, exports.pathOf(QStringLiteral("fehlt.jpg"))}) {
        try {
            PostRenderer::preview(bad, 100);
            ADD_FAILURE() << "no error";
        } catch (const PostRenderError& error) {
            // The error names the file only, not its path, and an absent file counts as unreadable
            // here, while slides() reports it as missing.
            EXPECT_EQ(error, PostRenderError::unreadable(QFileInfo(bad).fileName()));
        }
    }
}

TEST(PostRendererVideo, TheFrameIsTakenAtHalfTheLengthButAtMostASecond)
{
    struct Row {
        std::optional<double> duration;
        double time;
    };
    // Half of 1.4 is 0.7, while half of 10 is 5 and is cut to 1. An unknown length, zero and NaN
    // give the start of the clip.
    for (const Row& row :
         QList<Row>{{1.4, 0.7}, {10.0, 1.0}, {2.0, 1.0}, {std::nullopt, 0.0}, {0.0, 0.0}, {std::nan(""), 0.0}})
        EXPECT_DOUBLE_EQ(PostRenderer::videoPreviewTime(row.duration), row.time);

    // The video clips of the media readers' tests.
    const QString data =
        QDir::cleanPath(kelvast::testing::sourcePath(KELVAST_TEST_DATA "/../../../files/tests/data")) + u'/';
    struct Clip {
        QString file;
        double time;
    };
    for (const Clip& clip :
         QList<Clip>{{QStringLiteral("sampler-1400ms.mp4"), 0.7}, {QStringLiteral("sampler-10s.mp4"), 1.0}}) {
        SCOPED_TRACE(clip.file.toStdString());
        const QString path = data + clip.file;
        // The first frame is the one the preview should show; the one at 0.0 is there for
        // contrast. Both are sampled with the preview's limit of 40, so their encoded bytes can be
        // compared directly.
        const auto frames = VideoFrameSampler::frames(path, {clip.time, 0.0}, 40);
        ASSERT_EQ(frames.size(), 2);
        const std::optional<QByteArray> preview = PostRenderer::videoPreview(path, 40);
        ASSERT_TRUE(preview.has_value());
        EXPECT_EQ(preview, PostRenderer::encodeJpeg(frames.at(0).image, PostRenderer::previewQuality));
        // Rules out that the preview simply shows the start of the clip. This needs clips whose
        // picture changes before the sampled time.
        EXPECT_NE(preview, PostRenderer::encodeJpeg(frames.at(1).image, PostRenderer::previewQuality));
        EXPECT_EQ(std::max(decodeJpeg(*preview).width(), decodeJpeg(*preview).height()), 40);
    }
    // Both calls return no value instead of throwing, unlike preview() for still pictures.
    EXPECT_EQ(PostRenderer::videoPreview(data + QStringLiteral("sampler-audio.mp4"), 40), std::nullopt);
    EXPECT_EQ(PostRenderer::videoPreview(data + QStringLiteral("gibtsnicht.mp4"), 40), std::nullopt);
}

} // namespace kelvast::publish
