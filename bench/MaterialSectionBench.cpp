// The "Material" group of an assignment's page with 5,000 referenced files,
// opened in a window-sized scroll area (1000 × 900) as the page shows it.
//   open       the section made, shown and painted once: the tile model,
//              the grid's layout and the painting of the tiles on screen
//   reference  a plain icon-mode list view of the same 5,000 file names, made,
//              shown and painted in the same scroll area
// Targets: the first layout within one frame of 16.7 ms (median), and no
// more thumbnails asked for than one screenful of tiles plus one row (the
// rest are asked for while scrolling). The ratio to the reference is printed.
//
// Run from a Release build:  bench_MaterialSection [files]
// QUORVEL_BENCH_ROUNDS sets the number of rounds (9).

#include "BenchSupport.h"
#include "InterfaceFonts.h"

#include "Quorvel/AppModel/AppModel.h"
#include "Quorvel/AssignmentPages/MaterialSection.h"
#include "Quorvel/Assignments/AssignmentService.h"
#include "Quorvel/LibraryStore/LibraryStore.h"
#include "Quorvel/Thumbnails/ThumbnailCache.h"
#include "platform/Defaults.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QListView>
#include <QScrollArea>
#include <QStringListModel>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace detail_materialsectionbench {

using namespace quorvel;

constexpr double frameMs = 1000.0 / 60.0;
constexpr int windowWidth = 1000;
constexpr int windowHeight = 900;

class BenchLibrary : public LibraryStore {
public:
    using LibraryStore::LibraryStore;
    using LibraryStore::setFolder;
    void refresh() override {}
    void recheckAccess() override {}
};

class BenchServices : public AppServices {
public:
    explicit BenchServices(QString arrangementFile) : m_file(std::move(arrangementFile)) {}
    BenchLibrary* library = nullptr;
    std::unique_ptr<LibraryStore> makeLibraryStore() override
    {
        LibraryStore::Environment environment = LibraryStore::Environment::standard();
        environment.arrangementFile = m_file;
        environment.list = [](const QString&, const std::optional<QString>&) {
            return kelvast::LibraryScanner::Scan{};
        };
        auto made = std::make_unique<BenchLibrary>(environment);
        library = made.get();
        return made;
    }

private:
    QString m_file;
};

QScrollArea* makeArea()
{
    auto* area = new QScrollArea;
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->resize(windowWidth, windowHeight);
    return area;
}

} // namespace detail_materialsectionbench

int main(int argc, char** argv)
{
    using namespace detail_materialsectionbench;
    namespace bench = kelvast::bench;
    bench::startToolRunner();
    const int count = argc > 1 ? std::atoi(argv[1]) : 5000;
    QTemporaryDir home;
    bench::useHome(home.path().toStdString());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    kelvast::bench::useInterfaceFonts();
    kelvast::platform::Defaults defaults(home.filePath(QStringLiteral("defaults.json")));
    kelvast::platform::Defaults::setStandard(&defaults);

    BenchServices services(home.filePath(QStringLiteral("support/arrangement.json")));
    AppModel model(&services);
    const QString library = home.filePath(QStringLiteral("Bibliothek"));
    QDir().mkpath(library);
    services.library->setFolder(library);
    ThumbnailCache cache(home.filePath(QStringLiteral("thumbnails")));

    AssignmentEntry entry;
    entry.assignment =
        kelvast::tasks::Assignment(QUuid::createUuid(), QStringLiteral("Viel Material"),
                                   kelvast::tasks::AssignmentFormat::reel, QDateTime::currentDateTimeUtc());
    QStringList names;
    for (int i = 0; i < count; ++i) {
        const QString path = QStringLiteral("2026/Alpen/Tag %1/%2_%3.%4")
                                 .arg(i / 500 + 1)
                                 .arg(i % 7 == 0 ? QStringLiteral("CLIP") : QStringLiteral("IMG"))
                                 .arg(i, 5, 10, QLatin1Char('0'))
                                 .arg(i % 7 == 0 ? QStringLiteral("MOV") : QStringLiteral("jpg"));
        entry.assignment.material << *kelvast::RelativePath::make(path);
        names << path.section(QLatin1Char('/'), -1);
    }
    if (count > 0)
        entry.assignment.briefing.cover = kelvast::tasks::BriefingCover{entry.assignment.material.first(), {}};

    qsizetype requested = 0;
    qsizetype floor = 0;
    int columns = 0;
    int cell = 0;
    // One shown window for both sides; a round puts a new section (or list)
    // into it and lets the posted layout and the paint run.
    QScrollArea* area = makeArea();
    area->setWidget(new QLabel(QStringLiteral("…")));
    area->show();
    QCoreApplication::processEvents();
    const auto openSection = [&](bench::Run& run) {
        auto* section = new MaterialSection(model.contentPlanFaces(), entry, [] {});
        section->setThumbnailCache(&cache);
        area->setWidget(section);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        requested = section->tiles()->requests();
        columns = section->grid()->columns();
        cell = MaterialGrid::cellSizeFor(section->grid()->viewport()->width()).height();
        const int viewport = area->viewport()->height();
        floor = qsizetype(columns) * (viewport / std::max(cell, 1) + 1);
        run.ok = section->tiles()->rowCount() == count;
    };
    const auto openReference = [&](bench::Run& run) {
        auto* holder = new QWidget;
        auto* list = new QListView(holder);
        auto* names_ = new QStringListModel(names, list);
        list->setViewMode(QListView::IconMode);
        list->setFlow(QListView::LeftToRight);
        list->setWrapping(true);
        list->setUniformItemSizes(true);
        list->setGridSize(QSize(140, 94));
        list->setModel(names_);
        list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        const int perRow = std::max(1, windowWidth / 140);
        list->setFixedSize(windowWidth, (count + perRow - 1) / perRow * 94);
        holder->setMinimumSize(list->size());
        area->setWidget(holder);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        run.ok = names_->rowCount() == count;
    };

    // The first layout on its own, for the frame target.
    std::vector<double> opens;
    const bench::Summary summary = bench::compare(
        "material section of " + std::to_string(count) + " files opened against a plain icon list of their names",
        bench::rounds(9),
        [&] {
            return bench::measure([&](bench::Run& run) { opens.push_back(bench::timeMs([&] { openSection(run); })); });
        },
        [&] { return bench::measure(openReference); }, bench::RatioUse::informationOnly);
    cache.waitForIdle();
    delete area;

    const double open = bench::median(opens);
    std::printf("first layout: median %.2f ms = %.2f frames of %.1f ms; %.2f times the plain list\n", open,
                open / frameMs, frameMs, summary.ratio);
    std::printf("thumbnails asked for: %lld of %d tiles; one screenful plus one row is %lld (%d columns, rows of "
                "%d px in a %d px window)\n",
                static_cast<long long>(requested), count, static_cast<long long>(floor), columns, cell, windowHeight);
    bench::recordRatio(summary.ratio);
    const bool inFrame = open <= frameMs;
    const bool lazy = requested <= floor;
    bench::printTarget("the section's first layout within one frame of 16.7 ms", inFrame);
    bench::printTarget("thumbnails asked for at most one screenful plus one row", lazy);
    std::printf("\n%s\n", inFrame && lazy ? "all targets met" : "some targets missed");
    return 0;
}
