// Building the post plan page on the GUI thread, as a visit to "Postplan"
// does: 200 planned posts of the brand in the service (20 of them in the
// shown week), the page offscreen in week mode with its header, banner,
// week stepper and week view, shown and laid out, then taken down.
//   page    PostPlanPage made, shown, laid out and deleted
//   floor   the plan's post column alone over the same posts: the week
//           stepper and the week view, made, shown, laid out and deleted
// Targets: one page within a frame (16.7 ms) and within 1.5 × the floor.
//
// Run from a Release build:  bench_PostPlanPage
// QUORVEL_BENCH_ROUNDS sets the number of rounds (5).

#include "BenchSupport.h"
#include "InterfaceFonts.h"

#include "Quorvel/AppModel/AppModel.h"
#include "Quorvel/Assignments/AssignmentService.h"
#include "Quorvel/BrandService/BrandService.h"
#include "Quorvel/LibraryStore/LibraryStore.h"
#include "Quorvel/PostPlanPage/PostPlanPage.h"
#include "Quorvel/PostViews/PostWeekView.h"
#include "platform/Defaults.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTimeZone>

#include <cstdio>
#include <memory>
#include <vector>

namespace detail_postplanpagebench {

using namespace kelvast::tasks;

constexpr int kPosts = 200;
constexpr int kPagesPerRound = 20;

/// The library of the benchmark's model: empty, never scanned.
class PlanBenchLibrary : public quorvel::LibraryStore {
public:
    using LibraryStore::LibraryStore;
    void refresh() override {}
    void recheckAccess() override {}
};

class PlanBenchServices : public quorvel::AppServices {
public:
    explicit PlanBenchServices(QString arrangementFile) : m_file(std::move(arrangementFile)) {}
    std::unique_ptr<quorvel::LibraryStore> makeLibraryStore() override
    {
        quorvel::LibraryStore::Environment environment = quorvel::LibraryStore::Environment::standard();
        environment.arrangementFile = m_file;
        environment.list = [](const QString&, const std::optional<QString>&) {
            return kelvast::LibraryScanner::Scan{};
        };
        return std::make_unique<PlanBenchLibrary>(environment);
    }

private:
    QString m_file;
};

Assignment planBenchPost(int i, const QUuid& brand, const QDateTime& at, const QDateTime& now)
{
    Assignment post(QUuid::createUuid(), QStringLiteral("Post %1").arg(i), AssignmentFormat::photo, now.addDays(-60));
    post.platform = Platform::instagram;
    post.brandID = brand;
    post.status = AssignmentStatus::planned;
    post.caption = QStringLiteral("Ein Abend am See mit #licht und #wasser, Nummer %1").arg(i);
    post.postAt = at;
    const ExportRef ref{QStringLiteral("export"), *kelvast::RelativePath::make(QStringLiteral("Exporte/%1.jpg").arg(i)),
                        QStringLiteral("hash-%1").arg(i)};
    post.postPages = {PostPage({PostItem{ref, {}}}, PostLayoutKind::fill)};
    return post;
}

} // namespace detail_postplanpagebench

int main(int argc, char** argv)
{
    using namespace detail_postplanpagebench;
    kelvast::bench::startToolRunner();
    QTemporaryDir benchHome;
    kelvast::bench::useHome(benchHome.path().toStdString());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    kelvast::bench::useInterfaceFonts();

    QTemporaryDir home;
    kelvast::platform::Defaults defaults(home.filePath(QStringLiteral("defaults.json")));
    kelvast::platform::Defaults::setStandard(&defaults);
    PlanBenchServices services(home.filePath(QStringLiteral("support/arrangement.json")));
    quorvel::AppModel model(&services);

    // The brand, stored in the library as the brand screens store it.
    const QString library = home.filePath(QStringLiteral("Bibliothek"));
    QDir().mkpath(library);
    const auto settle = [](auto future) {
        while (!future.isFinished())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        return future;
    };
    model.brands().useLibrary(library);
    settle(model.brands().reload());
    const std::optional<BrandProfile> made = settle(model.brands().createBrand(QStringLiteral("Nordlicht"))).result();
    if (!made) {
        std::printf("the brand could not be stored\n");
        return 1;
    }
    settle(model.brands().updateBrand(made->id, [](BrandProfile& b) {
        b.timeZoneID = QStringLiteral("Europe/Berlin");
        b.setHandle(QStringLiteral("nordlicht"), Platform::instagram);
    }));
    while (model.brands().activeBrands().isEmpty()
           || !model.brands().activeBrands().first().handle(Platform::instagram))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    const BrandProfile brand = model.brands().activeBrands().first();
    const QTimeZone zone = brand.timeZone();
    // Monday, 3 March 2031, 08:00 in Berlin.
    const QDateTime now(QDate(2031, 3, 3), QTime(8, 0), zone);

    // 20 posts in the shown week, the other 180 over the following weeks.
    QList<quorvel::AssignmentEntry> entries;
    for (int i = 0; i < kPosts; ++i) {
        const QDateTime at = i % 10 == 0 ? now.addSecs(3600 * (2 + (i / 10) * 8)) : now.addDays(7 + i % 90);
        entries.append(quorvel::AssignmentEntry{quorvel::AssignmentScope::solo(), planBenchPost(i, brand.id, at, now)});
    }
    model.assignments().setEntries(entries);
    QCoreApplication::processEvents();

    // The page's publishing side does nothing here: the build is timed.
    quorvel::PostPlanPublishing quiet;
    const quorvel::PostPlanPage::Clock clock = [now] { return now; };
    quorvel::ExportPreviewSource source;
    source.context = &app;
    source.resolve = [](const ExportRef&) -> std::optional<QString> { return std::nullopt; };

    // Both sides check what they built.
    bool pageOk = true;
    const auto buildPage = [&] {
        auto page = std::make_unique<quorvel::PostPlanPage>(
            model.contentPlanFaces(), &model.brands(), &model.postPublishing(), &model.postPublishing(),
            &model.postExports(), quorvel::PostPlanPage::SheetOpener{}, clock, quiet);
        page->resize(1280, 900);
        page->show();
        QCoreApplication::sendPostedEvents();
        pageOk = pageOk && page->week() && page->brand() && !page->planSummary().isEmpty();
        page.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
    bool floorOk = true;
    const auto buildColumn = [&] {
        auto holder = std::make_unique<QWidget>();
        holder->resize(1280, 900);
        auto* navigator = new quorvel::PostWeekNavigator(brand, 0, clock, holder.get());
        auto* week =
            new quorvel::PostWeekView(model.contentPlanFaces(), &model.brands(), brand, 0, source, clock, holder.get());
        navigator->move(0, 0);
        week->setGeometry(0, 40, 1280, 860);
        holder->show();
        QCoreApplication::sendPostedEvents();
        floorOk = floorOk && week->columns().size() == 7;
        holder.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
    buildPage();
    buildColumn();

    std::printf("Post plan page: %d posts of the brand in the service, %d in the shown week; each round builds\n"
                "the page %d times (made, shown, laid out, deleted), beside the week stepper and week view alone.\n",
                kPosts, kPosts / 10, kPagesPerRound);
    std::vector<double> pageMs;
    const kelvast::bench::Summary summary = kelvast::bench::compare(
        "build the post plan page", kelvast::bench::rounds(),
        [&] {
            return kelvast::bench::measure([&](kelvast::bench::Run& run) {
                double total = 0;
                for (int i = 0; i < kPagesPerRound; ++i)
                    total += kelvast::bench::timeMs(buildPage);
                pageMs.push_back(total / kPagesPerRound);
                run.figure("ms per page", total / kPagesPerRound);
                run.ok = pageOk;
            });
        },
        [&] {
            return kelvast::bench::measure([&](kelvast::bench::Run& run) {
                for (int i = 0; i < kPagesPerRound; ++i)
                    buildColumn();
                run.ok = floorOk;
            });
        });
    const double perPage = kelvast::bench::median(pageMs);
    std::printf("one page: %.2f ms (median)\n", perPage);
    kelvast::bench::printTarget("one page within a frame (16.7 ms)", summary.ok && perPage <= 16.7);
    kelvast::bench::printTarget("at most 1.5 times the floor (median)", summary.ok && summary.ratio <= 1.5);
    return 0;
}
