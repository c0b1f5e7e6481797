// The collection editor's live count on a large library.
//
//   project    an edit of one rule in a three-line draft of the shown
//              CollectionEditor (CollectionEditor::setRule), which counts
//              the draft over the gathered facts and writes the count line
//              and the summary, on the GUI thread, 10 edits per run
//   reference  10 passes over the same candidates that look each one's
//              path up in a hash set (the floor of any count)
// Target: at most 3 times the reference (median ratio). The edit's share of
// a 16.7 ms frame is printed too: over one frame, the count would have to
// move off the GUI thread.
//
// Run from a Release build:  bench_CollectionEditor [files]   (200,000)
// QUORVEL_BENCH_ROUNDS sets the number of rounds (5).

#include "BenchSupport.h"
#include "QuietStores.h"

#include "Quorvel/AppModel/AppModel.h"
#include "Quorvel/CollectionCreate/CollectionEditor.h"
#include "Quorvel/LibraryStore/LibraryStore.h"
#include "platform/Defaults.h"

#include <QApplication>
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
    quorvel::CollectionEditor editor(&model, draft);
    editor.show();
    QCoreApplication::processEvents();
    const CollectionContext context = model.collectionContext();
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
                // of a run leaves it as it started).
                for (int i = 0; i < editsPerRun; ++i) {
                    const bool posted = i % 2 == 0;
                    editor.setRule({2, 0}, CollectionRule::posted(posted));
                    run.ok = run.ok && editor.count() == (posted ? whenPosted : whenNotPosted);
                }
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

    const double perEditMs = counted.projectSeconds * 1000.0 / editsPerRun;
    std::printf("one edit: %.2f ms, %.0f %% of a 16.7 ms frame\n", perEditMs, perEditMs / 16.7 * 100.0);
    const bool close = counted.ratio <= 3;
    bench::printTarget("an edit's count at most 3 times one hash look-up per candidate (median ratio)", close);
    platform::Defaults::setStandard(nullptr);
    std::printf("\n%s\n", close && counted.ok ? "all targets met" : "some targets missed");
    return 0;
}
