// Rebuilding the post plan's week view after one assignment changed: 5,000
// assignments in the service, 20 of them the brand's posts in the shown
// week, the view offscreen on the GUI thread as the application runs it.
// Each round changes the title of one post of the week through the service
// (as a save publishes it) and times the view's reaction to the change
// signal: reading all entries, the week's days and progress, the missed
// posts, and the one card made again.
//   week    PostWeekView::refresh after the change, as the signal runs it
//   floor   PostWeek::days alone over the same 5,000 assignments
// Targets: the rebuild within one frame (16.7 ms) and within 3 × the floor.
//
// Run from a Release build:  bench_PostWeekView
// QUORVEL_BENCH_ROUNDS sets the number of rounds (5).

#include "BenchSupport.h"
#include "InterfaceFonts.h"

#include "Quorvel/AppModel/AppModel.h"
#include "Quorvel/Assignments/AssignmentService.h"
#include "Quorvel/LibraryStore/LibraryStore.h"
#include "Quorvel/PostViews/PostCard.h"
#include "Quorvel/PostViews/PostWeekView.h"
#include "platform/Defaults.h"
#include "tasks/PostWeek.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTimeZone>

#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

namespace detail_postweekviewbench {

using namespace kelvast::tasks;

constexpr int kEntries = 5000;
constexpr int kWeekPosts = 20;
constexpr int kChanges = 50;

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

Assignment makePost(int i, const QUuid& brand, const QDateTime& at, const QDateTime& now)
{
    Assignment post(QUuid::createUuid(), QStringLiteral("Post %1").arg(i), AssignmentFormat::photo, now.addDays(-60));
    post.platform = Platform::instagram;
    post.brandID = brand;
    post.status = AssignmentStatus::planned;
    post.caption = QStringLiteral("Ein Abend am See mit #licht #wasser und #stille, Nummer %1").arg(i);
    post.postAt = at;
    const ExportRef ref{QStringLiteral("export"), *kelvast::RelativePath::make(QStringLiteral("Exporte/%1.jpg").arg(i)),
                        QStringLiteral("hash-%1").arg(i)};
    post.postPages = {PostPage({PostItem{ref, {}}}, PostLayoutKind::fill)};
    return post;
}

} // namespace detail_postweekviewbench

int main(int argc, char** argv)
{
    using namespace detail_postweekviewbench;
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
    brand.timeZoneID = QStringLiteral("Europe/Berlin");
    brand.goals = {RhythmGoal(std::nullopt, 5)};
    const QTimeZone zone = brand.timeZone();
    // Monday, 3 March 2031, 08:00 in Berlin.
    const QDateTime now(QDate(2031, 3, 3), QTime(8, 0), zone);
    const QUuid otherBrand = QUuid::createUuid();

    // 20 posts of the brand in the shown week, 980 of it in other weeks, and
    // 4,000 of another brand, interleaved as a service would hold them.
    QList<quorvel::AssignmentEntry> entries;
    QList<int> weekIndexes;
    for (int i = 0; i < kEntries; ++i) {
        Assignment post;
        if (i % 250 == 0) {
            post = makePost(i, brand.id, now.addSecs(3600 * (2 + (i / 250) * 7)), now);
            weekIndexes.append(i);
        } else if (i % 5 == 0) {
            post = makePost(i, brand.id, now.addDays(14 + i % 300), now);
        } else {
            post = makePost(i, otherBrand, now.addDays(i % 40), now);
        }
        entries.append(quorvel::AssignmentEntry{quorvel::AssignmentScope::solo(), post});
    }
    QList<Assignment> all;
    for (const quorvel::AssignmentEntry& entry : entries)
        all.append(entry.assignment);
    if (weekIndexes.size() != kWeekPosts) {
        std::printf("the week does not hold %d posts\n", kWeekPosts);
        return 1;
    }

    QTemporaryDir home;
    kelvast::platform::Defaults defaults(home.filePath(QStringLiteral("defaults.json")));
    kelvast::platform::Defaults::setStandard(&defaults);
    BenchServices services(home.filePath(QStringLiteral("support/arrangement.json")));
    quorvel::AppModel model(&services);
    model.assignments().setEntries(entries);
    QCoreApplication::processEvents();

    quorvel::ExportPreviewSource source;
    source.context = &app;
    source.resolve = [](const ExportRef&) -> std::optional<QString> { return std::nullopt; };
    // The view's own reaction to the change signal: the slots connected
    // just before and just after the view's own.
    std::chrono::steady_clock::time_point signalled;
    double reaction = 0;
    QObject::connect(&model.assignments(), &quorvel::AssignmentService::entriesChanged,
                     [&signalled] { signalled = std::chrono::steady_clock::now(); });
    quorvel::PostWeekView view(model.contentPlanFaces(), &model.brands(), brand, 0, source, [now] { return now; });
    QObject::connect(&model.assignments(), &quorvel::AssignmentService::entriesChanged, [&signalled, &reaction] {
        reaction = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - signalled).count();
    });
    view.resize(1200, 900);
    view.show();
    QCoreApplication::processEvents();
    int shownCards = 0;
    for (const quorvel::PostDayColumn* column : view.columns())
        shownCards += int(column->cards().size());
    if (shownCards != kWeekPosts) {
        std::printf("the week view shows %d cards, not %d\n", shownCards, kWeekPosts);
        return 1;
    }

    std::printf("Week view: %d assignments in the service, %d of them in the shown week; one post's title changed\n"
                "per step (%d steps per round), the view rebuilt from the change signal, beside PostWeek::days\n"
                "alone over the same assignments.\n",
                kEntries, kWeekPosts, kChanges);

    int step = 0;
    std::vector<double> weekMs;
    std::vector<double> floorMs;
    std::vector<double> computeMs;
    const kelvast::bench::Summary summary = kelvast::bench::compare(
        "rebuild the week after one change", kelvast::bench::rounds(),
        [&] {
            return kelvast::bench::measure([&](kelvast::bench::Run& run) {
                double total = 0;
                for (int i = 0; i < kChanges; ++i) {
                    const int index = weekIndexes[step % kWeekPosts];
                    ++step;
                    entries[index].assignment.title = QStringLiteral("Post %1 · %2").arg(index).arg(step);
                    model.assignments().setEntries(entries);
                    total += reaction;
                    // The replaced card goes with the next turn of the loop.
                    total += kelvast::bench::timeMs(
                        [] { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); });
                }
                weekMs.push_back(total / kChanges);
                run.figure("ms per rebuild", total / kChanges);
                // The same reaction to a change of another brand's post: the
                // week is computed again, but no card is made.
                double computed = 0;
                for (int i = 0; i < kChanges; ++i) {
                    quorvel::AssignmentEntry& other = entries[1 + (step % 200) * 5 + 1];
                    ++step;
                    other.assignment.title = QStringLiteral("Andere %1").arg(step);
                    model.assignments().setEntries(entries);
                    computed += reaction;
                }
                computeMs.push_back(computed / kChanges);
                run.ok = view.card(entries[weekIndexes[(step - 1) % kWeekPosts]].assignment.id) != nullptr;
            });
        },
        [&] {
            return kelvast::bench::measure([&](kelvast::bench::Run& run) {
                double total = 0;
                qsizetype placed = 0;
                for (int i = 0; i < kChanges; ++i)
                    total += kelvast::bench::timeMs([&] {
                        const QList<PostDays::Day> days = PostWeek::days(all, brand, now, 0);
                        for (const PostDays::Day& day : days)
                            placed += day.posts.size();
                    });
                floorMs.push_back(total / kChanges);
                run.ok = placed == qsizetype(kChanges) * kWeekPosts;
            });
        },
        kelvast::bench::RatioUse::informationOnly);
    if (!summary.ok)
        return 1;
    // The ratio of each round's means, then the median of the rounds.
    std::vector<double> ratios;
    for (std::size_t i = 0; i < weekMs.size() && i < floorMs.size(); ++i)
        ratios.push_back(weekMs[i] / floorMs[i]);
    const double ratio = kelvast::bench::median(ratios);
    const double perRebuild = kelvast::bench::median(weekMs);
    const double floor = kelvast::bench::median(floorMs);
    kelvast::bench::recordRatio(ratio);
    std::printf("per rebuild: week view %.3f ms = %.3f of a 16.7 ms frame; PostWeek::days alone %.3f ms; "
                "ratio %.2f (median of the rounds)\n",
                perRebuild, perRebuild / 16.7, floor, ratio);
    std::printf("of it without a card made again (another brand's post changed): %.3f ms\n",
                kelvast::bench::median(computeMs));
    kelvast::bench::printTarget("the rebuild within one frame (16.7 ms)", perRebuild <= 16.7);
    kelvast::bench::printTarget("the rebuild within 3 × PostWeek::days alone", ratio <= 3);
    return 0;
}
