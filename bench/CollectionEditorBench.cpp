// The collection editor's live count on a large library.
//
//   project    an edit of one rule in a three-line draft of the shown
//              CollectionEditor (CollectionEditor::setRule) until its count
//              line shows the new count: the summary on the GUI thread, the
//              count over copies of the draft and the gathered facts on the
//              editor's pool thread, 10 edits per run
//   reference  10 passes over the same candidates that look each one's
//              path up in a hash set (the floor of any count)
// Target: at most 3 times the reference (median ratio), and the GUI thread's
// part of an edit within one 16.7 ms frame. Counted on the GUI thread, one
// edit took 27 ms here (164 % of a frame), which is why it runs on the pool.
//
// Run from a Release build:  bench_CollectionEditor [files]   (200,000)
// QUORVEL_BENCH_ROUNDS sets the number of rounds (5).

#include "BenchSupport.h"
#include "InterfaceFonts.h"
#include "QuietStores.h"

#include "Quorvel/AppModel/AppModel.h"
#include "Quorvel/CollectionCreate/CollectionEditor.h"
#include "Quorvel/LibraryStore/LibraryStore.h"
#include "platform/Defaults.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QSet>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

using namespace kelvast;

namespace {

using EditorBenchLibrary = bench::QuietLibrary;
using bench::QuietMonitor;

class EditorBenchServices : public quorvel::AppServices {
public:
    EditorBenchLibrary* library = nullptr;
    std::unique_ptr<quorvel::VolumeMonitor> makeVolumeMonitor() override { return std::make_unique<QuietMonitor>(); }
    std::unique_ptr<quorvel::LibraryStore> makeLibraryStore() override
    {
        auto made = std::make_unique<EditorBenchLibrary>();
        library = made.get();
        return made;
    }
};

constexpr int editsPerRun = 10;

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
    long long count = 200000;
    if (argc > 1)
        count = std::atoll(argv[1]);
    platform::Defaults defaults(home.filePath(QStringLiteral("defaults.json")));
    platform::Defaults::setStandard(&defaults);
    const QString folder = home.filePath(QStringLiteral("Bibliothek"));

    // 400 adventures of photos and a few videos, with stages and cameras.
    QList<LibraryFile> files;
    QList<Trip> trips;
    const QDateTime base = QDateTime::fromSecsSinceEpoch(1'600'000'000, Qt::UTC);
    files.reserve(count);
    for (long long i = 0; i < count; ++i) {
        if (i % 500 == 0) {
            trips.append(Trip{});
            trips.last().folder = QStringLiteral("%1/Abenteuer %2").arg(2000 + (i / 500) % 25).arg(i / 500);
            trips.last().title = QStringLiteral("Abenteuer %1").arg(i / 500);
        }
        const bool video = i % 10 == 0;
        const RelativePath path = *RelativePath::make(
            trips.last().folder
            + QStringLiteral("/IMG_%1.%2").arg(i).arg(video ? QStringLiteral("MP4") : QStringLiteral("JPG")));
        const LibraryFile file{path, 1000000 + i % 5000, base.addSecs(i * 60)};
        files.append(file);
        MediaFacts facts;
        facts.kind = video ? MediaKind::video : MediaKind::photo;
        facts.captured = base.addSecs(i * 37 % 100'000'000);
        facts.stage = QStringLiteral("Etappe %1").arg(i % 7);
        facts.camera = i % 3 == 0 ? QStringLiteral("EOS R5") : QStringLiteral("ILCE-7M4");
        (video ? trips.last().videos : trips.last().photos).append(file);
        trips.last().facts.insert(path, facts);
    }

    EditorBenchServices services;
    quorvel::AppModel model(&services);
    services.library->open(folder, files, trips);

    // Three lines: photo or JPEG; not rejected; posted or not (the edited rule).
    const SmartCollection draft{
        QUuid::createUuid(),
        QStringLiteral("Drei Zeilen"),
        {RuleGroup({CollectionRule::kind(MediaChoice::photo), CollectionRule::fileType(FileType::jpeg)}),
         RuleGroup({CollectionRule::rating(RatingCondition::notRejected())}),
         RuleGroup({CollectionRule::posted(false), CollectionRule::camera(QStringLiteral("EOS R5"))})}};
    QElapsedTimer opening;
    opening.start();
    quorvel::CollectionEditor editor(&model.windowState(), &model.collectionFacts(), draft);
    editor.show();
    const double openMs = opening.nsecsElapsed() / 1e6;
    if (editor.isCounting()) {
        QEventLoop arrived;
        QObject::connect(&editor, &quorvel::CollectionEditor::counted, &arrived, &QEventLoop::quit);
        arrived.exec();
    }
    QElapsedTimer gathering;
    gathering.start();
    const CollectionContext context = model.collectionContext();
    const double contextMs = gathering.nsecsElapsed() / 1e6;
    gathering.restart();
    const quorvel::RuleRow::Choices choices = quorvel::RuleRow::Choices::of(context.trips);
    const double choicesMs = gathering.nsecsElapsed() / 1e6;
    const qsizetype candidates = context.candidates.size();
    const qsizetype whenNotPosted = draft.count(context);
    SmartCollection postedDraft = draft;
    postedDraft.groups[2].anyOf[0] = CollectionRule::posted(true);
    const qsizetype whenPosted = postedDraft.count(context);

    // The floor: one look-up of each candidate's path in a hash set.
    QSet<RelativePath> someSet;
    for (qsizetype i = 0; i < candidates; i += 2)
        someSet.insert(context.candidates.at(i).file.path);

    std::printf("Collection editor, the live count of a three-line draft, %lld candidates in %lld adventures.\n",
                (long long)candidates, (long long)trips.size());
    const bench::Summary counted = bench::compare(
        "10 edits of one rule, each counted (setRule)", bench::rounds(),
        [&] {
            return bench::measure([&](bench::Run& run) {
                // Alternating, so every edit changes the draft (the last one
                // of a run leaves it as it started). Each edit waits for its
                // count; the GUI thread's own part is timed apart.
                double guiSeconds = 0;
                for (int i = 0; i < editsPerRun; ++i) {
                    const bool posted = i % 2 == 0;
                    QEventLoop arrived;
                    QObject::connect(&editor, &quorvel::CollectionEditor::counted, &arrived, &QEventLoop::quit);
                    QElapsedTimer gui;
                    gui.start();
                    editor.setRule({2, 0}, CollectionRule::posted(posted));
                    guiSeconds += gui.nsecsElapsed() / 1e9;
                    if (editor.isCounting())
                        arrived.exec();
                    run.ok = run.ok && editor.count() == (posted ? whenPosted : whenNotPosted);
                }
                run.figure("gui ms per edit", guiSeconds * 1000.0 / editsPerRun);
            });
        },
        [&] {
            return bench::measure([&](bench::Run& run) {
                for (int i = 0; i < editsPerRun; ++i) {
                    qsizetype found = 0;
                    for (const CollectionHit& hit : context.candidates)
                        found += someSet.contains(hit.file.path) ? 1 : 0;
                    run.ok = run.ok && found == someSet.size();
                }
            });
        });

    std::printf("opening the editor: %.1f ms (of which the model's facts %.1f ms, the pickers' lists %.1f ms, "
                "%lld stage names)\n",
                openMs, contextMs, choicesMs, (long long)choices.stages.size());
    const double perEditMs = counted.projectSeconds * 1000.0 / editsPerRun;
    const double guiMs = counted.figure("gui ms per edit");
    std::printf("one edit until its count shows: %.2f ms; on the GUI thread: %.3f ms, %.1f %% of a 16.7 ms frame\n",
                perEditMs, guiMs, guiMs / 16.7 * 100.0);
    bench::printTarget("an edit's GUI-thread part within one 16.7 ms frame", guiMs <= 16.7);
    const bool close = counted.ratio <= 3 && guiMs <= 16.7;
    bench::printTarget("an edit's count at most 3 times one hash look-up per candidate (median ratio)", close);
    platform::Defaults::setStandard(nullptr);
    std::printf("\n%s\n", close && counted.ok ? "all targets met" : "some targets missed");
    return 0;
}
