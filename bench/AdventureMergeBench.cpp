// Planning the merge of two adventure folders through the merge sheet, and
// opening its file list.
//
//   project    the sheet's target set again: from the target choice until
//              the plan card shows (both folders listed and planned on the
//              thread pool through AdventureMergeModel, the result applied
//              and the card filled on the GUI thread), the event loop
//              turning meanwhile; then, untimed, the file list opened
//              until its animation stands, for the stalls only
//   reference  the same two folders listed with AdventureMerge::list, the
//              listings turned into merge files from the adventures' facts
//              and planned with AdventureMerge::plan, in one call on the
//              GUI thread
// Targets: the project at most 1.3 times the reference (median ratio); no
// single pass of GUI-thread work over one frame (16.7 ms), the list's
// opening included.
//
// Run from a Release build:  bench_AdventureMerge [files per folder]   (20,000)
// QUORVEL_BENCH_ROUNDS sets the number of rounds (5). Give the run its own
// TMPDIR: the folders are made below it and removed at the end.

#include "BenchSupport.h"
#include "EventLoopStall.h"
#include "InterfaceFonts.h"
#include "QuietStores.h"

#include "Quorvel/AdventurePage/AdventureMergeSheet.h"
#include "Quorvel/AppModel/AppModel.h"
#include "Quorvel/LibraryStore/LibraryStore.h"
#include "platform/Defaults.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QListView>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

using namespace kelvast;

namespace {

class BenchServices : public quorvel::AppServices {
public:
    bench::QuietLibrary* library = nullptr;
    std::unique_ptr<quorvel::VolumeMonitor> makeVolumeMonitor() override
    {
        return std::make_unique<bench::QuietMonitor>();
    }
    std::unique_ptr<quorvel::LibraryStore> makeLibraryStore() override
    {
        auto made = std::make_unique<bench::QuietLibrary>();
        library = made.get();
        return made;
    }
};

/// An adventure of `count` recordings below `library`: files on disk in
/// camera folders of 500 (a few bytes each), with their facts.
Trip makeAdventure(const QString& library, const QString& folder, const QString& title, long long count, int day,
                   const QString& prefix, QList<LibraryFile>& files)
{
    Trip trip;
    trip.folder = folder;
    trip.title = title;
    trip.year = 2026;
    const QDateTime captured(QDate(2026, 7, day), QTime(9, 0), QTimeZone::utc());
    for (long long i = 0; i < count; ++i) {
        const bool video = i % 10 == 0;
        const QString relative = QStringLiteral("%1/%2_%3.%4")
                                     .arg(i % 3 == 0 ? QStringLiteral("Handy") : QStringLiteral("Sony A7"))
                                     .arg(prefix)
                                     .arg(i)
                                     .arg(video ? QStringLiteral("MP4") : QStringLiteral("ARW"));
        const QString path = library + QLatin1Char('/') + folder + QLatin1Char('/') + relative;
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(QByteArray::number(i));
        const LibraryFile entry{*RelativePath::make(folder + QLatin1Char('/') + relative), 10, captured};
        files.append(entry);
        MediaFacts facts;
        facts.kind = video ? MediaKind::video : MediaKind::photo;
        facts.captured = captured.addSecs(i);
        facts.camera = i % 3 == 0 ? QStringLiteral("iPhone 15") : QStringLiteral("ILCE-7M4");
        facts.device = i % 3 == 0 ? Device::apple : Device::sony;
        (video ? trip.videos : trip.photos).append(entry);
        trip.facts.insert(entry.path, facts);
    }
    return trip;
}

/// Turns the event loop until `done`, asleep between events as in the
/// application (`bench::turnUntil`); the longest stretch of GUI-thread work
/// in milliseconds (the call before counts as one, `first`).
double turnUntil(const std::function<bool()>& done, double first, bool& ok)
{
    return bench::turnUntil(done, ok, first / 1000, 600'000) * 1000;
}

} // namespace

int main(int argc, char** argv)
{
    bench::startToolRunner();
    QTemporaryDir home;
    bench::useHome(home.path().toStdString());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    kelvast::bench::useInterfaceFonts();
    long long count = 20000;
    if (argc > 1)
        count = std::max(1LL, std::atoll(argv[1]));
    platform::Defaults defaults(home.filePath(QStringLiteral("defaults.json")));
    platform::Defaults::setStandard(&defaults);
    const QString library = home.filePath(QStringLiteral("Bibliothek"));

    // The import overlaps the trip by a fifth of its names: doubles and
    // clashes besides the moves.
    QList<LibraryFile> files;
    const Trip target = makeAdventure(library, QStringLiteral("2026/Alpen"), QStringLiteral("Alpen"), count, 12,
                                      QStringLiteral("DSC"), files);
    Trip source = makeAdventure(library, QStringLiteral("2026/Alpen Import"), QStringLiteral("Alpen Import"), count, 13,
                                QStringLiteral("IMP"), files);
    for (long long i = 0; i < count / 5; ++i) {
        const QString relative = QStringLiteral("%1/DSC_%2.%3")
                                     .arg(i % 3 == 0 ? QStringLiteral("Handy") : QStringLiteral("Sony A7"))
                                     .arg(i)
                                     .arg(i % 10 == 0 ? QStringLiteral("MP4") : QStringLiteral("ARW"));
        QFile file(library + QStringLiteral("/2026/Alpen Import/") + relative);
        if (file.open(QIODevice::WriteOnly))
            file.write(i % 2 == 0 ? QByteArray::number(i) : QByteArray("another size"));
    }

    BenchServices services;
    quorvel::AppModel model(&services);
    services.library->open(library, files, {target, source});

    quorvel::AdventureMergeSheet sheet(model.adventureFaces(), &model.libraryMove(), source);
    sheet.setEditors([] { return QStringList(); });
    sheet.show();
    quorvel::AdventureMergeModel& merge = sheet.merge();
    const auto planShown = [&] {
        return merge.stage() == quorvel::AdventureMergeModel::Stage::planned() && merge.plan()
            && sheet.planBlock()->isVisible();
    };
    bool warm = false;
    turnUntil(planShown, 0, warm);
    if (!warm || !merge.plan()) {
        std::printf("the first plan did not come\n");
        return 1;
    }
    const qsizetype entries = merge.plan()->moves.size() + merge.plan()->doubles.size() + merge.plan()->clashes.size()
        + merge.plan()->stays.size();
    std::printf("Adventure merge: two folders of %lld files, a plan of %lld moves, %lld doubles, %lld clashes.\n",
                count, (long long)merge.plan()->moves.size(), (long long)merge.plan()->doubles.size(),
                (long long)merge.plan()->clashes.size());
    const kelvast::AdventureMerge::Plan expected = *merge.plan();

    double worstStall = 0;
    double worstListStall = 0;
    const bench::Summary planned = bench::compare(
        "target choice to plan card (through the sheet and model)", bench::rounds(),
        [&] {
            double stall = 0;
            bench::Run run = bench::measure([&](bench::Run& run) {
                sheet.setShowsList(false);
                merge.setTarget(std::nullopt);
                QCoreApplication::processEvents();
                QElapsedTimer first;
                first.start();
                merge.setTarget(target.folder);
                bool ok = false;
                stall = turnUntil(planShown, double(first.nsecsElapsed()) / 1e6, ok);
                run.ok = ok && merge.plan() == expected;
            });
            // Then the file list, until its animation stands: its passes
            // count for the stalls, its time not for the ratio (the
            // reference opens no list).
            QElapsedTimer first;
            first.start();
            sheet.setShowsList(true);
            const double opening = double(first.nsecsElapsed()) / 1e6;
            bool opened = false;
            const double listStall = turnUntil(
                [&] {
                    return sheet.fileList()->isVisible()
                        && sheet.fileList()->height() == sheet.fileList()->sizeHint().height();
                },
                opening, opened);
            run.ok = run.ok && opened && sheet.fileList()->model()->rowCount() == entries;
            run.figure("longest GUI pass, plan (ms)", stall);
            run.figure("longest GUI pass, list (ms)", listStall);
            worstStall = std::max(worstStall, stall);
            worstListStall = std::max(worstListStall, listStall);
            return run;
        },
        [&] {
            return bench::measure([&](bench::Run& run) {
                const QDir root(library);
                const auto from = kelvast::AdventureMerge::list(root.filePath(source.folder));
                const auto to = kelvast::AdventureMerge::list(root.filePath(target.folder));
                kelvast::AdventureMerge::Plan plan = kelvast::AdventureMerge::plan(
                    quorvel::AdventureMergeModel::files(from, source), quorvel::AdventureMergeModel::files(to, target));
                plan.stays = from.stays;
                run.ok = plan == expected;
            });
        });
    std::printf("longest GUI-thread pass over all rounds: %.1f ms while planning, %.1f ms opening the list\n",
                worstStall, worstListStall);

    const bool close = planned.ratio <= 1.3;
    bench::printTarget("target choice to plan card at most 1.3 times the bare listing and planning (median ratio)",
                       close);
    const bool smooth = std::max(worstStall, worstListStall) <= 16.7;
    bench::printTarget("no GUI-thread pass over 16.7 ms, the list's opening included", smooth);
    platform::Defaults::setStandard(nullptr);
    std::printf("\n%s\n", close && smooth && planned.ok ? "all targets met" : "some targets missed");
    return 0;
}
