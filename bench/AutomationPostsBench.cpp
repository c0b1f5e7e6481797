// The assistant's list of unplanned exports with 40 previews of 24 MP JPEGs,
// beside making the same 40 previews with the renderer directly, one after
// the other on one thread: the tool's own share is the ledger reading, the
// lines, the hops between the GUI thread and the worker and the answer.
#include "BenchSupport.h"
#include "CameraPicture.h"

#include "Quorvel/Assignments/AssignmentService.h"
#include "Quorvel/AutomationService/AutomationPosts.h"
#include "Quorvel/AutomationService/AutomationService.h"
#include "Quorvel/BrandService/BrandService.h"
#include "Quorvel/EditedStore/EditedStore.h"
#include "Quorvel/ExportWatch/ExportWatchStore.h"
#include "Quorvel/LibraryStore/LibraryStore.h"
#include "Quorvel/Protection/Protection.h"
#include "Quorvel/Team/TeamService.h"
#include "Quorvel/WorkflowStore/WorkflowStore.h"

#include "KelvastCloud/OneDriveService.h"
#include "publish/PostRenderer.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFutureWatcher>
#include <QImageWriter>
#include <QTemporaryDir>

#include <cstdio>

namespace detail_automationpostsbench {

using namespace kelvast;

// Serves as the number of files written, as the limit passed to the tool and as the number of
// images expected back, so the three cannot drift apart.
constexpr int kExports = 40;

class BenchLibrary : public quorvel::LibraryStore {
public:
    // Opens the library without files or trips: the exports lie in a folder of their own, and the
    // library only has to be ready.
    void open(const QString& folder)
    {
        setFolder(folder);
        setState(State::ready);
    }
    void refresh() override {}
    void recheckAccess() override {}
};

/// The model surface over real stores, also the export watch's model (so
/// the watch resolves its references).
class BenchModel : public QObject, public quorvel::AutomationModel, public quorvel::ExportWatchModel {
public:
    BenchModel() : m_protection(m_library, m_oneDrive) {}
    quorvel::LibraryStore& library() override { return m_library; }
    quorvel::AssignmentService& assignments() override { return m_assignments; }
    quorvel::BrandService& brands() override { return m_brands; }
    quorvel::ExportWatchStore& exportWatch() override { return m_exports; }
    quorvel::Protection& protection() override { return m_protection; }
    OneDriveService& oneDrive() override { return m_oneDrive; }
    quorvel::TeamService& team() override { return m_team; }
    QStringList cardNames() const override { return {}; }
    void askForAttention() override {}
    void showTodayInFront() override {}
    // The watch knows its model by the ExportWatchModel interface, which is not a QObject here;
    // this hands it the object behind it.
    QObject* exportWatchModelObject() override { return this; }
    quorvel::EditedStore& edited() override { return m_edited; }
    quorvel::WorkflowStore& workflow() override { return m_workflow; }
    void showToast(const QString&, const QString&, bool) override {}

    BenchLibrary& store() { return m_library; }

private:
    BenchLibrary m_library;
    quorvel::AssignmentService m_assignments;
    quorvel::BrandService m_brands;
    quorvel::ExportWatchStore m_exports;
    quorvel::EditedStore m_edited;
    quorvel::WorkflowStore m_workflow;
    // Must stay above m_protection and m_team, which are both constructed from it.
    OneDriveService m_oneDrive;
    quorvel::Protection m_protection;
    quorvel::TeamService m_team{m_oneDrive};
};

/// The future's value, the GUI thread waiting in its event loop meanwhile
/// (asleep between events, as in the program).
template <typename T> T awaited(QFuture<T> future)
{
    QEventLoop loop;
    QFutureWatcher<T> watcher;
    QObject::connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
    watcher.setFuture(future);
    // A future that is already done needs no loop. Otherwise the finished signal, connected before
    // setFuture, ends the loop even if the work completes just after this check.
    if (!future.isFinished())
        loop.exec();
    return future.result();
}

} // namespace detail_automationpostsbench

int main(int argc, char** argv)
{
    using namespace detail_automationpostsbench;
    namespace bench = kelvast::bench;
    QTemporaryDir home;
    bench::useHome(home.path().toStdString());
    QCoreApplication app(argc, argv);

    const QString library = home.filePath(QStringLiteral("Bibliothek"));
    const QString exports = home.filePath(QStringLiteral("Exporte"));
    QDir().mkpath(library);
    // Both folders exist before the library is opened and the watch is given its folder.
    QDir().mkpath(exports);
    BenchModel model;
    model.store().open(library);
    quorvel::ExportWatchStore& watch = model.exportWatch();
    // The watch gets its model before a folder is added or an export recorded, so it can resolve
    // references from the start.
    watch.start(&model);
    watch.add(exports);

    QStringList files;
    // Drawn once and written 40 times, since only the decoding and scaling of a full-size picture
    // matter here. 6000 × 4000 pixels are the 24 MP of the title.
    const QImage picture = bench::cameraPicture(6000, 4000);
    for (int i = 0; i < kExports; ++i) {
        // Pads the number to two digits, as in export-07.jpg, so the order by name is also the
        // order by number.
        const QString path = exports + QStringLiteral("/export-%1.jpg").arg(i, 2, 10, QLatin1Char('0'));
        QImageWriter writer(path, "jpeg");
        writer.setQuality(90);
        // Without all the files neither side could reach 40 previews, so the program stops before
        // measuring.
        if (!writer.write(picture)) {
            std::fprintf(stderr, "the exports could not be written\n");
            return 1;
        }
        quorvel::ExportWatchStore::ExportFacts facts;
        // The files have the same picture, so a digest of their content could not tell them apart.
        // A distinct made-up one per file keeps the 40 records separate.
        facts.digest = QStringLiteral("export-%1").arg(i);
        facts.pixels = PixelSize{6000, 4000};
        // Enters the export directly with known facts, so the setup does not have to work them out
        // from the file.
        watch.record(path, facts, std::nullopt, std::nullopt);
        files << path;
    }
    // The limit equals the number of exports, so that the list has room for all of them.
    const kelvast::JSONValue::Object arguments{{QStringLiteral("limit"), kelvast::JSONValue(qint64(kExports))}};
    quorvel::AutomationService service;

    const bench::Summary summary = bench::compare(
        "list_unplanned_exports with 40 previews of 24 MP JPEGs", bench::rounds(),
        [&] {
            return bench::measure([&](bench::Run& r) {
                const QList<kelvast::MCPContent> contents = awaited(quorvel::AutomationPosts::listUnplannedExports(
                    quorvel::AutomationArguments(arguments), service, model));
                // Counts only the image parts of the answer; text parts add nothing. A preview
                // that is missing leaves the count below 40 and fails the round.
                int images = 0;
                for (const kelvast::MCPContent& content : contents)
                    images += std::holds_alternative<kelvast::MCPContent::Image>(content.value) ? 1 : 0;
                r.ok = images == kExports;
            });
        },
        [&] {
            return bench::measure([&](bench::Run& r) {
                // An empty result counts as a failed preview. The size is the tool's own
                // previewPixels, so both sides scale the same files to the same bound.
                int made = 0;
                for (const QString& file : files)
                    made +=
                        publish::PostRenderer::preview(file, quorvel::AutomationPosts::previewPixels).isEmpty() ? 0 : 1;
                r.ok = made == kExports;
            });
        });
    bench::printTarget("list_unplanned_exports with 40 previews ≤ 1.15× the renderer alone", summary.ratio <= 1.15);
    // Depends on the checks of both sides, not on the ratio, which is only printed against its
    // target.
    return summary.ok ? 0 : 1;
}
