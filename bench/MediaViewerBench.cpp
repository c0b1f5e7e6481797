// The large viewer stepping through photos whose pictures were fetched
// ahead, offscreen.
//
// 201 JPEG photos of 2400 × 1600 in a temporary library; the viewer
// (1200 × 800) reads them through the thumbnail cache's viewer pictures
// (1600 pixels, the last four kept). Before each step the picture of the
// next photo has been fetched ahead, as the viewer itself asks for it (that
// wait is not timed). One step is timed from the call until the media area
// is painted again into an image of its size.
//   step       MediaViewer::step(+1) and the media area rendered
//   reference  the media area's background filled and one
//              QPainter::drawImage of the same 1600-pixel picture, fitted
//              into an image of the area's size (the floor: what any
//              viewer paints when it shows the next picture)
// Targets: at most 2 × the floor and under one 16.7 ms frame per step.
//
// Run from a Release build:  QT_QPA_PLATFORM=offscreen bench_MediaViewer
// QUORVEL_BENCH_ROUNDS sets the number of rounds (5).

#include "BenchSupport.h"
#include "InterfaceFonts.h"

#include "Quorvel/AppModel/AppModel.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/MediaViewer/MediaViewer.h"
#include "platform/Defaults.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>

namespace detail_mediaviewerbench {

constexpr int kPhotos = 201;
constexpr int kSteps = 200;
constexpr double kFrameMs = 16.7;

/// Waits until the cache holds the viewer picture of `path`.
void fetched(quorvel::ThumbnailCache& cache, const QString& path, QObject* context)
{
    if (cache.hasViewerImage(path))
        return;
    QEventLoop loop;
    cache.viewerImage(path, context, [&loop](std::optional<QImage>) { loop.quit(); });
    if (!cache.hasViewerImage(path))
        loop.exec();
}

} // namespace detail_mediaviewerbench

int main(int argc, char** argv)
{
    using namespace detail_mediaviewerbench;
    namespace bench = kelvast::bench;
    bench::startToolRunner();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    bench::useHome(home.path().toStdString());
    QApplication app(argc, argv);
    kelvast::bench::useInterfaceFonts();
    kelvast::platform::Defaults defaults(QDir(home.path()).filePath(QStringLiteral("defaults.json")));
    kelvast::platform::Defaults::setStandard(&defaults);
    quorvel::AppModel model;
    quorvel::ThumbnailCache cache(QDir(home.path()).filePath(QStringLiteral("thumbnails")));

    const QString library = QDir(home.path()).filePath(QStringLiteral("Bibliothek"));
    QDir().mkpath(library);
    QList<quorvel::MediaItem> items;
    for (int i = 0; i < kPhotos; ++i) {
        QImage photo(2400, 1600, QImage::Format_RGB32);
        photo.fill(QColor::fromHsv(i * 7 % 360, 120, 180));
        QPainter painter(&photo);
        painter.fillRect(QRect(200 + i, 300, 900, 700), QColor(40, 60, 80));
        painter.end();
        const QString name = QStringLiteral("IMG_%1.jpg").arg(i, 4, 10, QLatin1Char('0'));
        const QString path = QDir(library).filePath(name);
        if (!photo.save(path, "JPEG", 85)) {
            std::printf("cannot write %s\n", qPrintable(path));
            return 1;
        }
        items.append(quorvel::MediaItem(name, path, name, false, std::nullopt, false, name));
    }
    std::printf("Media viewer: %d steps through prefetched %d-pixel pictures, viewer 1200 × 800.\n", kSteps,
                quorvel::ThumbnailCache::largeSide * 2);

    quorvel::MediaViewer::Parts parts = quorvel::MediaViewer::Parts::system();
    parts.canRead = [](const QString&) { return true; };
    parts.viewerImage = [&cache](const QString& path, QObject* context, quorvel::ThumbnailCache::Result done) {
        cache.viewerImage(path, context, std::move(done));
    };

    bool stepsOk = true;
    // The media area's size in a viewer of 1200 × 800, which the floor paints.
    QSize areaSize;
    {
        quorvel::MediaViewer viewer(model.libraryPagesFaces(), model.mediaGridFaces(), &model.ratings(),
                                    &model.edited(), quorvel::ViewerState{items, 0});
        viewer.setParts(parts);
        viewer.resize(1200, 800);
        viewer.show();
        QCoreApplication::processEvents();
        areaSize = viewer.mediaArea()->size();
    }
    const bench::Summary steps = bench::compare(
        "one step (MediaViewer::step and the media area painted)", bench::rounds(),
        [&] {
            quorvel::MediaViewer viewer(model.libraryPagesFaces(), model.mediaGridFaces(), &model.ratings(),
                                        &model.edited(), quorvel::ViewerState{items, 0});
            viewer.setParts(parts);
            viewer.resize(1200, 800);
            viewer.show();
            QCoreApplication::processEvents();
            QWidget* area = viewer.mediaArea();
            QImage target(area->size(), QImage::Format_ARGB32_Premultiplied);
            double totalMs = 0;
            bench::Run run;
            for (int i = 0; i < kSteps; ++i) {
                fetched(cache, items[i + 1].url(), &viewer);
                const auto start = std::chrono::steady_clock::now();
                viewer.step(+1);
                {
                    QPainter painter(&target);
                    area->render(&painter);
                }
                totalMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
                run.ok = run.ok && viewer.image() && viewer.state().index == i + 1;
            }
            stepsOk = stepsOk && run.ok;
            run.seconds = totalMs / kSteps / 1000;
            return run;
        },
        [&] {
            fetched(cache, items[kPhotos - 1].url(), &model);
            QImage picture;
            cache.viewerImage(items[kPhotos - 1].url(), &model, [&picture](std::optional<QImage> image) {
                if (image)
                    picture = *image;
            });
            QImage target(areaSize, QImage::Format_ARGB32_Premultiplied);
            double totalMs = 0;
            for (int i = 0; i < kSteps; ++i) {
                const auto start = std::chrono::steady_clock::now();
                QPainter painter(&target);
                painter.fillRect(target.rect(), quorvel::Palette::paper());
                painter.setRenderHint(QPainter::SmoothPixmapTransform);
                QSizeF fitted = picture.deviceIndependentSize();
                fitted.scale(QSizeF(target.size()), Qt::KeepAspectRatio);
                QRectF rect(QPointF(), fitted);
                rect.moveCenter(QRectF(target.rect()).center());
                painter.drawImage(rect, picture);
                painter.end();
                totalMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            }
            bench::Run run;
            run.ok = !picture.isNull();
            run.seconds = totalMs / kSteps / 1000;
            return run;
        });

    const double stepMs = steps.projectSeconds * 1000;
    std::printf("\nstep: %.3f ms, floor %.3f ms, ratio %.2f\n", stepMs, steps.referenceSeconds * 1000, steps.ratio);
    bench::printTarget("a prefetched step at most 2 × painting the picture once", stepsOk && steps.ratio <= 2);
    bench::printTarget("a prefetched step under one 16.7 ms frame", stepsOk && stepMs < kFrameMs);
    return 0;
}
