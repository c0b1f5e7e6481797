// The post editor's preview loader over the pictures of a large post.
//
// 40 generated 24 MP JPEGs (four pictures, each under ten names).
//   project    PostEditorImages::load of all 40 at 1600 pixels, the way the
//              post editor loads them, until every preview has arrived
//              (decoding on the shared thread pool)
//   reference  PostRenderer::preview of the same 40 files at 1600 pixels,
//              one after another on one thread, divided by the number of
//              cores: the ideal parallel time of the same decodes
// Target: at most 1.3 times the reference (median ratio): the loader uses
// every core and decodes each file once. Printed for information only: the
// loader beside the same 40 decodes mapped over the same pool with
// QtConcurrent and waited for, what the machine's cores give at best.
//
// Run from a Release build:  bench_PostEditorImages
// QUORVEL_BENCH_ROUNDS sets the number of rounds (5).

#include "BenchSupport.h"
#include "CameraPicture.h"

#include "Quorvel/PostViews/PostEditorImages.h"

#include "publish/PostRenderer.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentMap>

#include <cstdio>

namespace detail_posteditorimagesbench {

constexpr int kFiles = 40;
constexpr int kPictures = 4;
constexpr int kMaxPixel = 1600;

bool writePictures(const QTemporaryDir& home, QList<kelvast::tasks::ExportRef>& refs)
{
    for (int p = 0; p < kPictures; ++p) {
        const QString first = home.filePath(QStringLiteral("bild-%1-0.jpg").arg(p));
        QImageWriter writer(first, "jpeg");
        writer.setQuality(90);
        if (!writer.write(kelvast::bench::cameraPicture(6000 + 8 * p, 4000)))
            return false;
        for (int copy = 1; copy < kFiles / kPictures; ++copy)
            if (!QFile::copy(first, home.filePath(QStringLiteral("bild-%1-%2.jpg").arg(p).arg(copy))))
                return false;
    }
    for (int p = 0; p < kPictures; ++p)
        for (int copy = 0; copy < kFiles / kPictures; ++copy) {
            const QString name = QStringLiteral("bild-%1-%2.jpg").arg(p).arg(copy);
            refs.append({QStringLiteral("export-1"), *kelvast::RelativePath::make(name), name});
        }
    return true;
}

} // namespace detail_posteditorimagesbench

int main(int argc, char** argv)
{
    using namespace detail_posteditorimagesbench;
    namespace bench = kelvast::bench;
    bench::startToolRunner();
    QTemporaryDir home;
    bench::useHome(home.path().toStdString());
    QCoreApplication app(argc, argv);

    QList<kelvast::tasks::ExportRef> refs;
    if (!writePictures(home, refs)) {
        std::fprintf(stderr, "the pictures could not be written\n");
        return 1;
    }
    const auto resolve = [&home](const kelvast::tasks::ExportRef& ref) -> std::optional<QString> {
        return home.filePath(ref.path.name());
    };
    const int cores = std::max(1, QThread::idealThreadCount());
    std::printf("Post editor previews: %d JPEGs of 24 MP at %d pixels, %d cores, pool of %d threads.\n", kFiles,
                kMaxPixel, cores, QThreadPool::globalInstance()->maxThreadCount());

    // The loader over all files, waited for until nothing is loading any more.
    const auto loadAll = [&](bench::Run& r) {
        quorvel::PostEditorImages images(kMaxPixel);
        QEventLoop loop;
        QObject::connect(&images, &quorvel::PostEditorImages::changed, &loop, [&] {
            if (images.loading().isEmpty())
                loop.quit();
        });
        images.load(refs, resolve);
        if (!images.loading().isEmpty())
            loop.exec();
        r.ok = images.images().size() == kFiles;
        return images.images().size();
    };

    const bench::Summary loading = bench::compare(
        "PostEditorImages::load of 40 pictures", bench::rounds(),
        [&] { return bench::measure([&](bench::Run& r) { r.figure("previews", double(loadAll(r))); }); },
        [&] {
            bench::Run run = bench::measure([&](bench::Run& r) {
                int made = 0;
                for (const kelvast::tasks::ExportRef& ref : refs)
                    made += kelvast::publish::PostRenderer::preview(*resolve(ref), kMaxPixel).isEmpty() ? 0 : 1;
                r.ok = made == kFiles;
            });
            run.seconds /= cores;
            return run;
        });

    const bench::Summary mapped = bench::compare(
        "PostEditorImages::load beside a parallel map of the same decodes", bench::rounds(),
        [&] { return bench::measure([&](bench::Run& r) { loadAll(r); }); },
        [&] {
            return bench::measure([&](bench::Run& r) {
                QStringList paths;
                for (const kelvast::tasks::ExportRef& ref : refs)
                    paths.append(*resolve(ref));
                const QList<QImage> made = QtConcurrent::blockingMapped<QList<QImage>>(paths, [](const QString& path) {
                    return kelvast::publish::PostRenderer::picture(path, kMaxPixel);
                });
                r.ok = made.size() == kFiles;
            });
        },
        bench::RatioUse::informationOnly);
    (void)mapped;

    bench::printTarget("loader at most 1.3x the ideal parallel time of the renderer's previews",
                       loading.ok && loading.ratio <= 1.3);
    return 0;
}
