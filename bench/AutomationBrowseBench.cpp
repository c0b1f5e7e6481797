// The assistant's "browse" tool on a page of 24 photos whose thumbnails the
// cache already holds in memory, called through the central model's dispatch
// as the MCP server calls it, against its floor: JPEG-encoding the same 24
// previews alone (quality 70 into a buffer), the very pictures the tool
// sends. The tool's own share is the adventure lookup, the sorting and
// filtering of the adventure's recordings with their ratings, the lines, the
// cache lookups, fitting the cached picture (rendered for a doubled screen
// scale) into 220 pixels, and the answer.
//
// A second comparison, for information, puts the fitting into the
// reference as well (halve the cached picture, then encode), which leaves
// the tool only its bookkeeping.
//
// Run from a Release build:  bench_AutomationBrowse
// QUORVEL_BENCH_ROUNDS sets the number of rounds (7).

#include "BenchSupport.h"
#include "CameraPicture.h"

#include "Quorvel/AppModel/AppModel.h"
#include "Quorvel/AutomationService/AutomationService.h"
#include "Quorvel/LibraryStore/LibraryStore.h"
#include "Quorvel/Ratings/Ratings.h"
#include "Quorvel/Thumbnails/ThumbnailCache.h"
#include "files/ImageAnalyzer.h"
#include "platform/Defaults.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFutureWatcher>
#include <QImageReader>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace detail_automationbrowsebench {

using namespace kelvast;

/// The adventure's recordings; the page is the second 24 of them.
constexpr int kPhotos = 96;
constexpr int kPage = 24;
constexpr int kOffset = 24;
/// Calls per timed run, so that one run is long enough to time.
constexpr int kCalls = 10;
/// What the tool asks of the cache and how it sends the previews.
constexpr double kSide = 220;
constexpr int kQuality = 70;

const QString kAdventure = QStringLiteral("2026/Dolomiten");

class BenchLibrary : public quorvel::LibraryStore {
public:
    void open(const QString& folder, QList<LibraryFile> files, QList<Trip> trips)
    {
        setFolder(folder);
        setFiles(std::move(files));
        setTrips(std::move(trips));
        setState(State::ready);
    }
    void refresh() override {}
    void recheckAccess() override {}
};

class BenchServices : public quorvel::AppServices {
public:
    BenchLibrary* library = nullptr;
    std::unique_ptr<quorvel::VolumeMonitor> makeVolumeMonitor() override
    {
        return std::make_unique<quorvel::VolumeMonitor>(quorvel::VolumeMonitor::Scan{});
    }
    std::unique_ptr<quorvel::LibraryStore> makeLibraryStore() override
    {
        auto made = std::make_unique<BenchLibrary>();
        library = made.get();
        return made;
    }
};

/// The future's value, the GUI thread waiting in its event loop meanwhile
/// (asleep between events, as in the program).
template <typename T> T awaited(QFuture<T> future)
{
    QEventLoop loop;
    QFutureWatcher<T> watcher;
    QObject::connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
    watcher.setFuture(future);
    if (!future.isFinished())
        loop.exec();
    return future.result();
}

/// The JPEG previews of an answer.
QList<QByteArray> browseJpegsOf(const MCPToolResult& result)
{
    QList<QByteArray> jpegs;
    for (const MCPContent& content : result.content) {
        if (const auto* image = std::get_if<MCPContent::Image>(&content.value)) {
            if (image->mimeType == QStringLiteral("image/jpeg"))
                jpegs << image->data;
        }
    }
    return jpegs;
}

/// The picture the tool sends for a cached thumbnail: fitted into 220
/// pixels when larger, the same way the tool fits it.
QImage browseFitted(const QImage& cached)
{
    return ImageAnalyzer::fitted(cached, int(kSide));
}

/// The reference's unit of work: one picture as JPEG into a buffer.
qsizetype browseEncoded(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "JPG", kQuality))
        return 0;
    return bytes.size();
}

} // namespace detail_automationbrowsebench

int main(int argc, char** argv)
{
    using namespace detail_automationbrowsebench;
    namespace bench = kelvast::bench;
    bench::startToolRunner();
    QTemporaryDir home;
    bench::useHome(home.path().toStdString());
    QCoreApplication app(argc, argv);
    kelvast::platform::Defaults defaults(home.filePath(QStringLiteral("defaults.json")));
    kelvast::platform::Defaults::setStandard(&defaults);
    const int rounds = bench::rounds(7);

    // One adventure of real JPEGs from a camera-like picture, landscape and
    // every fourth one upright, two minutes apart.
    const QString folder = home.filePath(QStringLiteral("Bibliothek"));
    QDir().mkpath(QDir(folder).filePath(kAdventure));
    const QImage landscape = bench::cameraPicture(2400, 1600);
    const QImage upright = bench::cameraPicture(1600, 2400);
    Trip trip;
    trip.folder = kAdventure;
    trip.title = QStringLiteral("Dolomiten");
    const QDateTime start = QDateTime::fromString(QStringLiteral("2026-07-04T07:30:00Z"), Qt::ISODate);
    for (int i = 0; i < kPhotos; ++i) {
        const QString relative = kAdventure + QStringLiteral("/IMG_%1.JPG").arg(4000 + i);
        const QString absolute = QDir(folder).filePath(relative);
        if (!(i % 4 == 3 ? upright : landscape).save(absolute, "JPG", 90)) {
            std::fprintf(stderr, "the photos could not be written\n");
            return 1;
        }
        LibraryFile file;
        file.path = *RelativePath::make(relative);
        file.size = QFileInfo(absolute).size();
        file.modified = QFileInfo(absolute).lastModified();
        MediaFacts facts;
        facts.kind = MediaKind::photo;
        facts.captured = start.addSecs(qint64(i) * 120);
        trip.facts.insert(file.path, facts);
        trip.photos << file;
    }

    // The cache outlives the model, whose preview hook reaches it.
    quorvel::ThumbnailCache cache(home.filePath(QStringLiteral("thumbs")));
    BenchServices services;
    quorvel::AppModel model(&services);
    int requests = 0;
    model.previewImage = [&cache, &requests](const QString& path, double side, QObject* context,
                                             quorvel::AutomationLibraryModel::ThumbnailDone done) {
        ++requests;
        cache.image(path, side, context, [done](std::optional<QImage> image) { done(image); });
    };
    services.library->open(folder, trip.photos, {trip});
    QCoreApplication::processEvents();
    model.ratings().waitForReads();
    // Every third recording rated, so the lines show stars.
    for (int i = 0; i < kPhotos; i += 3)
        model.ratings().set(1 + i % 5, trip.photos[i].path.string());
    model.ratings().waitForReads();
    QCoreApplication::processEvents();

    const JSONValue::Object arguments{{QStringLiteral("id"), JSONValue(kAdventure)},
                                      {QStringLiteral("offset"), JSONValue(qint64(kOffset))},
                                      {QStringLiteral("limit"), JSONValue(qint64(kPage))}};
    quorvel::AutomationService& service = model.automation();
    const auto browse = [&] {
        return awaited(
            service.handleToolCall(MCPToolCall{QStringLiteral("browse"), arguments, QStringLiteral("0a1b2c3d4e5f")}));
    };

    // Warm the cache: one untimed call renders the page's thumbnails.
    const MCPToolResult warm = browse();
    cache.waitForIdle();
    QCoreApplication::processEvents();
    const QList<QByteArray> warmJpegs = browseJpegsOf(warm);
    if (warm.isError || warmJpegs.size() != kPage) {
        std::fprintf(stderr, "the warming call gave %lld previews, not %d\n", (long long)warmJpegs.size(), kPage);
        return 1;
    }

    // The page's thumbnails as the cache holds them, and the pictures the
    // tool makes of them.
    QList<QImage> cached;
    QList<QImage> sent;
    for (int i = kOffset; i < kOffset + kPage; ++i) {
        const QString absolute = QDir(folder).filePath(trip.photos[i].path.string());
        if (!cache.inMemory(absolute, kSide)) {
            std::fprintf(stderr, "the cache does not hold %s\n", qPrintable(absolute));
            return 1;
        }
        cache.image(absolute, kSide, &app, [&cached](std::optional<QImage> image) {
            if (image)
                cached << *image;
        });
    }
    if (cached.size() != kPage) {
        std::fprintf(stderr, "the cache answered %lld of %d thumbnails at once\n", (long long)cached.size(), kPage);
        return 1;
    }
    for (const QImage& image : cached)
        sent << browseFitted(image);
    // The previews the tool sent are these pictures.
    for (int i = 0; i < kPage; ++i) {
        QBuffer buffer;
        buffer.setData(warmJpegs[i]);
        QImageReader reader(&buffer, "jpeg");
        const QImage decoded = reader.read();
        if (decoded.size() != sent[i].size()) {
            std::fprintf(stderr, "preview %d is %dx%d, the fitted thumbnail %dx%d\n", i, decoded.width(),
                         decoded.height(), sent[i].width(), sent[i].height());
            return 1;
        }
    }
    const int rendersAfterWarming = cache.renders();
    const int diskLoadsAfterWarming = cache.diskLoads();
    std::printf("browse: %d of %d photos, page %d–%d; cached thumbnails %dx%d, sent %dx%d\n", kPage, kPhotos,
                kOffset + 1, kOffset + kPage, cached.first().width(), cached.first().height(), sent.first().width(),
                sent.first().height());
    std::printf("%d calls per timed run\n", kCalls);

    const auto project = [&] {
        return bench::measure([&](bench::Run& r) {
            requests = 0;
            qsizetype bytes = 0;
            bool ok = true;
            for (int call = 0; call < kCalls; ++call) {
                const MCPToolResult result = browse();
                const QList<QByteArray> jpegs = browseJpegsOf(result);
                ok = ok && !result.isError && jpegs.size() == kPage;
                for (const QByteArray& jpeg : jpegs)
                    bytes += jpeg.size();
            }
            r.ok = ok && requests == kCalls * kPage && cache.renders() == rendersAfterWarming
                && cache.diskLoads() == diskLoadsAfterWarming;
            r.figure("preview KiB per call", double(bytes) / kCalls / 1024);
        });
    };

    const bench::Summary summary = bench::compare(
        "browse, 24 previews from a warm cache, against encoding the 24 sent pictures", rounds, project, [&] {
            return bench::measure([&](bench::Run& r) {
                qsizetype bytes = 0;
                int made = 0;
                for (int call = 0; call < kCalls; ++call) {
                    for (const QImage& image : sent) {
                        const qsizetype size = browseEncoded(image);
                        bytes += size;
                        made += size > 0 ? 1 : 0;
                    }
                }
                r.ok = made == kCalls * kPage;
                r.figure("preview KiB per call", double(bytes) / kCalls / 1024);
            });
        });

    const bench::Summary fitted = bench::compare(
        "browse against halving and encoding the 24 cached thumbnails (information)", rounds, project,
        [&] {
            return bench::measure([&](bench::Run& r) {
                int made = 0;
                for (int call = 0; call < kCalls; ++call) {
                    for (const QImage& image : cached)
                        made += browseEncoded(browseFitted(image)) > 0 ? 1 : 0;
                }
                r.ok = made == kCalls * kPage;
            });
        },
        bench::RatioUse::informationOnly);

    std::printf("per call: browse %.3f ms, encoding alone %.3f ms, fitting and encoding %.3f ms\n",
                summary.projectSeconds * 1000 / kCalls, summary.referenceSeconds * 1000 / kCalls,
                fitted.referenceSeconds * 1000 / kCalls);
    bench::printTarget("browse of 24 cached previews ≤ 1.3× JPEG-encoding the same 24 pictures",
                       summary.ok && summary.ratio <= 1.3);
    kelvast::platform::Defaults::setStandard(nullptr);
    return summary.ok && fitted.ok ? 0 : 1;
}
