// The feed tab's grid for a brand with 3,000 dated Instagram posts (half
// planned, half posted, no pictures, so nothing is decoded): the tile list,
// the grid at 440 wide and the tiles of a 600-high view made, beside the
// tile list alone on the same posts (the floor: the grid cannot show tiles
// it has not listed). One thread, interleaved rounds; the median ratio decides.
// Run from a Release build:  bench_FeedPreview
// QUORVEL_BENCH_ROUNDS sets the number of rounds (5).

#include "BenchSupport.h"
#include "InterfaceFonts.h"

#include "Quorvel/BrandViews/FeedPreviewView.h"
#include "tasks/FeedPreview.h"

#include <QApplication>
#include <QTimeZone>

#include <cstdio>

namespace detail_feedpreviewbench {

using namespace kelvast;
using namespace kelvast::tasks;

constexpr int kPosts = 3'000;
constexpr int kRepeats = 20; // grids per timed run

} // namespace detail_feedpreviewbench

int main(int argc, char** argv)
{
    using namespace detail_feedpreviewbench;
    kelvast::bench::startToolRunner();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    kelvast::bench::useInterfaceFonts();

    const QUuid brand = QUuid::createUuid();
    const QDateTime base(QDate(2027, 1, 1), QTime(9, 0), QTimeZone::utc());
    QList<Assignment> posts;
    posts.reserve(kPosts);
    for (int i = 0; i < kPosts; ++i) {
        Assignment post(QUuid::createUuid(), QStringLiteral("Post %1").arg(i), AssignmentFormat::photo,
                        base.addDays(-400));
        post.status = i % 2 ? AssignmentStatus::posted : AssignmentStatus::planned;
        post.postAt = base.addSecs(qint64(i) * 3'600 * 7);
        if (i % 2)
            post.postedAt = post.postAt;
        post.platform = Platform::instagram;
        post.brandID = brand;
        posts.append(post);
    }
    const QDateTime now = QDateTime::currentDateTimeUtc();
    if (FeedPreview::tiles(posts, brand, Platform::instagram, now).size() != kPosts) {
        std::printf("the posts do not list\n");
        return 1;
    }
    std::printf("Feed grid: %d posts, %d grids per run (440 × 600 in view),\n"
                "beside the tile list alone on the same posts.\n",
                kPosts, kRepeats);

    const kelvast::bench::Summary summary = kelvast::bench::compare(
        "build the feed grid", kelvast::bench::rounds(),
        [&] {
            return kelvast::bench::measure([&](kelvast::bench::Run& run) {
                qsizetype made = 0;
                for (int r = 0; r < kRepeats; ++r) {
                    quorvel::FeedGrid grid(quorvel::ContentPlanFaces{}, nullptr,
                                           FeedPreview::tiles(posts, brand, Platform::instagram, now),
                                           Platform::instagram, {});
                    grid.resize(quorvel::FeedPreviewView::maximumGridWidth,
                                grid.heightForWidth(quorvel::FeedPreviewView::maximumGridWidth));
                    grid.setViewport(QRect(0, 0, quorvel::FeedPreviewView::maximumGridWidth, 600));
                    made += grid.madeTiles().size();
                }
                run.ok = made > 0 && made < qsizetype(100) * kRepeats;
            });
        },
        [&] {
            return kelvast::bench::measure([&](kelvast::bench::Run& run) {
                qsizetype listed = 0;
                for (int r = 0; r < kRepeats; ++r)
                    listed += FeedPreview::tiles(posts, brand, Platform::instagram, now).size();
                run.ok = listed == qsizetype(kPosts) * kRepeats;
            });
        });
    kelvast::bench::printTarget("build the grid in at most 3 times the tile list alone (median ratio)",
                                summary.ratio <= 3.0);
    return 0;
}
