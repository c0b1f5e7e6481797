// The slides of a fill page from a generated 24 MP JPEG, beside the same
// work done by libjpeg-turbo's tools (djpeg -scale 1/2, then cjpeg -quality
// 92); a 360-pixel preview of the same file beside djpeg -scale 1/8 and
// cjpeg -quality 80; and the peak resident memory of rendering a fill page
// from a 50 MP JPEG beside the size of that picture's full decoded bitmap.
#include "BenchSupport.h"
#include "CameraPicture.h"

#include "publish/PostRenderer.h"

#include "core/RelativePath.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>
#include <QTemporaryDir>

#include <cstdio>

namespace detail_postrendererbench {

using namespace kelvast;

// Gives false if the JPEG cannot be written, which ends the benchmark before anything is timed.
bool writePicture(const QString& path, int width, int height)
{
    const QImage image = kelvast::bench::cameraPicture(width, height);
    QImageWriter writer(path, "jpeg");
    writer.setQuality(90);
    return writer.write(image);
}

// The page holds a single item, which is why the callers expect exactly one slide. The name must
// form a valid relative path, as the result of make is dereferenced unchecked.
tasks::PostPage fillPage(const QString& name)
{
    tasks::ExportRef ref{QStringLiteral("library"), *RelativePath::make(name), QStringLiteral("bench")};
    return tasks::PostPage({tasks::PostItem{ref, {}}}, tasks::PostLayoutKind::fill);
}

} // namespace detail_postrendererbench

// Both pictures are written first, then the slides and the preview are timed against the
// command-line tools, and the memory of the 50 MP page is measured last, against a baseline taken
// after those comparisons.
int main(int argc, char** argv)
{
    using namespace detail_postrendererbench;
    namespace bench = kelvast::bench;
    bench::startToolRunner();
    QTemporaryDir home;
    bench::useHome(home.path().toStdString());
    QCoreApplication app(argc, argv);

    const QString photo = home.filePath(QStringLiteral("kamera-24mp.jpg"));
    const QString large = home.filePath(QStringLiteral("kamera-50mp.jpg"));
    // 6000 × 4000 is 24 million pixels and 8660 × 5774 about 50 million. The second size appears
    // again in the bitmap calculation below and must match it.
    if (!writePicture(photo, 6000, 4000) || !writePicture(large, 8660, 5774)) {
        std::fprintf(stderr, "the pictures could not be written\n");
        return 1;
    }
    // Only the name in the reference's path selects the file. The "library" and "bench" strings
    // set by fillPage play no part.
    const auto resolve = [&home](const tasks::ExportRef& ref) -> std::optional<QString> {
        return home.filePath(ref.path.name());
    };
    // Both references reuse these two files. djpeg's output in the first is cjpeg's input, so the
    // commands have to run in that order.
    const std::string ppm = home.filePath(QStringLiteral("ref.ppm")).toStdString();
    const std::string out = home.filePath(QStringLiteral("ref.jpg")).toStdString();

    const bench::Summary slides = bench::compare(
        "slides of a fill page from a 24 MP JPEG", bench::rounds(),
        [&] {
            return bench::measure([&](bench::Run& r) {
                const QList<QByteArray> made = publish::PostRenderer::slides(
                    fillPage(QStringLiteral("kamera-24mp.jpg")), tasks::PostAspect::portrait, resolve);
                // The size is tested before first() is called, and the figure below relies on this
                // result too, so an empty list is reported as 0 bytes.
                r.ok = made.size() == 1 && !made.first().isEmpty();
                r.figure("bytes", r.ok ? double(made.first().size()) : 0);
            });
        },
        [&] {
            return bench::runCommands(
                {{{"djpeg", "-scale", "1/2", photo.toStdString()}, ppm}, {{"cjpeg", "-quality", "92", ppm}, out}});
        });

    const bench::Summary previews = bench::compare(
        "360-pixel preview of a 24 MP JPEG", bench::rounds(),
        [&] {
            return bench::measure([&](bench::Run& r) {
                const QByteArray made = publish::PostRenderer::preview(photo, 360);
                r.ok = !made.isEmpty();
            });
        },
        [&] {
            // Scale 1/8 turns 6000 × 4000 into 750 × 500, the smallest size djpeg offers and still
            // above 360 pixels.
            return bench::runCommands(
                {{{"djpeg", "-scale", "1/8", photo.toStdString()}, ppm}, {{"cjpeg", "-quality", "80", ppm}, out}});
        });

    // The rise of the peak over what the process held before: the page's own memory.
    const long before = bench::residentKiB();
    const bench::Run fifty = bench::measure([&](bench::Run& r) {
        const QList<QByteArray> made = publish::PostRenderer::slides(fillPage(QStringLiteral("kamera-50mp.jpg")),
                                                                     tasks::PostAspect::portrait, resolve);
        r.ok = made.size() == 1;
    });
    // Four bytes per pixel: 8660 × 5774 × 4 / 1024 gives 195,323 KiB after rounding down.
    const long bitmapKiB = long(8660L * 5774L * 4L / 1024L);
    const long rise = fifty.peakKiB - before;
    std::printf("fill page from a 50 MP JPEG: peak resident rise %ld KiB, full decoded bitmap %ld KiB (%.2f)\n", rise,
                bitmapKiB, double(rise) / double(bitmapKiB));

    bench::printTarget("slides at most 1.5x djpeg -scale 1/2 + cjpeg", slides.ok && slides.ratio <= 1.5);
    bench::printTarget("preview at most 1.5x djpeg -scale 1/8 + cjpeg", previews.ok && previews.ratio <= 1.5);
    // The rise may be at most 97,661 KiB, as twice that is still below 195,323. A peak of 0 would
    // make the rise negative and pass the comparison, so it is excluded first.
    bench::printTarget("50 MP page peak under half the full bitmap",
                       fifty.ok && fifty.peakKiB > 0 && rise * 2 < bitmapKiB);
    return 0;
}
