// Scrolling the post plan's profile grid: a brand with 300 planned posts,
// each with a cover, in a 520 × 800 scroll area offscreen, scrolled from the
// top to the bottom in steps of 60 points. Each frame is the scroll step and
// the repaint of the scroll area's viewport it leads to, tiles made on the
// way included (their covers render on the pool and come back later, as in
// the application).
//   grid    the PostGridView with its tiles, covers, badges and borders
//   floor   the same scroll over a grid of the same size whose tiles are a
//           flat colour painted by one widget, measured in the same run
// Target: the longest frame of the grid under 16.7 ms (one frame at 60 Hz).
// The longest frames of both and the number of cover loads started (only
// tiles that came into view) are printed.
//
// Run from a Release build:  bench_PostGridView
// QUORVEL_BENCH_ROUNDS sets the number of rounds (5).

#include "BenchSupport.h"
#include "InterfaceFonts.h"

#include "Quorvel/AppModel/AppModel.h"
#include "Quorvel/Assignments/AssignmentService.h"
#include "Quorvel/LibraryStore/LibraryStore.h"
#include "Quorvel/PostViews/PostGridView.h"
#include "platform/Defaults.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTimeZone>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <memory>

namespace detail_postgridviewbench {

using namespace kelvast::tasks;

constexpr int kPosts = 300;
constexpr int kStep = 60;

/// The library of the benchmark's model: empty, never scanned.
class BenchLibrary : public quorvel::LibraryStore {
public:
    using LibraryStore::LibraryStore;
    void refresh() override {}
    void recheckAccess() override {}
};

class BenchServices : public quorvel::AppServices {
public:
    explicit BenchServices(QString arrangementFile) : m_file(std::move(arrangementFile)) {}
    std::unique_ptr<quorvel::LibraryStore> makeLibraryStore() override
    {
        quorvel::LibraryStore::Environment environment = quorvel::LibraryStore::Environment::standard();
        environment.arrangementFile = m_file;
        environment.list = [](const QString&, const std::optional<QString>&) {
            return kelvast::LibraryScanner::Scan{};
        };
        return std::make_unique<BenchLibrary>(environment);
    }

private:
    QString m_file;
};

/// The flat grid of the floor: the same tile rectangles, one colour each.
class FlatGrid : public QWidget {
public:
    explicit FlatGrid(int count) : m_count(count)
    {
        const double tile = (quorvel::PostGridView::gridWidth - 2 * quorvel::PostGrid::gap) / 3;
        m_tile = QSizeF(tile, tile / 0.8);
        const int rows = (count + 2) / 3;
        setFixedSize(quorvel::PostGridView::gridWidth, int(rows * (m_tile.height() + 3)));
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QPainter painter(this);
        for (int i = 0; i < m_count; ++i) {
            const QRectF rect((i % 3) * (m_tile.width() + 3), (i / 3) * (m_tile.height() + 3), m_tile.width(),
                              m_tile.height());
            if (rect.intersects(event->rect()))
                painter.fillRect(rect, QColor::fromHsv((i * 37) % 360, 120, 200));
        }
    }

private:
    int m_count;
    QSizeF m_tile;
};

QByteArray coverJpeg()
{
    QImage image(384, 480, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 384, 480);
    gradient.setColorAt(0, QColor(30, 80, 160));
    gradient.setColorAt(1, QColor(230, 150, 60));
    painter.fillRect(image.rect(), gradient);
    painter.end();
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "jpeg", 90);
    return data;
}

/// Scrolls `area` from top to bottom in fixed steps; the longest frame in ms.
double scrollThrough(QScrollArea& area)
{
    QScrollBar* bar = area.verticalScrollBar();
    bar->setValue(0);
    QCoreApplication::processEvents();
    double longest = 0;
    for (int value = 0; value <= bar->maximum() + kStep; value += kStep) {
        longest = std::max(longest, kelvast::bench::timeMs([&] {
                               bar->setValue(std::min(value, bar->maximum()));
                               QCoreApplication::processEvents();
                               area.viewport()->repaint();
                           }));
    }
    return longest;
}

} // namespace detail_postgridviewbench

int main(int argc, char** argv)
{
    using namespace detail_postgridviewbench;
    kelvast::bench::startToolRunner();
    QTemporaryDir benchHome;
    kelvast::bench::useHome(benchHome.path().toStdString());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    kelvast::bench::useInterfaceFonts();

    BrandProfile brand;
    brand.id = QUuid::createUuid();
    brand.name = QStringLiteral("Nordlicht");
    brand.setHandle(QStringLiteral("nordlicht"), Platform::instagram);
    const QDateTime now(QDate(2031, 5, 1), QTime(9, 0), QTimeZone::utc());
    QList<Assignment> posts;
    for (int i = 0; i < kPosts; ++i) {
        Assignment post(QUuid::createUuid(), QStringLiteral("Post %1").arg(i), AssignmentFormat::photo,
                        now.addDays(-30));
        post.platform = Platform::instagram;
        post.brandID = brand.id;
        post.status = AssignmentStatus::planned;
        post.postAt = now.addSecs(3600 * (i + 1));
        const ExportRef ref{QStringLiteral("export"),
                            *kelvast::RelativePath::make(QStringLiteral("Exporte/%1.jpg").arg(i)),
                            QStringLiteral("hash-%1").arg(i)};
        post.postPages = {PostPage({PostItem{ref, {}}}, PostLayoutKind::fill)};
        posts.append(post);
    }
    QTemporaryDir home;
    kelvast::platform::Defaults defaults(home.filePath(QStringLiteral("defaults.json")));
    kelvast::platform::Defaults::setStandard(&defaults);
    BenchServices services(home.filePath(QStringLiteral("support/arrangement.json")));
    quorvel::AppModel model(&services);
    QList<quorvel::AssignmentEntry> entries;
    for (const Assignment& post : posts)
        entries.append(quorvel::AssignmentEntry{quorvel::AssignmentScope::solo(), post});
    model.assignments().setEntries(entries);
    QCoreApplication::processEvents();
    const QList<FeedPreview::Tile> tiles = FeedPreview::profile(posts, brand, now);
    if (tiles.size() != kPosts) {
        std::printf("the posts do not make tiles\n");
        return 1;
    }

    const QByteArray jpeg = coverJpeg();
    auto decodes = std::make_shared<std::atomic<int>>(0);
    quorvel::ExportPreviewSource source;
    source.context = &app;
    source.resolve = [](const ExportRef& ref) -> std::optional<QString> { return ref.path.string(); };
    source.render = [decodes, jpeg](const QString&, bool, int) -> std::optional<QByteArray> {
        ++*decodes;
        return jpeg;
    };

    std::printf("Profile grid: %d planned posts with covers, 520 × 800 in view, scrolled top to bottom in steps "
                "of %d,\nbeside the same scroll over flat tiles painted by one widget.\n",
                kPosts, kStep);

    double gridLongest = 0;
    double floorLongest = 0;
    int lastDecodes = 0;
    qsizetype lastMade = 0;
    const kelvast::bench::Summary summary = kelvast::bench::compare(
        "scroll the profile grid", kelvast::bench::rounds(),
        [&] {
            return kelvast::bench::measure([&](kelvast::bench::Run& run) {
                *decodes = 0;
                QScrollArea area;
                area.setWidgetResizable(true);
                area.resize(520, 800);
                auto* view = new quorvel::PostGridView(model.contentPlanFaces(), brand, source, [now] { return now; });
                area.setWidget(view);
                area.show();
                QCoreApplication::processEvents();
                QCoreApplication::processEvents();
                quorvel::PostGrid* grid = view->grid();
                if (!grid) {
                    run.ok = false;
                    return;
                }
                const double longest = scrollThrough(area);
                QThreadPool::globalInstance()->waitForDone();
                QCoreApplication::processEvents();
                gridLongest = longest;
                lastDecodes = *decodes;
                lastMade = grid->madeTiles().size();
                run.figure("longest frame ms", longest);
                run.ok = lastMade == kPosts && lastDecodes <= lastMade;
            });
        },
        [&] {
            return kelvast::bench::measure([&](kelvast::bench::Run& run) {
                QScrollArea area;
                area.resize(520, 800);
                area.setWidget(new FlatGrid(kPosts));
                area.show();
                QCoreApplication::processEvents();
                floorLongest = scrollThrough(area);
                run.figure("longest frame ms", floorLongest);
            });
        },
        kelvast::bench::RatioUse::informationOnly);
    std::printf("longest frame: grid %.2f ms (median %.2f), flat floor %.2f ms\n", gridLongest,
                summary.figure("longest frame ms"), floorLongest);
    std::printf("cover loads started: %d for %lld tiles made of %d\n", lastDecodes, static_cast<long long>(lastMade),
                kPosts);
    kelvast::bench::printTarget("the longest frame of the grid under 16.7 ms (median over the rounds)",
                                summary.figure("longest frame ms") < 16.7);
    return 0;
}
