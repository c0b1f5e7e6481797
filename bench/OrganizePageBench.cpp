// The organize page's read-only check over a generated tree, beside the
// bare survey of the same tree:
//
//   project    OrganizePage::scan() over the tree as an extra folder (this
//              computer left out): the survey on the pool with its progress
//              reports coalesced onto the GUI thread, the recommendation,
//              the watcher's record of the check and the flow built; timed
//              from the call until the page holds the survey and the
//              watcher's record of it is applied, the event loop turning
//              meanwhile
//   reference  OrganizeScanner::survey over the same source in one call,
//              with an empty progress report
//   control    in the same rounds, right after the project, the same check
//              by a page made for it over a small tree (200 files), its longest
//              GUI-thread pass printed beside the project's: the difference
//              is what the large tree costs the GUI thread
// Targets: the project at most 1.1 times the reference (median ratio); no
// single pass of GUI-thread work longer than one frame (16.7 ms) while the
// check runs; the project's longest pass at most one frame above the
// control's (medians).
//
// Run from a Release build:  bench_OrganizePage [files]   (100,000; 200,000, the
// earlier default, took over a minute and a half alone)
// QUORVEL_BENCH_ROUNDS sets the number of rounds (5). Give the run its own
// TMPDIR: the tree is made below it and removed at the end.

#include "BenchSupport.h"
#include "EventLoopStall.h"
#include "InterfaceFonts.h"
#include "QuietStores.h"

#include "Quorvel/AppModel/AppModel.h"
#include "Quorvel/OrganizePage/OrganizePage.h"
#include "Quorvel/OrganizeRun/OrganizeSettings.h"
#include "Quorvel/OrganizeRun/OrganizeWatcher.h"
#include "library/OrganizeScanner.h"
#include "platform/Defaults.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace kelvast;

namespace {

class PageBenchServices : public quorvel::AppServices {
public:
    std::unique_ptr<quorvel::VolumeMonitor> makeVolumeMonitor() override
    {
        return std::make_unique<bench::QuietMonitor>();
    }
    std::unique_ptr<quorvel::LibraryStore> makeLibraryStore() override
    {
        return std::make_unique<bench::QuietLibrary>();
    }
};

// `files` small files, ten to a folder, in trips below years.
bool writeTree(const std::string& root, int files)
{
    const char* extensions[] = {".ARW", ".JPG", ".MP4", ".XMP", ".txt"};
    ::mkdir(root.c_str(), 0755);
    for (int folder = 0; folder * 10 < files; ++folder) {
        const std::string year = root + "/" + std::to_string(2010 + folder % 15);
        const std::string path = year + "/Reise " + std::to_string(folder);
        ::mkdir(year.c_str(), 0755);
        if (::mkdir(path.c_str(), 0755) != 0)
            return false;
        const int dirfd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dirfd < 0)
            return false;
        for (int i = 0; i < 10 && folder * 10 + i < files; ++i) {
            const int n = folder * 10 + i;
            const std::string name = "DSC" + std::to_string(n) + extensions[n % 5];
            const int fd = ::openat(dirfd, name.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
            if (fd < 0 || ::ftruncate(fd, 1000 + n % 997) != 0) {
                ::close(dirfd);
                return false;
            }
            ::close(fd);
        }
        ::close(dirfd);
    }
    return true;
}

qint64 filesOf(const OrganizeScanner::Survey& survey)
{
    qint64 files = 0;
    for (const OrganizeFolder& folder : survey.places.value(0).folders)
        files += folder.totalFiles();
    return files;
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
    int count = 100'000;
    if (argc > 1)
        count = std::max(1, std::atoi(argv[1]));
    platform::Defaults defaults(home.filePath(QStringLiteral("defaults.json")));
    platform::Defaults::setStandard(&defaults);
    defaults.setBool(QStringLiteral("organizeIncludesMac"), false);
    const QString tree = home.filePath(QStringLiteral("Archiv"));
    const QString smallTree = home.filePath(QStringLiteral("Klein"));
    constexpr int smallCount = 200;
    if (!writeTree(tree.toStdString(), count) || !writeTree(smallTree.toStdString(), smallCount)) {
        std::printf("the tree could not be written\n");
        return 1;
    }

    PageBenchServices services;
    quorvel::AppModel model(&services);
    quorvel::OrganizePage page(&model.organizePage());
    page.chooseFolders = [&tree](const QString&) { return QStringList{tree}; };
    page.addFolders();
    page.resize(1100, 900);
    page.show();

    const OrganizeScanner::Source source{tree, QStringLiteral("Archiv"), OrganizePlace::Kind::folder, std::nullopt,
                                         std::nullopt};
    std::printf("Organize page: a check over %d files in %d folders.\n", count, (count + 9) / 10);

    // Turns the event loop until `finished` holds, asleep between events;
    // the longest single pass (the start included) is returned.
    const auto turnUntil = [](const std::function<void()>& start, const std::function<bool()>& finished, bool& ok) {
        QElapsedTimer slice;
        slice.start();
        start();
        return bench::turnUntil(finished, ok, double(slice.nsecsElapsed()) / 1e9);
    };
    quorvel::OrganizeWatcher& watcher = model.organizeWatcher();

    // The page's check until it holds a new survey and its record is
    // applied; the longest GUI-thread pass in ms (negative: not finished).
    const auto check = [&](quorvel::OrganizePage& checked) {
        const std::shared_ptr<const OrganizeScanner::Survey> before = checked.survey();
        bool surveyed = false;
        bool ok = false;
        const double stall = turnUntil(
            [&] {
                QObject::connect(
                    &checked, &quorvel::OrganizePage::surveyChanged, &checked, [&surveyed] { surveyed = true; },
                    Qt::SingleShotConnection);
                checked.scan();
            },
            [&] { return surveyed && !watcher.isRecording(); }, ok);
        return ok && checked.survey() && checked.survey() != before ? stall * 1000 : -1.0;
    };
    std::vector<double> projectPasses;
    std::vector<double> controlPasses;
    double worstStall = 0;
    const bench::Summary checked = bench::compare(
        "the page's check until it holds the survey and its record is applied (pool, coalesced progress, record, "
        "flow)",
        bench::rounds(),
        [&] {
            bench::Run measured = bench::measure([&](bench::Run& run) {
                const double stall = check(page);
                worstStall = std::max(worstStall, stall / 1000);
                run.ok = stall >= 0;
                if (page.survey())
                    run.figure("files", double(filesOf(*page.survey())));
                run.figure("longest GUI pass ms", stall);
            });
            // The control, outside the project's time: a page of its own over
            // the small tree, there only while it checks (a page that stays
            // would follow the project's records too).
            page.hide();
            auto smallPage = std::make_unique<quorvel::OrganizePage>(&model.organizePage());
            smallPage->chooseFolders = [&smallTree](const QString&) { return QStringList{smallTree}; };
            smallPage->addFolders();
            smallPage->resize(1100, 900);
            smallPage->show();
            // Its first check builds the page's flow; the measured one, like
            // the project's, finds it built.
            const bool built = check(*smallPage) >= 0;
            const double control = built ? check(*smallPage) : -1.0;
            measured.ok =
                measured.ok && control >= 0 && smallPage->survey() && filesOf(*smallPage->survey()) == smallCount;
            smallPage.reset();
            page.show();
            projectPasses.push_back(measured.figures.empty() ? -1 : measured.figures.back().second);
            controlPasses.push_back(control);
            measured.figure("control's longest GUI pass ms", control);
            return measured;
        },
        [&] {
            return bench::measure([&](bench::Run& run) {
                const OrganizeScanner::Survey survey =
                    OrganizeScanner::survey({source}, {}, std::nullopt, [](const OrganizeScanner::Progress&) {});
                run.figure("files", double(filesOf(survey)));
            });
        });
    // The watcher's record of the check alone (strategy, cleanup plan,
    // history on the pool; the GUI thread applies the result).
    if (page.survey()) {
        bool ok = false;
        QElapsedTimer whole;
        whole.start();
        const double recordStall =
            turnUntil([&] { watcher.record(*page.survey(), quorvel::OrganizeSettings::templateID(), false); },
                      [&] { return !watcher.isRecording(); }, ok);
        const double recordMs = double(whole.nsecsElapsed()) / 1e6;
        std::printf("the watcher's record of one check: %.1f ms until applied, longest GUI pass %.2f ms%s\n", recordMs,
                    recordStall * 1000, ok ? "" : " (not applied)");
    }
    bench::printTarget("the page's check at most 1.1 x the bare survey", checked.ratio <= 1.1);
    std::printf("longest single pass of GUI-thread work: %.2f ms\n", worstStall * 1000);
    bench::printTarget("no GUI-thread pass over one frame (16.7 ms)", worstStall <= 0.0167);
    const double projectPass = bench::median(projectPasses);
    const double controlPass = bench::median(controlPasses);
    std::printf("longest GUI-thread pass, medians: the check %.2f ms, the control over %d files %.2f ms, "
                "difference %.2f ms (target at most 16.7 ms)\n",
                projectPass, smallCount, controlPass, projectPass - controlPass);
    bench::printTarget("the check's longest GUI-thread pass at most one frame (16.7 ms) above the control's",
                       projectPass - controlPass <= 1000.0 / 60.0);
    QDir(tree).removeRecursively();
    QDir(smallTree).removeRecursively();
    return 0;
}
