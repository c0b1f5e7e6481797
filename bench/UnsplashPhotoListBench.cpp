// The own-photos page of the Unsplash studio over 5,000 photos (4,000 of
// them matched to originals in 40 adventures of 100 recordings each, a
// tenth without view numbers, some without an upload date):
//   build      the page taking a new snapshot: the origin of every original
//              against the adventures, the banner's unposted matches, the
//              rows sorted and filtered, the list model reset and the list
//              fitted to its rows
//   re-sort    the order picker changed to each order in turn (views,
//              downloads, newest): the rows again, the model reset, the list
//              fitted   reference for both: `UnsplashOwnPhotos::rows` alone
//              on the same snapshot and order (the floor)
//   scroll     one scroll step of three rows down the page in the studio's
//              scroll area (912 × 700, the list as tall as its rows), the
//              viewport rendered as the step repaints it, thumbnails already
//              in the cache   reference: a bare QPainter pass over the same
//              visible rows (hairline, picture, two lines of text, two
//              numbers)
// Targets: build and re-sort at most 1.5 times the floor (median ratio);
// a scroll step at most half a 16.7 ms frame.
//
// Run from a Release build:  bench_UnsplashPhotoList [photos]
// QUORVEL_BENCH_ROUNDS sets the number of rounds (9).

#include "BenchSupport.h"
#include "InterfaceFonts.h"

#include "Quorvel/AppModel/AppModel.h"
#include "Quorvel/LibraryStore/LibraryStore.h"
#include "Quorvel/UnsplashService/UnsplashService.h"
#include "Quorvel/UnsplashStudio/UnsplashPhotoList.h"
#include "Quorvel/UnsplashStudio/UnsplashPhotosView.h"
#include "platform/Defaults.h"
#include "unsplash/UnsplashOwnPhotos.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFontMetricsF>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimeZone>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

namespace detail_unsplashphotolistbench {

using namespace quorvel;
using kelvast::unsplash::UnsplashMatch;
using kelvast::unsplash::UnsplashOwnPhoto;
using kelvast::unsplash::UnsplashPhoto;
using kelvast::unsplash::UnsplashPhotoFilter;
using kelvast::unsplash::UnsplashPhotoOrder;

constexpr double kFrameMs = 16.7;
// This is also the divisor in originalPath, so an original's folder and the adventure that lists
// it are found by the same remainder.
constexpr int kTrips = 40;
// These recordings come on top of the originals. With 5,000 photos each adventure gets 5,000 / 40
// = 125 originals and 100 more, 225 facts in all.
constexpr int kPerTrip = 100;

// A library filled by hand: the using-declarations let main set the folder and the trips directly,
// and the two empty overrides keep a refresh or an access check from replacing them or adding file
// work to a timed run.
class BenchLibrary : public LibraryStore {
public:
    using LibraryStore::LibraryStore;
    using LibraryStore::setFolder;
    using LibraryStore::setTrips;
    void refresh() override {}
    void recheckAccess() override {}
};

class BenchServices : public AppServices {
public:
    // A borrowed pointer to the store handed out below. It is null until makeLibraryStore has run
    // and is valid only as long as the receiver keeps the store, so main uses it only after the
    // AppModel is built.
    BenchLibrary* library = nullptr;
    std::unique_ptr<LibraryStore> makeLibraryStore() override
    {
        LibraryStore::Environment environment = LibraryStore::Environment::standard();
        // The listing function answers with an empty scan whatever folder it is given, so a
        // listing made through it never reads the disk.
        environment.list = [](const QString&, const std::optional<QString>&) {
            return kelvast::LibraryScanner::Scan{};
        };
        auto made = std::make_unique<BenchLibrary>(environment);
        library = made.get();
        return made;
    }
};

class BenchService : public UnsplashService {
public:
    using UnsplashService::setSnapshot;
    using UnsplashService::UnsplashService;
    // The coroutine finishes at once without doing anything, so a sync cannot replace the snapshot
    // that the benchmark has set.
    QCoro::Task<> sync() override { co_return; }
};

QString photoID(int i)
{
    // The number is padded to six digits, so 42 becomes "ph000042x" and the ids have equal length
    // up to 999,999.
    return QStringLiteral("ph%1x").arg(i, 6, 10, QLatin1Char('0'));
}

QString originalPath(int i)
{
    // For i = 42 the remainder is 2, which gives "2025/Reise 2/IMG_00042.jpg". The folder part
    // must stay equal to the trip folder in makeTrips, or the originals would no longer lie inside
    // their adventure.
    return QStringLiteral("2025/Reise %1/IMG_%2.jpg").arg(i % kTrips).arg(i, 5, 10, QLatin1Char('0'));
}

UnsplashSnapshot makeSnapshot(int count, unsigned seed)
{
    // The generator is seeded by the caller, so the same seed and count give the same photos in
    // every run. Some draws happen only when the one before them passes its test, so adding or
    // removing a draw changes all the values that follow.
    std::mt19937 random(seed);
    UnsplashSnapshot snapshot(QStringLiteral("lena"), QDateTime::currentDateTimeUtc());
    const QDateTime start(QDate(2020, 1, 1), QTime(12, 0), QTimeZone::utc());
    for (int i = 0; i < count; ++i) {
        UnsplashPhoto photo;
        photo.id = photoID(i);
        // About one photo in ten keeps its view number unset, and further down about one in eight
        // keeps no upload date, so sorting also meets missing values.
        if (random() % 10 != 0)
            photo.views = qint64(random() % 200000);
        photo.downloads = qint64(random() % 3000);
        if (random() % 8 != 0)
            photo.uploadedAt = start.addDays(qint64(random() % 2000));
        if (random() % 3 == 0)
            photo.description = QStringLiteral("Morgenlicht über dem Tal, Blick %1").arg(i);
        photo.pageURL = QUrl(QStringLiteral("https://unsplash.com/photos/") + photo.id);
        snapshot.photos.append(photo);
        // Four of every five photos get a match, 4,000 of 5,000. The match repeats the photo's id
        // and numbers, so both sides of the snapshot agree, also where the views are missing.
        if (i % 5 != 4) {
            UnsplashMatch match;
            match.path = *kelvast::RelativePath::make(originalPath(i));
            match.photoID = photo.id;
            match.views = photo.views;
            match.downloads = photo.downloads;
            snapshot.matches.append(match);
        }
    }
    return snapshot;
}

QList<kelvast::Trip> makeTrips(int count)
{
    // The trips are made first and in order, because the loops below find a trip by its index:
    // original i goes to trips[i % kTrips].
    QList<kelvast::Trip> trips;
    for (int t = 0; t < kTrips; ++t) {
        kelvast::Trip trip;
        trip.folder = QStringLiteral("2025/Reise %1").arg(t);
        trip.title = QStringLiteral("Reise %1").arg(t);
        trips.append(trip);
    }
    // Each adventure holds its originals, and the rest of its recordings.
    for (int i = 0; i < count; ++i)
        trips[i % kTrips].facts.insert(*kelvast::RelativePath::make(originalPath(i)), kelvast::MediaFacts{});
    for (int t = 0; t < kTrips; ++t)
        for (int extra = 0; extra < kPerTrip; ++extra)
            trips[t].facts.insert(
                *kelvast::RelativePath::make(QStringLiteral("2025/Reise %1/DSC_%2.ARW").arg(t).arg(extra)),
                kelvast::MediaFacts{});
    return trips;
}

QImage thumbnailPicture()
{
    QImage image(240, 160, QImage::Format_RGB32);
    // A QImage made from a size holds uninitialised pixels, so the fill is needed to give every
    // run the same picture.
    image.fill(QColor(90, 120, 140));
    return image;
}

} // namespace detail_unsplashphotolistbench

int main(int argc, char** argv)
{
    using namespace detail_unsplashphotolistbench;
    namespace bench = kelvast::bench;
    bench::startToolRunner();
    // The number is read before QApplication sees the arguments, so it has to be the first one.
    // Text that is not a number gives 0 photos.
    const int count = argc > 1 ? std::atoi(argv[1]) : 5000;
    // The platform plugin is chosen while QApplication is constructed, so the variable must be set
    // before that. A value already in the environment is kept, which allows a run on a real
    // display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    bench::useHome(home.path().toStdString());
    QApplication app(argc, argv);
    kelvast::bench::useInterfaceFonts();
    kelvast::platform::Defaults defaults(QDir(home.path()).filePath(QStringLiteral("defaults.json")));
    kelvast::platform::Defaults::setStandard(&defaults);

    BenchServices services;
    // The model must exist before the next lines, since services.library is dereferenced there and
    // is filled only when makeLibraryStore is called.
    AppModel model(&services);
    const QString library = QDir(home.path()).filePath(QStringLiteral("Bibliothek"));
    QDir().mkpath(library);
    services.library->setFolder(library);
    services.library->setTrips(makeTrips(count));
    // Thumbnails from the cache's memory: answered at once.
    const QImage picture = thumbnailPicture();
    int thumbnailsAsked = 0;
    // The callback is called before the function returns, so a picture is there without a turn of
    // the event loop. The counter later shows how many requests the scrolling added.
    model.previewImage = [&](const QString&, double, QObject*, AppModel::ThumbnailDone done) {
        ++thumbnailsAsked;
        done(picture);
    };

    UnsplashService::Environment environment;
    environment.keychainScope = kelvast::KeychainScope::sealed;
    // Work put off through this hook is dropped, so none of it can start later in the middle of a
    // timed round.
    environment.later = [](int, QObject*, std::function<void()>) {};
    BenchService service(environment);
    service.attach(&model);
    service.setUsername(QStringLiteral("lena"));
    // Two snapshots of equal size but different seeds let each build hand the page data that
    // differs from what it shows.
    const std::array<UnsplashSnapshot, 2> snapshots{makeSnapshot(count, 7), makeSnapshot(count, 11)};
    service.setSnapshot(snapshots[0]);

    QScrollArea area;
    area.setWidgetResizable(true);
    area.setFrameShape(QFrame::NoFrame);
    area.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The policy only hides the bar. It still has a range and a value, which the scroll part below
    // uses to move the page.
    area.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* page = new UnsplashPhotosView(&model.unsplashStudio(), &service);
    // The scroll area takes ownership of the page. It is declared after the model and the service,
    // so it is destroyed before them and the page never outlives what it was given.
    area.setWidget(page);
    area.resize(912, 700);
    area.show();
    QCoreApplication::processEvents();
    UnsplashPhotoList* list = page->list();
    std::printf("Own photos page: %d photos, %lld matched, %d adventures; scroll area 912 × 700.\n", count,
                qlonglong(snapshots[0].matches.size()), kTrips);

    // Build: a new snapshot taken by the page.
    int flip = 0;
    const bench::Summary build = bench::compare(
        "build (the page takes a new snapshot)", bench::rounds(9),
        [&] {
            // The flip happens outside the timed part. It starts at 0 with snapshot 0 already set,
            // so the first build takes snapshot 1 and later ones alternate. The reference reads
            // the same flip and sorts the snapshot chosen last.
            flip ^= 1;
            return bench::measure([&](bench::Run& run) {
                service.setSnapshot(snapshots[size_t(flip)]);
                // Both conditions are read straight after the call, without an event loop turn, so
                // a run is ok only if the rows and the fitted list height are finished inside the
                // measured time.
                run.ok = page->rows().size() == count && list->height() == count * UnsplashPhotoRowDelegate::rowHeight;
            });
        },
        [&] {
            return bench::measure([&](bench::Run& run) {
                const UnsplashSnapshot& snapshot = snapshots[size_t(flip)];
                const QList<UnsplashOwnPhoto> rows =
                    kelvast::unsplash::UnsplashOwnPhotos::rows(snapshot.photos, snapshot.matches, service.portfolio(),
                                                               UnsplashPhotoOrder::views, UnsplashPhotoFilter::all);
                run.ok = rows.size() == count;
            });
        });

    // Re-sort: the picker moved on to the next order.
    const auto& orders = kelvast::unsplash::unsplashPhotoOrder::allCases;
    int next = 0;
    // Three times the usual rounds, 27 by default, is a multiple of the three orders, so the cycle
    // closes evenly.
    const bench::Summary resort = bench::compare(
        "re-sort (views → downloads → newest → …)", bench::rounds(9) * 3,
        [&] {
            // Moving on by one makes every setOrder a real change: from 0 the index runs 1, 2, 0,
            // 1, and so on. The reference uses the same index.
            next = (next + 1) % 3;
            return bench::measure([&](bench::Run& run) {
                page->setOrder(orders[size_t(next)]);
                run.ok = page->order() == orders[size_t(next)] && page->rows().size() == count;
            });
        },
        [&] {
            return bench::measure([&](bench::Run& run) {
                // The snapshot comes from the service, because the build part may have ended on
                // either of the two.
                const UnsplashSnapshot& snapshot = *service.snapshot();
                const QList<UnsplashOwnPhoto> rows =
                    kelvast::unsplash::UnsplashOwnPhotos::rows(snapshot.photos, snapshot.matches, service.portfolio(),
                                                               orders[size_t(next)], UnsplashPhotoFilter::all);
                run.ok = rows.size() == count;
            });
        });

    // Scroll: three rows per step from the middle of the list, every picture
    // in the cache before the timing starts.
    QScrollBar* bar = area.verticalScrollBar();
    const int stepPx = 3 * UnsplashPhotoRowDelegate::rowHeight;
    const int middle = bar->maximum() / 2;
    QImage target(area.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    int position = middle;
    const auto renderViewport = [&] {
        QPainter painter(&target);
        area.viewport()->render(&painter);
    };
    bar->setValue(middle);
    QCoreApplication::processEvents();
    // Forty steps of three rows start 0 to 117 rows below the middle. By default the timed part
    // has 36 rounds, so at one step per round it stays within the rows visited here. More rounds
    // would need a longer warm-up to keep first-time thumbnail requests out of the timing.
    for (int warm = 0; warm < 40; ++warm) {
        bar->setValue(middle + warm * stepPx);
        renderViewport();
    }
    // Both counters are read after the warm-up, so the later differences show only what the timed
    // scrolling asked for or made anew.
    const int askedBefore = thumbnailsAsked;
    const int madeBefore = list->rows().textsMade();
    bar->setValue(middle);
    position = middle;
    // The reference: the same visible rows painted plainly.
    const QFont titleFont = list->font();
    const auto plainPass = [&] {
        QPainter painter(&target);
        painter.setRenderHint(QPainter::Antialiasing);
        const int listTop = list->mapTo(page, QPoint(0, 0)).y();
        // Turns the scroll position into row numbers, counted from the top of the list within the
        // page. Both ends are inclusive, so rows cut by an edge of the viewport are painted too,
        // and the clamps keep the range inside the list.
        const int first = std::max(0, (position - listTop) / UnsplashPhotoRowDelegate::rowHeight);
        const int last =
            std::min(count - 1, (position - listTop + target.height()) / UnsplashPhotoRowDelegate::rowHeight);
        // The texts come from the page's own model, so the plain pass draws the same words and
        // numbers and also pays for fetching them.
        const UnsplashPhotoRows& rows = list->rows();
        for (int row = first; row <= last; ++row) {
            const int y = listTop + row * UnsplashPhotoRowDelegate::rowHeight - position;
            painter.fillRect(QRect(0, y, target.width(), 1), QColor(225, 232, 235));
            painter.drawImage(QRectF(0, y + 8, 56, 40), picture);
            painter.setFont(titleFont);
            painter.drawText(QRectF(70, y + 10, 500, 18),
                             rows.data(rows.index(row), UnsplashPhotoRows::titleRole).toString());
            painter.drawText(QRectF(70, y + 30, 500, 16),
                             rows.data(rows.index(row), UnsplashPhotoRows::detailRole).toString());
            painter.drawText(QRectF(580, y, 96, 56), Qt::AlignRight | Qt::AlignVCenter,
                             rows.data(rows.index(row), UnsplashPhotoRows::viewsRole).toString());
            painter.drawText(QRectF(676, y, 96, 56), Qt::AlignRight | Qt::AlignVCenter,
                             rows.data(rows.index(row), UnsplashPhotoRows::downloadsRole).toString());
        }
    };
    const bench::Summary scroll = bench::compare(
        "scroll step (3 rows, viewport 912 × 700 rendered)", bench::rounds(9) * 4,
        [&] {
            // The step is chosen before the clock starts and goes back to the middle when the next
            // one would pass the end. A scroll bar clamps values beyond its maximum, so without
            // this the check on bar->value() would fail there. The plain pass reads the same
            // position and paints the same rows.
            position = position + stepPx > bar->maximum() ? middle : position + stepPx;
            return bench::measure([&](bench::Run& run) {
                bar->setValue(position);
                // Rendering into an image paints within the call, while the repaint that the new
                // scroll value requests would wait for the event loop.
                renderViewport();
                run.ok = bar->value() == position;
            });
        },
        [&] {
            return bench::measure([&](bench::Run& run) {
                plainPass();
                run.ok = true;
            });
        },
        bench::RatioUse::informationOnly);
    const int askedDuringScroll = thumbnailsAsked - askedBefore;
    std::printf("thumbnails asked for: %d while warming (of %d photos), %d more while scrolling; row texts made: "
                "%d, then %d\n",
                askedBefore, count, askedDuringScroll, madeBefore, list->rows().textsMade());

    std::printf("\nbuild: %.2f ms, floor %.2f ms, ratio %.2f\n", build.projectSeconds * 1000,
                build.referenceSeconds * 1000, build.ratio);
    // A target is met only when the runs were also ok, so a fast result with wrong rows does not
    // count.
    bench::printTarget("build of 5,000 photos at most 1.5 times rows() alone", build.ok && build.ratio <= 1.5);
    std::printf("re-sort: %.2f ms, floor %.2f ms, ratio %.2f\n", resort.projectSeconds * 1000,
                resort.referenceSeconds * 1000, resort.ratio);
    bench::printTarget("re-sort of 5,000 photos at most 1.5 times rows() alone", resort.ok && resort.ratio <= 1.5);
    // Seconds become milliseconds and then frames: a step of 8.35 ms is 8.35 / 16.7 = 0.5 frame,
    // just at the limit.
    const double frames = scroll.projectSeconds * 1000 / kFrameMs;
    std::printf("scroll step: %.3f frames (%.2f ms), plain pass %.3f frames, ratio %.2f\n", frames,
                scroll.projectSeconds * 1000, scroll.referenceSeconds * 1000 / kFrameMs, scroll.ratio);
    bench::printTarget("a scroll step at most 0.5 frame of 16.7 ms", scroll.ok && frames <= 0.5);
    // The standard defaults point to a local object of main, so the pointer is cleared before that
    // object is destroyed.
    kelvast::platform::Defaults::setStandard(nullptr);
    return 0;
}
