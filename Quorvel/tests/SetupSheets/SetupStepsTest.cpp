// The setup steps for library, backup disk, OneDrive and export folder, over
// real folders presented as mounted volumes; the setup sheets that host
// them, their dispatcher and the presentation every opener shares.

#include "Quorvel/AppModel/AppModel.h"
#include "Quorvel/CloudTargetViews/NewCloudTargetSheet.h"
#include "Quorvel/Design/Buttons.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/QuickChip.h"
#include "Quorvel/FolderAccess/FolderAccess.h"
#include "Quorvel/KelvastApp/MainWindow.h"
#include "Quorvel/KelvastApp/MainWindowSheets.h"
#include "Quorvel/SetupSheets/AccountDeletionSheet.h"
#include "Quorvel/SetupSheets/AccountSettings.h"
#include "Quorvel/SetupSheets/AccountSheets.h"
#include "Quorvel/SetupSheets/PlaceSetupSheets.h"
#include "Quorvel/SetupSheets/SetupSheetView.h"
#include "Quorvel/SetupSteps/BackupChoiceStep.h"
#include "Quorvel/SetupSteps/EditsConnectSheet.h"
#include "Quorvel/SetupSteps/ExportFolderStep.h"
#include "Quorvel/SetupSteps/LibraryChoiceStep.h"
#include "Quorvel/SetupSteps/OneDriveStep.h"
#include "Quorvel/SetupSteps/RoutingSheet.h"
#include "Quorvel/SetupSteps/SetupSheetDialog.h"
#include "Quorvel/StepperSheet/ChoiceCards.h"
#include "Quorvel/StepperSheet/RangeInputs.h"
#include "Quorvel/StepperSheet/StepperSheet.h"
#include "Quorvel/tests/AppTestSupport.h"
#include "Quorvel/tests/WidgetTestSupport.h"
#include "core/GermanFormat.h"
#include "core/PlatformWords.h"
#include "core/PosixError.h"
#include "platform/Posix.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace quorvel;
using namespace quorvel::testing;

namespace detail_setupstepstest {

// The shell makes the dispatcher the content of every setup-sheet
// presentation at start; the tests do the same once.
const bool setupSheetsInstalled = (SetupSheetView::install(), true);

// Counts compare requests instead of running them: the override does not call the base, so a test
// can assert exactly how many compares a step or sheet asked for. The using line makes
// setBackupFolder callable from the tests, which can then store a folder without going through the
// checks of useAsBackup.
class StepsProtection : public Protection {
public:
    using Protection::Protection;
    using Protection::setBackupFolder;
    // Starts at 0 with each fixture, because SetUp builds new services and a new model. A refused
    // or cancelled setup must leave the count as it was.
    int compares = 0;
    void startCompare() override { ++compares; }
};

// A OneDrive service driven by hand. The using lines lift setters of the base so that a test can
// play sign-in, failure, account and folder list in the order it wants, without a network.
class StepsOneDrive : public kelvast::OneDriveService {
public:
    void setState(State state)
    {
        // The state is stored before the signal goes out, so a slot that reads the service sees
        // the new state. There is no check for an unchanged value: a second call with the same
        // state signals again.
        m_state = state;
        emit stateChanged();
    }
    using OneDriveService::setAccount;
    using OneDriveService::setLastError;
    using OneDriveService::setRootFolders;
};

// Hands the model its services and keeps a plain pointer to each one it made. Ownership goes to
// the caller through the unique_ptr, so these pointers are null until the model asks for the
// service and must not be used once the model is gone.
class StepsServices : public AppServices {
public:
    ReadyLibrary* library = nullptr;
    StepsProtection* protection = nullptr;
    SetVolumesMonitor* monitor = nullptr;
    StepsOneDrive* oneDrive = nullptr;

    std::unique_ptr<VolumeMonitor> makeVolumeMonitor() override
    {
        // The pointer is taken while the unique_ptr still owns the object; after the return the
        // local one is empty. The other factories follow the same pattern.
        auto made = std::make_unique<SetVolumesMonitor>();
        monitor = made.get();
        return made;
    }
    std::unique_ptr<LibraryStore> makeLibraryStore() override
    {
        auto made = std::make_unique<ReadyLibrary>();
        library = made.get();
        return made;
    }
    std::unique_ptr<kelvast::OneDriveService> makeOneDrive() override
    {
        auto made = std::make_unique<StepsOneDrive>();
        oneDrive = made.get();
        return made;
    }
    // The protection is built over the very store and drive passed in, so a library set through
    // the library pointer is the one the backup checks look at.
    std::unique_ptr<Protection> makeProtection(LibraryStore& store, kelvast::OneDriveService& drive) override
    {
        auto made = std::make_unique<StepsProtection>(store, drive);
        protection = made.get();
        return made;
    }
};

// Describes a mounted disk without needing one: url may be any folder. The total is twice the free
// space, so 1000 free gives 2000 in total. Without a free figure both sizes stay unset, which
// stands for a disk whose size is unknown.
MountedVolume volume(const QString& url, const QString& name, std::optional<qint64> available = std::nullopt)
{
    MountedVolume made;
    made.url = url;
    made.name = name;
    made.availableBytes = available;
    made.totalBytes = available ? std::optional<qint64>(*available * 2) : std::nullopt;
    return made;
}

// The card member is what sets this volume apart from a disk. It has a name and 30'000'000'000
// bytes free like any other, so a step that leaves it out must do so because of the card and not
// for lack of data.
MountedVolume cameraCard(const QString& url)
{
    MountedVolume made = volume(url, QStringLiteral("EOS_DIGITAL"), qint64(30'000'000'000));
    made.card = kelvast::CameraCard{};
    return made;
}

// Reads the titles in the order of the widgets, so one comparison checks wording, order and number
// of cards together.
QStringList titles(const QList<ChoiceCard*>& cards)
{
    QStringList shown;
    for (ChoiceCard* card : cards)
        shown << card->titleLabel()->text();
    return shown;
}

// A card without a detail label yields an empty string instead of being skipped, which keeps the
// positions in step with titles() and selection().
QStringList details(const QList<ChoiceCard*>& cards)
{
    QStringList shown;
    for (ChoiceCard* card : cards)
        shown << (card->detailLabel() ? card->detailLabel()->text() : QString());
    return shown;
}

// One flag per card in widget order. Comparing the whole list also catches a second card that
// stayed selected.
QList<bool> selection(const QList<ChoiceCard*>& cards)
{
    QList<bool> shown;
    for (ChoiceCard* card : cards)
        shown << card->isSelected();
    return shown;
}

// Missing parents are made as well, and a folder that is already there counts as success. The
// function must return void for ASSERT_TRUE to compile, and a failure leaves only this helper: the
// calling test runs on unless it wraps the call in ASSERT_NO_FATAL_FAILURE.
void makeFolders(const QString& root, std::initializer_list<const char*> paths)
{
    for (const char* path : paths)
        ASSERT_TRUE(QDir(root).mkpath(QString::fromUtf8(path))) << path;
}

} // namespace detail_setupstepstest

using namespace detail_setupstepstest;

// Builds a whole model over the hand-driven services for each test. The usual order in a test is:
// make the folders, set the library ready, mount the volumes, then build the step or sheet, which
// reads all of that through the model.
class SetupStepsTest : public AppCoreTest {
protected:
    void SetUp() override
    {
        AppCoreTest::SetUp();
        registerTestFonts();
        // The services come first because the model keeps a plain pointer to them and gets its
        // parts from their factories. The event round afterwards lets work queued during
        // construction run before the test body begins.
        services = std::make_unique<StepsServices>();
        model = std::make_unique<AppModel>(services.get());
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        // These overrides live outside the fixture and would carry over into the next test, so
        // they are cleared here even when a test stopped early at an assertion. The picker matters
        // most, since some tests install one that refers to their local variables. The override of
        // the real home is not in this list; the tests that set it clear it themselves.
        FolderAccess::setSandboxedForTesting(std::nullopt);
        FolderAccess::setWritableCheckForTesting({});
        FolderAccess::setReadableCheckForTesting({});
        FolderAccess::shared().setPicker({});
        // The model goes before the services it points to, and both go before the base class takes
        // down what they were built on.
        model.reset();
        services.reset();
        AppCoreTest::TearDown();
    }
    /// The volumes the monitor reports from now on.
    void mount(const QList<MountedVolume>& volumes)
    {
        // wait() runs an event loop and counts only a signal that arrives while it runs. The spy
        // must therefore exist before the rescan, and the new volumes are known to the model once
        // this function returns without a failure.
        QSignalSpy told(model.get(), &AppModel::monitorChanged);
        services->monitor->setVolumes(volumes);
        services->monitor->rescan();
        ASSERT_TRUE(told.wait(5000));
    }
    /// The library "Fotos" on the library disk "SSD", the empty disk
    /// "Platte" on the other one, both mounted.
    void mountLibraryAndBackupDisk(const TwoDisks& two, const QString& library, const QString& backupDisk)
    {
        // The year folder makes "Fotos" look like a library, while the backup disk stays empty so
        // that a proposal on it has to create its folder.
        makeFolders(library, {"2024"});
        ASSERT_TRUE(QDir().mkpath(backupDisk));
        services->library->ready(library, 1);
        // The volumes point at folders of two separate disks, because a backup on the library's
        // own disk is refused. The free sizes of 1000 and 500 are small on purpose of counting in
        // bytes only; no data is copied here.
        mount({volume(two.libraryDisk.path(), QStringLiteral("SSD"), 1000),
               volume(backupDisk, QStringLiteral("Platte"), 500)});
    }
    /// A picker that answers the folders in turn (empty: cancelled) and
    /// keeps the panels it was shown.
    StepEnvironment picking(QStringList answers)
    {
        // Starts from the standard environment and replaces only what would open a panel or depend
        // on the machine's own disks folder.
        StepEnvironment environment = StepEnvironment::standard();
        // The lambda owns its copy of the answers and uses it up, hence mutable. Copying the
        // environment copies the answers still left, so two steps built from one environment do
        // not share a queue. The panels do go to one shared list through the fixture, which must
        // outlive the environment.
        environment.chooseFolder = [this, answers](const StepPanel& panel) mutable -> std::optional<QString> {
            panels.append(panel);
            // A queue that has run out answers like an empty entry: cancelled. picking({}) is
            // therefore a picker that cancels each time, and a test may ask once more than it has
            // answers to play a cancelled panel.
            const QString next = answers.isEmpty() ? QString() : answers.takeFirst();
            if (next.isEmpty())
                return std::nullopt;
            return next;
        };
        // A constant path, so that the start folder of a panel can be compared without knowing the
        // machine's mount points.
        environment.disksFolder = [] { return QStringLiteral("/media/test"); };
        return environment;
    }

    // Declared before the model, so that it is also destroyed after it should TearDown not have
    // reset the two.
    std::unique_ptr<StepsServices> services;
    std::unique_ptr<AppModel> model;
    // Grows over the whole test, across every environment made by picking(). An index therefore
    // counts panels since the start of the test, not since the current step was built.
    QList<StepPanel> panels;
};

TEST_F(SetupStepsTest, TheLibraryStepFindsLibrariesOnTheDisks)
{
    const QString disks = tempPath(QStringLiteral("Platten"));
    const QString ssd = disks + QStringLiteral("/SSD");
    const QString archive = disks + QStringLiteral("/Archiv");
    const QString root = disks + QStringLiteral("/Wurzel");
    const QString names = disks + QStringLiteral("/Namen");
    const QString links = disks + QStringLiteral("/Links");
    const QString card = disks + QStringLiteral("/EOS");
    // Two libraries side by side on one disk: a folder counts as one when it holds year folders.
    // "Fotos" spans 2023 and 2024, which becomes "2023–2024", while "Nur" has a single year and
    // shows just that.
    makeFolders(ssd, {"Fotos/2023", "Fotos/2024", "Nur/2024"});
    // Here the library lies one level deeper, under "Archiv". "Sonstiges" has no year folder and
    // must not turn up.
    makeFolders(archive, {"Archiv/Fotos/2021", "Archiv/Sonstiges"});
    // A year folder directly at the top of the disk does not make the disk itself a library, and
    // an empty folder is none either. This volume therefore adds no card at all.
    makeFolders(root, {"2021", "Leer"});
    // The limits of what counts as a year. "Falsch" holds only near misses: 1989 and 2101 lie one
    // outside the range, 024 is too short, 20a4 has a letter and .2020 a leading dot. "Grenzen"
    // holds exactly 1990 and 2100, so it must be found, with both in its detail.
    makeFolders(
        names,
        {"Falsch/1989", "Falsch/2101", "Falsch/024", "Falsch/20a4", "Falsch/.2020", "Grenzen/1990", "Grenzen/2100"});
    makeFolders(links, {"Leer"});
    // A proper library that lies on none of the mounted volumes. The search can reach it only
    // through the links on "Links", one to the library itself and one to the folder above it.
    // Neither may be followed, so it stays out of the cards.
    makeFolders(disks, {"Woanders/Fotos/2019"});
    ASSERT_TRUE(QFile::link(disks + QStringLiteral("/Woanders/Fotos"), links + QStringLiteral("/Verweis")));
    ASSERT_TRUE(QFile::link(disks + QStringLiteral("/Woanders"), links + QStringLiteral("/Oben")));
    // Year folders on a camera card, even under "Fotos", must not be offered as a library.
    makeFolders(card, {"DCIM/2020", "Fotos/2020"});
    // The library in use lies on a searched disk.
    services->library->ready(ssd + QStringLiteral("/Fotos"), 1);
    mount({volume(ssd, QStringLiteral("SSD")), volume(archive, QStringLiteral("Archiv")),
           volume(root, QStringLiteral("Wurzel")), volume(names, QStringLiteral("Namen")),
           volume(links, QStringLiteral("Links")), cameraCard(card)});

    // The first answer ends in a slash although the search reports the folder without one, so the
    // match has to ignore it. The second names a folder the search did not find. The third panel
    // finds no answer left and counts as cancelled.
    LibraryChoiceStep step(model->setupFaces(), nullptr,
                           picking({archive + QStringLiteral("/Archiv/Fotos/"), disks + QStringLiteral("/Woanders")}));
    EXPECT_TRUE(step.isSearching());
    // The search starts when the step is shown and may end before show()
    // returns: the searching row is checked while nothing has been found.
    EXPECT_TRUE(step.searchingRow()->isVisibleTo(&step));
    step.resize(560, 500);
    step.show();
    ASSERT_TRUE(waitFor([&] { return !step.isSearching(); }));
    EXPECT_FALSE(step.searchingRow()->isVisibleTo(&step));

    // The expected text takes the same route through the platform's wording as the cards do, so
    // the comparison holds wherever the test runs.
    const QString here = kelvast::PlatformWords::word(QStringLiteral("Dieser Mac"));
    // The library in use leads, followed by the finds in the order of the volumes, and the card
    // for another folder closes the row. "Fotos" appears twice because the one on "Archiv" is a
    // different folder; the details tell them apart.
    EXPECT_EQ(titles(step.cardWidgets()),
              (QStringList{QStringLiteral("Fotos"), QStringLiteral("Nur"), QStringLiteral("Fotos"),
                           QStringLiteral("Grenzen"), QStringLiteral("Anderer Ordner …")}));
    EXPECT_EQ(
        details(step.cardWidgets()),
        (QStringList{here + QStringLiteral(" · jetzt"), QStringLiteral("SSD · 2024"), QStringLiteral("Archiv · 2021"),
                     QStringLiteral("Namen · 1990–2100"), QStringLiteral("Im Dateimanager wählen")}));
    EXPECT_EQ(step.found().first().detail, QStringLiteral("SSD · 2023–2024")); // found again, shown once
    // The search result still contains the library in use: two on "SSD", one on "Archiv", one on
    // "Namen". The cards count it once, as the one in use, and so come to four as well before the
    // closing card.
    EXPECT_EQ(step.found().size(), 4);

    // A pick in the file manager that is a found folder selects its card.
    step.cardWidgets().last()->click();
    ASSERT_EQ(panels.size(), 1);
    EXPECT_EQ(panels[0].prompt, QStringLiteral("Als Bibliothek nehmen"));
    EXPECT_EQ(panels[0].startFolder, QStringLiteral("/media/test"));
    EXPECT_FALSE(panels[0].canCreateFolders);
    ASSERT_TRUE(step.pending().has_value());
    // cards() leaves out the closing "Anderer Ordner …", which only cardWidgets() has. Still four
    // means that the pick was matched to the third card and not added as a new one.
    EXPECT_EQ(step.cards().size(), 4);
    EXPECT_EQ(selection(step.cardWidgets()), (QList<bool>{false, false, true, false, false}));
    // Another folder is one more card at the end, selected.
    step.chooseInFinder();
    ASSERT_EQ(step.cards().size(), 5);
    EXPECT_EQ(step.cards().last(),
              (PendingLibrary{disks + QStringLiteral("/Woanders"), QStringLiteral("Woanders"), here}));
    // The new card took position 4, where the closing card stood before.
    EXPECT_TRUE(step.cardWidgets()[4]->isSelected());
    // A cancelled panel keeps the choice.
    step.chooseInFinder();
    EXPECT_EQ(step.pending()->url, disks + QStringLiteral("/Woanders"));
    // Tapping a card takes it.
    step.cardWidgets()[0]->click();
    EXPECT_EQ(step.pending()->url, ssd + QStringLiteral("/Fotos"));
    saveGrab(&step, QStringLiteral("setup-library-step"));
}

TEST_F(SetupStepsTest, ALibraryStepClosedWhileSearchingDropsTheResult)
{
    const QString disk = tempPath(QStringLiteral("SSD"));
    makeFolders(disk, {"Fotos/2024"});
    mount({volume(disk, QStringLiteral("SSD"))});
    // Made on the heap so that it can be deleted while its search is still under way. search() is
    // called directly because the step is not shown, and showing is what starts it otherwise.
    auto* step = new LibraryChoiceStep(model->setupFaces(), nullptr, picking({}));
    step->search();
    // There is no value to check afterwards: the result arriving later must simply not touch the
    // deleted step, and the wait gives it time to arrive.
    delete step;
    QTest::qWait(200); // the search ends and its result finds no step
    // With no disk the search ends at once and only the fixed card stays.
    mount({cameraCard(disk)});
    // The folder still contains "Fotos/2024", but it is now mounted as a camera card. The search
    // has no disk to go through and must still report its end, or the searching row would stay for
    // good.
    LibraryChoiceStep empty(model->setupFaces(), nullptr, picking({}));
    empty.search();
    ASSERT_TRUE(waitFor([&] { return !empty.isSearching(); }));
    EXPECT_EQ(titles(empty.cardWidgets()), QStringList{QStringLiteral("Anderer Ordner …")});
}

TEST_F(SetupStepsTest, TheBackupStepOffersTheOtherDisksByFreeSpace)
{
    const QString disks = tempPath(QStringLiteral("Platten"));
    const QString big = disks + QStringLiteral("/Gross");
    const QString small = disks + QStringLiteral("/Klein");
    const QString ssd = disks + QStringLiteral("/SSD");
    const QString ssd2 = disks + QStringLiteral("/SSD2");
    const QString bare = disks + QStringLiteral("/Ohne");
    // "Gross" already has a folder with the proposed name, "Klein" has none. "SSD2" begins with
    // the same letters as "SSD", which tells a comparison of whole path parts from one of plain
    // text.
    makeFolders(disks, {"Gross/Fotos Backup", "Klein", "SSD/Fotos", "SSD2", "Ohne"});
    services->library->ready(ssd + QStringLiteral("/Fotos"), 1);
    // Mounted in an order that fits neither size nor name, so the order of the cards can only come
    // from sorting.
    mount({volume(small, QStringLiteral("Klein"), qint64(500'000'000'000)), cameraCard(disks + QStringLiteral("/EOS")),
           volume(bare, QStringLiteral("Ohne")), volume(ssd, QStringLiteral("SSD"), qint64(3'000'000'000'000)),
           volume(ssd2, QStringLiteral("SSD2"), qint64(100'000'000'000)),
           volume(big, QStringLiteral("Groß"), qint64(2'000'000'000'000))});

    BackupChoiceStep step(model->setupFaces(), std::nullopt, nullptr, picking({}));
    // Most free space first: 2 TB, 500 GB, 100 GB, then the disk with no known size. "SSD" is
    // missing although it has the most room, because the library is on it; "SSD2" stays, since it
    // is another disk. The camera card is left out too.
    EXPECT_EQ(titles(step.cardWidgets()),
              (QStringList{QStringLiteral("Groß"), QStringLiteral("Klein"), QStringLiteral("SSD2"),
                           QStringLiteral("Ohne"), QStringLiteral("Anderer Ort …")}));
    // Without a free figure the card says only that the disk is plugged in, rather than showing a
    // zero.
    EXPECT_EQ(details(step.cardWidgets()),
              (QStringList{kelvast::GermanFormat::bytes(2'000'000'000'000) + QStringLiteral(" frei"),
                           kelvast::GermanFormat::bytes(500'000'000'000) + QStringLiteral(" frei"),
                           kelvast::GermanFormat::bytes(100'000'000'000) + QStringLiteral(" frei"),
                           QStringLiteral("angesteckt"), QStringLiteral("Einen Ordner im Dateimanager wählen")}));
    EXPECT_FALSE(step.emptyLine()->isVisibleTo(&step));

    // The proposals: an existing folder, a new one, and with no library.
    const QList<kelvast::SetupFlow::Drive> drives = step.drives();
    // The name follows the library folder: "Fotos" becomes "Fotos Backup". That folder exists on
    // this disk, so the detail says so and createsFolder is false.
    const PendingBackup existing(drives[0], ssd + QStringLiteral("/Fotos"));
    EXPECT_EQ(existing,
              PendingBackup(big + QStringLiteral("/Fotos Backup"), QStringLiteral("Groß"),
                            QStringLiteral("Ordner „Fotos Backup“, gibt es schon"), false));
    // The closing slash of the library path must not lead to an empty name. The folder is not
    // there yet, so it is marked to be created; the proposal itself makes nothing on the disk.
    const PendingBackup fresh(drives[1], ssd + QStringLiteral("/Fotos/"));
    EXPECT_EQ(fresh,
              PendingBackup(small + QStringLiteral("/Fotos Backup"), QStringLiteral("Klein"),
                            QStringLiteral("Ordner „Fotos Backup“"), true));
    // With no library to name it after, the folder gets the app's own name.
    EXPECT_EQ(PendingBackup(drives[1], std::nullopt).url, small + QStringLiteral("/Kelvast Backup"));

    // Tapping a disk proposes its folder; only that card is selected.
    step.cardWidgets()[1]->click();
    // The step takes the library in use from the model, and its path has no closing slash. That
    // the result equals the proposal above also shows that the slash makes no difference.
    EXPECT_EQ(step.pending(), fresh);
    EXPECT_EQ(selection(step.cardWidgets()), (QList<bool>{false, true, false, false, false}));
    step.cardWidgets()[0]->click();
    EXPECT_EQ(selection(step.cardWidgets()), (QList<bool>{true, false, false, false, false}));

    // A disk that goes away leaves the grid; with none the hint shows.
    mount({volume(ssd, QStringLiteral("SSD"), qint64(3'000'000'000'000))});
    // Only the library's own disk is left, and that one is not offered. The step follows the
    // change while it exists; it is not built anew.
    EXPECT_EQ(titles(step.cardWidgets()), QStringList{QStringLiteral("Anderer Ort …")});
    EXPECT_TRUE(step.emptyLine()->isVisibleTo(&step));
}

TEST_F(SetupStepsTest, SomethingThatIsNoFolderAtTheBackupNameIsNeverTaken)
{
    const QString disk = tempPath(QStringLiteral("Platte"));
    makeFolders(disk, {"Ziel"});
    const QString name = disk + QStringLiteral("/Kelvast Backup");
    // Name, folder, free and total bytes as for a mounted disk. The tests build it by hand where
    // they need a proposal without a step.
    const kelvast::SetupFlow::Drive drive{QStringLiteral("Platte"), disk, 1000, 2000, false};
    // The disk has to be mounted here: a missing disk is refused with the same sentence, and the
    // test could not tell which of the two was the reason.
    mount({volume(disk, QStringLiteral("Platte"), 1000)});
    const auto file = [&] {
        QFile made(name);
        ASSERT_TRUE(made.open(QIODevice::WriteOnly));
    };
    // A fifo has no contents to look at, and opening one for reading waits for a writer. The check
    // has to go by the kind of entry without opening it.
    const auto fifo = [&] { ASSERT_EQ(::mkfifo(QFile::encodeName(name).constData(), 0600), 0); };
    // The link leads to a real folder and is still not accepted. Following it would put the backup
    // in a place other than the one named.
    const auto link = [&] { ASSERT_TRUE(QFile::link(disk + QStringLiteral("/Ziel"), name)); };
    for (const auto& [what, make] : std::initializer_list<std::pair<const char*, std::function<void()>>>{
             {"file", file}, {"fifo", fifo}, {"link", link}}) {
        SCOPED_TRACE(what);
        make();
        // Built after the entry was made, so the proposal has already seen it. It still says that
        // the folder is to be created, without "gibt es schon", because only a real folder counts
        // as existing.
        const PendingBackup proposal(drive, std::nullopt);
        EXPECT_TRUE(proposal.createsFolder);
        EXPECT_EQ(proposal.detail, QStringLiteral("Ordner „Kelvast Backup“"));
        // The name is occupied, so creating the folder fails and the sentence comes back. Nothing
        // is stored and no compare starts.
        EXPECT_EQ(model->places().useAsBackup(proposal),
                  QStringLiteral("Der Ordner ließ sich auf „Platte“ nicht anlegen."));
        EXPECT_FALSE(model->protection().backupFolder().has_value());
        EXPECT_EQ(services->protection->compares, 0);
        // Frees the name for the next kind. For the link this removes the link alone and leaves
        // the folder it leads to.
        ASSERT_TRUE(QFile::remove(name));
    }
}

TEST_F(SetupStepsTest, TakingABackupFolderIntoUse)
{
    TwoDisks two;
    // The test needs folders on two different disks, because the same-disk check would otherwise
    // refuse the target that is meant to succeed. Where the machine cannot offer that, the test is
    // skipped with the reason.
    if (const std::string why = two.unusable(); !why.empty())
        GTEST_SKIP() << why;
    const QString library = two.libraryDisk.filePath(QStringLiteral("Fotos"));
    const QString backupDisk = two.systemDisk.filePath(QStringLiteral("Platte"));
    ASSERT_NO_FATAL_FAILURE(mountLibraryAndBackupDisk(two, library, backupDisk));
    const QString target = backupDisk + QStringLiteral("/Fotos Backup");
    const PendingBackup proposal(kelvast::SetupFlow::Drive{QStringLiteral("Platte"), backupDisk, 500, 1000, false},
                                 library);
    ASSERT_TRUE(proposal.createsFolder);

    // Refusals of the backup check, unchanged.
    const struct {
        QString folder;
        const char* sentence;
    } refused[] = {
        {library, "Das ist die Bibliothek selbst. Wähl einen Ordner auf einer anderen Platte."},
        {library + QStringLiteral("/2024"),
         "Der Ordner liegt in der Bibliothek. Wähl einen Ordner auf einer anderen Platte."},
        {two.libraryDisk.path(), "Die Bibliothek liegt in diesem Ordner. Wähl einen Ordner auf einer anderen Platte."},
        {two.libraryDisk.filePath(QStringLiteral("Daneben")),
         "Der Ordner liegt auf derselben Platte wie die Bibliothek. Fällt sie aus, wären beide weg."},
    };
    for (const auto& c : refused) {
        // Each case changes only the folder of a good proposal. The disk holding the library also
        // lies on the library's disk, so the third case shows that the more exact sentence wins.
        // "Daneben" is not created in this test: the disk is judged even for a folder that does
        // not exist yet.
        PendingBackup pending = proposal;
        pending.url = c.folder;
        EXPECT_EQ(model->places().useAsBackup(pending), QString::fromUtf8(c.sentence)) << qPrintable(c.folder);
    }

    // The grant: refused with its reason, or cancelled.
    FolderAccess::setSandboxedForTesting(true);
    // The check reports the target as not writable, which forces the request for permission
    // instead of going straight on.
    FolderAccess::setWritableCheckForTesting([](const QString&) { return false; });
    // The first answer is an existing folder that does not cover the target, the second a
    // cancelled panel. Each call takes one answer away, so exactly two requests may come up while
    // this picker is in use.
    QStringList answers{two.systemDisk.path() + QStringLiteral("/anders"), QString()};
    makeFolders(two.systemDisk.path(), {"anders"});
    QStringList messages;
    FolderAccess::shared().setPicker([&](const FolderAccess::Panel& panel) -> std::optional<QString> {
        messages << panel.message;
        const QString next = answers.takeFirst();
        if (next.isEmpty())
            return std::nullopt;
        return next;
    });
    const std::optional<QString> refusal = model->places().useAsBackup(proposal);
    ASSERT_TRUE(refusal.has_value());
    // Only the beginning is compared; the rest of the sentence is left open here.
    EXPECT_TRUE(refusal->startsWith(QStringLiteral("Das ist ein anderer Ordner."))) << qPrintable(*refusal);
    // The request names the disk and not the backup folder, since that folder does not exist yet
    // and could not be picked.
    EXPECT_EQ(messages.value(0),
              QStringLiteral("Erlaub Quorvel die Platte „Platte“. Dort entsteht der Ordner für dein Backup."));
    EXPECT_EQ(model->places().useAsBackup(proposal),
              QStringLiteral("Ohne Erlaubnis kann Quorvel auf „Platte“ nichts sichern."));
    // Both overrides must go before the next parts, which would otherwise stop at the permission
    // again and not get as far as creating the folder.
    FolderAccess::setSandboxedForTesting(std::nullopt);
    FolderAccess::setWritableCheckForTesting({});
    // Neither refusal left a folder behind: permission is settled before anything is created.
    EXPECT_FALSE(QFileInfo::exists(target));

    // A disk that refuses the new folder.
    {
        kelvast::posix::faults::Scope scope;
        // Makes mkdir report a read-only file system for this folder, as a write-protected disk
        // would. The block keeps the rule away from the successful run further down.
        kelvast::posix::faults::add(
            kelvast::posix::faults::fail(kelvast::posix::faults::Call::mkdir, EROFS).onPath("Fotos Backup").always());
        EXPECT_EQ(model->places().useAsBackup(proposal),
                  QStringLiteral("Der Ordner ließ sich auf „Platte“ nicht anlegen."));
    }
    // Sums up all the refusals so far: none of them stored a folder or started a compare.
    EXPECT_FALSE(model->protection().backupFolder().has_value());
    EXPECT_EQ(services->protection->compares, 0);

    // Taken: created, flushed into its disk, stored once.
    {
        kelvast::posix::faults::Scope scope;
        // The empty action changes nothing about the flush; the rule is there to be counted. A new
        // folder's entry is kept in the folder above it, and on POSIX systems it is certain to
        // survive a power loss only after that folder has been flushed as well.
        kelvast::posix::faults::add(kelvast::posix::faults::run(kelvast::posix::faults::Call::fsync, [] {})
                                        .onPath(backupDisk.toStdString())
                                        .always());
        // No value means success; a refusal would carry the sentence to show.
        EXPECT_EQ(model->places().useAsBackup(proposal), std::nullopt);
        EXPECT_GE(kelvast::posix::faults::struck(), 1);
    }
    EXPECT_TRUE(kelvast::SetupFlow::isRealFolder(target));
    EXPECT_EQ(model->protection().backupFolder(), target);
    EXPECT_EQ(services->protection->compares, 1);
    // A disk that was unplugged meanwhile gets no folder on the disk below.
    mount({});
    // The folder that stood for the disk still exists and can be written to, just like an empty
    // mount point after unplugging. Only the list of volumes says that the disk is gone, so the
    // refusal has to come from there.
    const PendingBackup gone(kelvast::SetupFlow::Drive{QStringLiteral("Platte"), backupDisk, 500, 1000, false},
                             std::nullopt);
    EXPECT_EQ(model->places().useAsBackup(gone), QStringLiteral("Der Ordner ließ sich auf „Platte“ nicht anlegen."));
    EXPECT_FALSE(QFileInfo::exists(backupDisk + QStringLiteral("/Kelvast Backup")));
}

TEST_F(SetupStepsTest, TheBackupStepsPanelPick)
{
    TwoDisks two;
    if (const std::string why = two.unusable(); !why.empty())
        GTEST_SKIP() << why;
    const QString library = two.libraryDisk.filePath(QStringLiteral("Fotos"));
    const QString disks = two.systemDisk.path();
    makeFolders(library, {"2024"});
    makeFolders(disks, {"Platte/Eigen", "Platte/Alt"});
    services->library->ready(library, 1);
    // Stored directly, without a check or a compare, so that the step finds a backup folder in use
    // from the start.
    services->protection->setBackupFolder(disks + QStringLiteral("/Platte/Alt"));
    // Only the backup disk is mounted, so the grid has two cards: "Platte" and "Anderer Ort …".
    mount({volume(disks + QStringLiteral("/Platte"), QStringLiteral("Platte"), 500)});
    // One answer for each kind of pick: refused, a folder of one's own, and the folder already in
    // use.
    BackupChoiceStep step(
        model->setupFaces(), std::nullopt, nullptr,
        picking({library, disks + QStringLiteral("/Platte/Eigen"), disks + QStringLiteral("/Platte/Alt")}));
    step.cardWidgets()[0]->click();
    // Kept to show that a refused pick does not replace the proposal chosen before it.
    const std::optional<PendingBackup> proposed = step.pending();
    // The library itself: its sentence under the grid, the choice kept.
    step.cardWidgets().last()->click();
    ASSERT_EQ(panels.size(), 1);
    EXPECT_EQ(panels[0].prompt, QStringLiteral("Als Backup nehmen"));
    // The panel opens at the backup folder in use. New folders may be created in it, unlike in the
    // library step, where the folder has to exist with its photos.
    EXPECT_EQ(panels[0].startFolder, disks + QStringLiteral("/Platte/Alt"));
    EXPECT_TRUE(panels[0].canCreateFolders);
    EXPECT_EQ(step.problem(),
              QStringLiteral("Das ist die Bibliothek selbst. Wähl einen Ordner auf einer anderen Platte."));
    EXPECT_TRUE(step.problemLine()->isVisibleTo(&step));
    EXPECT_EQ(step.pending(), proposed);
    // A foreign folder: "Anderer Ort …" is the one selected.
    step.chooseInFinder();
    // A pick that is accepted also takes away the sentence left by the one before.
    EXPECT_FALSE(step.problem().has_value());
    EXPECT_FALSE(step.problemLine()->isVisibleTo(&step));
    ASSERT_TRUE(step.pending().has_value());
    // A folder picked in the panel exists already, so there is nothing to create, and its title is
    // the folder's own name rather than the disk's.
    EXPECT_FALSE(step.pending()->createsFolder);
    EXPECT_EQ(step.pending()->title, QStringLiteral("Eigen"));
    EXPECT_EQ(selection(step.cardWidgets()), (QList<bool>{false, true}));
    // The backup folder in use: no card selected.
    step.chooseInFinder();
    // The pick is taken as pending, yet neither card lights up: the folder in use is neither the
    // disk's proposal nor another place.
    EXPECT_TRUE(step.isCurrentBackup(step.pending()->url));
    EXPECT_EQ(selection(step.cardWidgets()), (QList<bool>{false, false}));
    step.resize(560, 360);
    saveGrab(&step, QStringLiteral("setup-backup-step"));
}

TEST_F(SetupStepsTest, TheOneDriveStep)
{
    OneDriveStep step(&model->oneDriveConnection());
    // The card is fetched again after each change of state and no pointer to it is kept, so the
    // test does not depend on the step reusing the same widget.
    ASSERT_NE(step.card(), nullptr);
    EXPECT_EQ(step.card()->titleLabel()->text(), QStringLiteral("Mit Microsoft anmelden"));
    EXPECT_TRUE(step.card()->isEnabled());
    // Without an error there is no line at all, rather than a hidden one, so callers have to check
    // for null.
    EXPECT_EQ(step.errorLine(), nullptr);
    services->oneDrive->setState(kelvast::OneDriveService::State::signingIn);
    EXPECT_EQ(step.card()->titleLabel()->text(), QStringLiteral("Anmeldung läuft …"));
    // While the sign-in runs the card cannot be clicked, which prevents a second one from being
    // started.
    EXPECT_FALSE(step.card()->isEnabled());
    services->oneDrive->setLastError(QStringLiteral("Die Anmeldung wurde abgebrochen."));
    ASSERT_NE(step.errorLine(), nullptr);
    EXPECT_EQ(step.errorLine()->text(), QStringLiteral("Die Anmeldung wurde abgebrochen."));

    // The same name in two spellings, and the default folder in lower case. The list is set before
    // the state changes, so the chips are complete as soon as the step shows the connection.
    services->oneDrive->setRootFolders({QStringLiteral("Bilder"), QStringLiteral("bilder"), QStringLiteral("kelvast")});
    services->oneDrive->setState(kelvast::OneDriveService::State::connected);
    EXPECT_EQ(step.card()->titleLabel()->text(), QStringLiteral("Angemeldet"));
    // No account is known yet, so a general sentence stands in. Once the account is set, its
    // address replaces it.
    EXPECT_EQ(step.card()->detailLabel()->text(), QStringLiteral("OneDrive ist verbunden."));
    ASSERT_NE(step.chips(), nullptr);
    QStringList chips;
    for (QuickChip* chip : step.chips()->chips())
        chips << chip->text();
    // The default folder comes first in its own spelling, and "kelvast" from the drive is merged
    // into it. "bilder" is dropped because "Bilder" came before it. Three names and the default
    // thus give two chips.
    EXPECT_EQ(chips, (QStringList{QStringLiteral("Kelvast"), QStringLiteral("Bilder")}));
    // The default counts as selected before anything has been clicked.
    EXPECT_EQ(step.selectedFolder(), QStringLiteral("Kelvast"));
    step.chips()->chips()[1]->click();
    EXPECT_EQ(step.folder(), QStringLiteral("Bilder"));
    EXPECT_TRUE(step.chips()->chips()[1]->isSelected());
    services->oneDrive->setAccount(
        kelvast::OneDriveAccount{QStringLiteral("Anna"), QStringLiteral("anna@example.org")});
    EXPECT_EQ(step.card()->detailLabel()->text(), QStringLiteral("anna@example.org"));
    step.resize(560, 260);
    saveGrab(&step, QStringLiteral("setup-onedrive-step"));
}

TEST_F(SetupStepsTest, TheExportFolderStep)
{
    const QString pictures = tempPath(QStringLiteral("Bilder"));
    const QString suggestion = kelvast::SetupFlow::suggestedExportFolder(pictures);
    StepEnvironment environment = picking({tempPath(QStringLiteral("Lightroom Export"))});
    environment.exportSuggestion = [suggestion] { return suggestion; };

    struct Case {
        const char* what;
        std::optional<QString> inUse;
        QStringList titles;
    };
    const Case cases[] = {
        {"none", std::nullopt, {QStringLiteral("Bilder › Exporte"), QStringLiteral("Anderer Ordner …")}},
        {"suggestion", suggestion, {QStringLiteral("Bilder › Exporte"), QStringLiteral("Anderer Ordner …")}},
        {"elsewhere",
         tempPath(QStringLiteral("Ausgabe")),
         {QStringLiteral("Ausgabe"), QStringLiteral("Bilder › Exporte"), QStringLiteral("Anderer Ordner …")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        model->workflow().setExportFolder(c.inUse);
        ExportFolderStep step(model->setupFaces(), nullptr, environment);
        EXPECT_EQ(titles(step.cardWidgets()), c.titles);
    }
    // The last case of the loop left "Ausgabe" stored as the export folder, and this step relies
    // on it. That is why it has three cards and the first one says "jetzt"; changing the order of
    // the cases would change what follows.
    ExportFolderStep step(model->setupFaces(), nullptr, environment);
    EXPECT_EQ(details(step.cardWidgets()),
              (QStringList{QStringLiteral("jetzt"), QStringLiteral("Wird angelegt"),
                           QStringLiteral("Im Dateimanager wählen")}));
    // Made after the step was built, which had shown "Wird angelegt". After the click the detail
    // says that the folder exists, so it is looked up again and not kept from the start.
    makeFolders(pictures, {"Exporte"});
    step.cardWidgets()[1]->click();
    EXPECT_EQ(step.pending(), suggestion);
    EXPECT_EQ(details(step.cardWidgets())[1], QStringLiteral("Gibt es schon"));
    EXPECT_EQ(selection(step.cardWidgets()), (QList<bool>{false, true, false}));
    step.cardWidgets()[2]->click();
    ASSERT_EQ(panels.size(), 1);
    EXPECT_EQ(panels[0].prompt, QStringLiteral("Als Export-Ordner nehmen"));
    // The panel opens at the folder in use, not at the suggestion that is selected at that moment.
    EXPECT_EQ(panels[0].startFolder, tempPath(QStringLiteral("Ausgabe")));
    EXPECT_EQ(step.pending(), tempPath(QStringLiteral("Lightroom Export")));
    // The picked folder gives its name to the closing card instead of adding another one, so the
    // row keeps its three cards.
    EXPECT_EQ(titles(step.cardWidgets())[2], QStringLiteral("Lightroom Export"));
    EXPECT_EQ(selection(step.cardWidgets()), (QList<bool>{false, false, true}));
    step.resize(560, 200);
    saveGrab(&step, QStringLiteral("setup-export-step"));

    // The card names the folders that are made, whatever the pictures folder is called.
    for (const char* name : {"Pictures", "Fotos"}) {
        // These pictures folders are not created here. The title is made from the path alone,
        // "Pictures › Exporte" for the first name, and so cannot depend on what is on the disk.
        const QString other = kelvast::SetupFlow::suggestedExportFolder(tempPath(QString::fromUtf8(name)));
        StepEnvironment elsewhere = picking({});
        elsewhere.exportSuggestion = [other] { return other; };
        // Clears the folder left over from above; otherwise its card would stand first and the
        // suggestion second.
        model->workflow().setExportFolder(std::nullopt);
        ExportFolderStep named(model->setupFaces(), nullptr, elsewhere);
        EXPECT_EQ(titles(named.cardWidgets()).value(0), QString::fromUtf8(name) + QStringLiteral(" › Exporte"));
    }
}

TEST_F(SetupStepsTest, TheSuggestedExportFolderLiesInTheDesktopsPicturesFolderOfThisSession)
{
    // The account's entry names another home than the session's $HOME.
    FolderAccess::setRealHomeForTesting(tempPath(QStringLiteral("passwd-home")));
    const QString home = tempPath(QStringLiteral("session-home"));
    ASSERT_TRUE(QDir().mkpath(home + QStringLiteral("/Bilder")));
    // The environment belongs to the whole process, so the old value is kept and put back at the
    // end.
    const QByteArray savedHome = qgetenv("HOME");
    const QString userDirs =
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/user-dirs.dirs");
    // The test writes and deletes this file. It stops here if there is one already, so that it
    // cannot destroy a desktop's own settings.
    ASSERT_FALSE(QFile::exists(userDirs));
    qputenv("HOME", QFile::encodeName(home));
    struct Case {
        const char* what;
        std::optional<QByteArray> line;
        QString expected;
    };
    // A pictures entry that names the home folder itself counts as not set, so it leads to the
    // same "Pictures" as a missing file. Only the first case has an entry of its own that is
    // followed.
    const Case cases[] = {
        {"a German desktop", QByteArray("XDG_PICTURES_DIR=\"$HOME/Bilder\"\n"),
         home + QStringLiteral("/Bilder/Exporte/")},
        {"no user folders set", std::nullopt, home + QStringLiteral("/Pictures/Exporte/")},
        {"pictures set to home itself", QByteArray("XDG_PICTURES_DIR=\"$HOME/\"\n"),
         home + QStringLiteral("/Pictures/Exporte/")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Takes away the entry of the case before, so that the case without a line really finds no
        // file.
        QFile::remove(userDirs);
        if (c.line) {
            // The file object ends with this block, which closes the file and writes its contents
            // out before the suggestion is read.
            QFile file(userDirs);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(*c.line);
        }
        // The suggestion ends in a slash, and neither "Exporte" nor the "Pictures" folder in the
        // home has to exist for it.
        EXPECT_EQ(SetupChoices::suggestedExportFolder(), c.expected);
    }
    QFile::remove(userDirs);
    qputenv("HOME", savedHome);
    FolderAccess::setRealHomeForTesting(std::nullopt);
}

TEST_F(SetupStepsTest, TheBackupSheetTakesADiskIntoUse)
{
    TwoDisks two;
    if (const std::string why = two.unusable(); !why.empty())
        GTEST_SKIP() << why;
    const QString library = two.libraryDisk.filePath(QStringLiteral("Fotos"));
    const QString backupDisk = two.systemDisk.filePath(QStringLiteral("Platte"));
    ASSERT_NO_FATAL_FAILURE(mountLibraryAndBackupDisk(two, library, backupDisk));
    // "Use this disk" from the today page: its proposal is chosen already.
    BackupSetupSheet offered(model->setupFaces(), {}, backupDisk, nullptr, picking({}));
    // With a mounted disk handed in, the sheet makes the proposal itself and opens on the summary,
    // skipping the question.
    ASSERT_TRUE(offered.pending().has_value());
    EXPECT_EQ(offered.pending()->url, backupDisk + QStringLiteral("/Fotos Backup"));
    EXPECT_TRUE(offered.trail().isSummary());

    int dismissed = 0;
    BackupSetupSheet sheet(
        model->setupFaces(), [&dismissed] { ++dismissed; }, std::nullopt, nullptr, picking({}));
    sheet.show();
    ASSERT_NE(sheet.step(), nullptr);
    // No disk was handed in here, so nothing is chosen and the way forward stays closed until a
    // card is clicked.
    EXPECT_FALSE(sheet.trail().canAdvance());
    // The library's disk "SSD" is mounted as well but is not offered.
    ASSERT_EQ(titles(sheet.step()->cardWidgets()),
              (QStringList{QStringLiteral("Platte"), QStringLiteral("Anderer Ort …")}));
    sheet.step()->cardWidgets()[0]->click();
    EXPECT_TRUE(sheet.trail().canAdvance());
    saveGrab(&sheet, QStringLiteral("setup-backup-sheet"));
    sheet.stepper()->advance();
    // Finishing stores and creates the folder and then dismisses the sheet, exactly once. Until
    // this call the choice lives in the sheet alone.
    sheet.finish();
    EXPECT_EQ(model->protection().backupFolder(), backupDisk + QStringLiteral("/Fotos Backup"));
    EXPECT_TRUE(kelvast::SetupFlow::isRealFolder(backupDisk + QStringLiteral("/Fotos Backup")));
    EXPECT_EQ(dismissed, 1);
}

// ---- The setup sheets -------------------------------------------------------

TEST(SetupSheetValue, IdsEqualityAndHashFollowTheCaseAndItsPayload)
{
    using kelvast::CloudProvider;
    // The ids are fixed texts, with the payload appended where there is one: the drive's path, or
    // the provider and a flag.
    const struct {
        SetupSheet sheet;
        const char* id;
    } cases[] = {
        {SetupSheet::library(), "library"},
        {SetupSheet::backup(), "backup"},
        {SetupSheet::useAsBackup(QStringLiteral("/media/anna/Platte")), "backup-/media/anna/Platte"},
        {SetupSheet::oneDrive(), "onedrive"},
        {SetupSheet::exportFolder(), "export"},
        {SetupSheet::edits(), "edits"},
        {SetupSheet::account(), "account"},
        {SetupSheet::deleteAccount(), "delete-account"},
        {SetupSheet::workTarget(), "work-target"},
        {SetupSheet::routing(), "routing"},
        {SetupSheet::newCloudTarget(CloudProvider::googleDrive, false), "cloud-target-googleDrive-false"},
        {SetupSheet::newCloudTarget(CloudProvider::folder, true), "cloud-target-folder-true"},
        {SetupSheet::newCloudTarget(CloudProvider::folder, false), "cloud-target-folder-false"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.sheet.id(), QString::fromUtf8(c.id));
    // Every value is itself only: equal ids, equal values, equal hashes.
    for (const auto& a : cases)
        for (const auto& b : cases) {
            // Goes through all 13 by 13 pairs, in both orders and each value with itself. Only
            // equal values are held to equal hashes; different ones may collide, so that is not
            // checked.
            EXPECT_EQ(a.sheet == b.sheet, a.sheet.id() == b.sheet.id()) << a.id << " " << b.id;
            if (a.sheet == b.sheet) {
                EXPECT_EQ(qHash(a.sheet), qHash(b.sheet));
            }
        }
    // Two drives are two sheets; a payload another case would carry does not count.
    EXPECT_NE(SetupSheet::useAsBackup(QStringLiteral("/media/a")), SetupSheet::useAsBackup(QStringLiteral("/media/b")));
    SetupSheet library = SetupSheet::library();
    // A drive set on a kind that does not use it. Equality and hash both have to ignore it: if
    // only one did, equal values could end up as two entries in a hash set.
    library.drive = QStringLiteral("/media/a");
    EXPECT_EQ(library, SetupSheet::library());
    EXPECT_EQ(qHash(library), qHash(SetupSheet::library()));
    EXPECT_EQ(
        QSet<SetupSheet>({SetupSheet::useAsBackup(QStringLiteral("/a")), SetupSheet::useAsBackup(QStringLiteral("/a")),
                          SetupSheet::useAsBackup(QStringLiteral("/b"))})
            .size(),
        2);
}

TEST_F(SetupStepsTest, TheModelTellsOnlyAChangedSetupSheet)
{
    QSignalSpy changed(&model->windowState(), &WindowState::setupSheetChanged);
    // The first of two equal values. The second must not signal, which leaves the count at 1; the
    // other drive then raises it to 2, although the kind of sheet is the same.
    model->windowState().setSetupSheet(SetupSheet::useAsBackup(QStringLiteral("/media/a")));
    model->windowState().setSetupSheet(SetupSheet::useAsBackup(QStringLiteral("/media/a")));
    EXPECT_EQ(changed.count(), 1);
    model->windowState().setSetupSheet(SetupSheet::useAsBackup(QStringLiteral("/media/b")));
    EXPECT_EQ(changed.count(), 2);
}

TEST_F(SetupStepsTest, EveryCaseShowsItsOwnSheet)
{
    using kelvast::CloudProvider;
    const struct {
        SetupSheet sheet;
        const char* shown;
    } cases[] = {
        {SetupSheet::library(), "quorvel::LibrarySetupSheet"},
        {SetupSheet::backup(), "quorvel::BackupSetupSheet"},
        {SetupSheet::useAsBackup(QStringLiteral("/media/weg")), "quorvel::BackupSetupSheet"},
        {SetupSheet::oneDrive(), "quorvel::OneDriveSetupSheet"},
        {SetupSheet::exportFolder(), "quorvel::ExportFolderSheet"},
        {SetupSheet::edits(), "quorvel::EditsConnectSheet"},
        {SetupSheet::account(), "quorvel::AccountSetupSheet"},
        {SetupSheet::deleteAccount(), "quorvel::AccountDeletionSheet"},
        {SetupSheet::workTarget(), "quorvel::WorkTargetSheet"},
        {SetupSheet::routing(), "quorvel::RoutingSheet"},
        {SetupSheet::newCloudTarget(CloudProvider::dropbox, false), "quorvel::NewCloudTargetSheet"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sheet.id().toStdString());
        // A new view for each case, with a picker that cancels, so no sheet can open a real panel.
        // The drive "/media/weg" is not mounted and still has to lead to the backup sheet.
        SetupSheetView view(c.sheet, {}, {}, model->setupFaces(), nullptr, picking({}));
        ASSERT_NE(view.shown(), nullptr);
        // The class name comes from Qt's meta object and includes the namespace. Renaming a sheet
        // means changing the table as well.
        EXPECT_STREQ(view.shown()->metaObject()->className(), c.shown);
        // The sentence for a kind that has no sheet yet. If it appeared, a case would have fallen
        // through to the placeholder.
        EXPECT_FALSE(shownTexts(&view).contains(QStringLiteral("Das lässt sich hier noch nicht einrichten.")));
    }
    // The edits sheet gets the one bridge of the model.
    SetupSheetView edits(SetupSheet::edits(), {}, {}, model->setupFaces());
    // Compared by address: the sheet must use the model's bridge itself and not make a second one.
    EXPECT_EQ(edits.shownAs<EditsConnectSheet>()->edits(), model->setupFaces().edits);
    EXPECT_NE(edits.shownAs<EditsConnectSheet>()->edits(), nullptr);
}

TEST_F(SetupStepsTest, ThePresentationSwapsItsContentInsideTheSameDialog)
{
    QWidget opener;
    opener.show();
    // Plays the part of the opener: it owns the value, while the slot remembers the dialog. As a
    // QPointer the slot turns null by itself when the dialog is destroyed.
    std::optional<SetupSheet> value;
    QPointer<SetupSheetDialog> slot;
    // The type is written out because the lambda passes itself on, which it could not do with
    // auto. The value is stored before presenting, so a call back from the dialog finds the new
    // one, and an unchanged value ends the round at once.
    std::function<void(const std::optional<SetupSheet>&)> write = [&](const std::optional<SetupSheet>& next) {
        if (next == value)
            return;
        value = next;
        presentSetupSheet(slot, value, model->setupFaces(), &opener, write, picking({}));
    };
    write(SetupSheet::deleteAccount());
    ASSERT_TRUE(slot);
    QPointer<SetupSheetDialog> dialog = slot;
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
    EXPECT_EQ(dialog->palette().color(QPalette::Highlight), Palette::accent());
    // Looked up once and used up to the sign-in button. That button replaces the content, so the
    // pointer must not be used after it.
    auto* deletion = dialog->findChild<AccountDeletionSheet*>();
    ASSERT_TRUE(deletion);
    // Nobody is signed in, so the deletion asks to sign in again; that
    // opens the sign-in sheet in its place.
    deletion->stepper()->advance();
    deletion->stepper()->advance();
    ASSERT_TRUE(deletion->confirmCard());
    deletion->confirmCard()->click();
    ASSERT_TRUE(deletion->stepper()->trailingButton());
    deletion->stepper()->trailingButton()->click();
    // The answer to the deletion arrives through the event loop, so the button is waited for and
    // not expected at once.
    ASSERT_TRUE(waitFor([&] { return deletion->signInButton() != nullptr; }));
    deletion->signInButton()->click();
    ASSERT_TRUE(waitFor([&] { return value == SetupSheet::account(); }));
    EXPECT_EQ(value, SetupSheet::account());
    // Still the same dialog: the switch exchanged what is inside and did not close and reopen the
    // window. Two contents have been built by now, the deletion and the sign-in.
    EXPECT_EQ(slot, dialog);
    EXPECT_TRUE(dialog->isVisible());
    auto* view = qobject_cast<SetupSheetView*>(dialog->content());
    ASSERT_TRUE(view);
    EXPECT_TRUE(view->shownAs<AccountSetupSheet>());
    EXPECT_EQ(dialog->contentsBuilt(), 2);

    // Drive A, then drive B: the content follows; the same value again is left alone.
    write(SetupSheet::useAsBackup(QStringLiteral("/media/a")));
    write(SetupSheet::useAsBackup(QStringLiteral("/media/b")));
    // Two more on top of the two before. Drive A to drive B is a change of payload only, and it
    // still builds new content, because otherwise the sheet would go on offering the first disk.
    EXPECT_EQ(dialog->contentsBuilt(), 4);
    view = qobject_cast<SetupSheetView*>(dialog->content());
    ASSERT_TRUE(view && view->shownAs<BackupSetupSheet>());
    EXPECT_EQ(view->shownAs<BackupSetupSheet>()->drivePath(), QStringLiteral("/media/b"));
    // Calls the presenter directly, past the comparison in write. That nothing is rebuilt shows
    // that it checks for the same value on its own, so a sheet keeps what was entered when its
    // opener presents it again.
    presentSetupSheet(slot, value, model->setupFaces(), &opener, write);
    EXPECT_EQ(dialog->contentsBuilt(), 4);
    EXPECT_EQ(dialog->content(), view);

    // Closed in any way: the opener's value is gone.
    dialog->reject();
    // Gives the closing time to finish. The value is cleared through write, and the slot becomes
    // null only when the dialog has really been deleted.
    QCoreApplication::processEvents();
    EXPECT_FALSE(value);
    EXPECT_FALSE(slot);
}

TEST_F(SetupStepsTest, TheMainWindowKeepsOneSetupDialogWhileTheValueChanges)
{
    defaults().setBool(QStringLiteral("onboardingDone"), true);
    MainWindow window(model.get());
    window.show();
    QCoreApplication::processEvents();
    model->windowState().setSetupSheet(SetupSheet::useAsBackup(QStringLiteral("/media/a")));
    QCoreApplication::processEvents();
    QPointer<QDialog> dialog = window.sheets()->current();
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->isVisible());
    model->windowState().setSetupSheet(SetupSheet::useAsBackup(QStringLiteral("/media/b")));
    QCoreApplication::processEvents();
    // The window follows the model's value in the dialog it already has, so the user does not see
    // one sheet close and another open.
    ASSERT_EQ(window.sheets()->current(), dialog.data());
    // The content shown now (the one it replaced goes at the next turn).
    auto* shown = qobject_cast<SetupSheetDialog*>(dialog.data());
    ASSERT_TRUE(shown);
    // findChild looks at descendants only and would miss the sheet if it were the content itself;
    // the cast below covers that case.
    auto* backup = shown->content() ? shown->content()->findChild<BackupSetupSheet*>() : nullptr;
    if (!backup)
        backup = qobject_cast<BackupSetupSheet*>(shown->content());
    ASSERT_TRUE(backup);
    EXPECT_EQ(backup->drivePath(), QStringLiteral("/media/b"));
    // Cancelling closes the sheet and clears the model's value.
    backup->stepper()->leadingButton()->click();
    QCoreApplication::processEvents();
    EXPECT_FALSE(model->windowState().setupSheet());
    EXPECT_FALSE(window.sheets()->current());
}

TEST_F(SetupStepsTest, TheLibrarySheetStartsWithTheLibraryInUse)
{
    const QString inUse = tempPath(QStringLiteral("Fotos"));
    makeFolders(inUse, {"2024"});
    services->library->ready(inUse, 1);
    const QString other = tempPath(QStringLiteral("Andere"));
    makeFolders(other, {"2023"});

    // Cancelled: the library stays.
    int dismissed = 0;
    {
        LibrarySetupSheet sheet(
            model->setupFaces(), [&dismissed] { ++dismissed; }, nullptr, picking({other}));
        ASSERT_TRUE(sheet.pending());
        // The library in use is chosen from the beginning, so the user can go on at once without
        // picking anything.
        EXPECT_EQ(sheet.pending()->url, inUse);
        EXPECT_EQ(sheet.pending()->title, QStringLiteral("Fotos"));
        EXPECT_EQ(sheet.pending()->detail, QStringLiteral("Dieser Rechner"));
        EXPECT_TRUE(sheet.trail().canAdvance());
        // The pick changes only the sheet's own choice. After cancelling, the model still has the
        // old library.
        sheet.step()->chooseInFinder();
        sheet.cancel();
        EXPECT_EQ(dismissed, 1);
        EXPECT_EQ(model->library().folder(), inUse);
    }
    // Finished: the folder picked becomes the library.
    LibrarySetupSheet sheet(
        model->setupFaces(), [&dismissed] { ++dismissed; }, nullptr, picking({other}));
    sheet.show();
    ASSERT_TRUE(sheet.step());
    saveGrab(&sheet, QStringLiteral("setup-sheet-library-question"));
    sheet.step()->chooseInFinder();
    ASSERT_TRUE(sheet.pending());
    EXPECT_EQ(sheet.pending()->url, other);
    sheet.stepper()->advance();
    ASSERT_TRUE(sheet.summaryCard());
    saveGrab(&sheet, QStringLiteral("setup-sheet-library-summary"));
    sheet.finish();
    EXPECT_EQ(dismissed, 2);
    EXPECT_EQ(model->library().folder(), other);
}

TEST_F(SetupStepsTest, TheBackupSheetOpensOnTheOfferedDiskAndStaysOnARefusal)
{
    TwoDisks two;
    if (const std::string why = two.unusable(); !why.empty())
        GTEST_SKIP() << why;
    const QString library = two.libraryDisk.filePath(QStringLiteral("Fotos"));
    const QString backupDisk = two.systemDisk.filePath(QStringLiteral("Platte"));
    ASSERT_NO_FATAL_FAILURE(mountLibraryAndBackupDisk(two, library, backupDisk));

    // A path that is no longer mounted: the question, nothing chosen.
    {
        // This folder is not among the mounted volumes. An outdated offer must not become a
        // proposal, so the sheet falls back to the question.
        BackupSetupSheet gone(model->setupFaces(), {}, tempPath(QStringLiteral("weg")), nullptr, picking({}));
        gone.show();
        EXPECT_FALSE(gone.pending());
        EXPECT_FALSE(gone.trail().isSummary());
        ASSERT_TRUE(gone.step());
        saveGrab(&gone, QStringLiteral("setup-sheet-backup-question"));
    }
    int dismissed = 0;
    BackupSetupSheet sheet(
        model->setupFaces(), [&dismissed] { ++dismissed; }, backupDisk, nullptr, picking({}));
    sheet.show();
    // The offered disk is mounted, so the sheet starts at the end, with only the confirmation
    // left.
    EXPECT_TRUE(sheet.trail().isSummary());
    ASSERT_TRUE(sheet.summaryCard());
    EXPECT_TRUE(shownTexts(&sheet).contains(QStringLiteral("Platte")));
    saveGrab(&sheet, QStringLiteral("setup-sheet-backup-summary"));

    // The permission is cancelled: its sentence, nothing stored, no compare.
    FolderAccess::setSandboxedForTesting(true);
    FolderAccess::setWritableCheckForTesting([](const QString&) { return false; });
    FolderAccess::shared().setPicker([](const FolderAccess::Panel&) { return std::optional<QString>(); });
    // A refusal keeps the sheet open: the sentence appears on it, the callback is not called, and
    // nothing has been stored or compared. The user can try again from the same place.
    sheet.finish();
    EXPECT_EQ(sheet.problem(), QStringLiteral("Ohne Erlaubnis kann Quorvel auf „Platte“ nichts sichern."));
    EXPECT_EQ(sheet.stepper()->problemLabel()->text(), *sheet.problem());
    EXPECT_EQ(dismissed, 0);
    EXPECT_EQ(services->protection->compares, 0);
    EXPECT_FALSE(model->protection().backupFolder());

    // Set to false and not cleared, so the run counts as unconfined whatever the machine. The
    // refusing check and the cancelling picker are still in place, so success also shows that no
    // permission is asked for here.
    FolderAccess::setSandboxedForTesting(false);
    sheet.finish();
    // The same sheet finishes at the second attempt, and its earlier sentence is gone. The single
    // compare belongs to this attempt.
    EXPECT_FALSE(sheet.problem());
    EXPECT_EQ(model->protection().backupFolder(), backupDisk + QStringLiteral("/Fotos Backup"));
    EXPECT_EQ(services->protection->compares, 1);
    EXPECT_EQ(dismissed, 1);
}

TEST_F(SetupStepsTest, TheOneDriveSheetFollowsTheConnectionAndStoresOnlyANewFolder)
{
    int dismissed = 0;
    {
        // Built before the connection exists: the sheet has to notice the change while it is open
        // and then let the user go on. Cancelling starts no compare, connected or not.
        OneDriveSetupSheet sheet(model->setupFaces(), [&dismissed] { ++dismissed; });
        EXPECT_FALSE(sheet.trail().canAdvance());
        services->oneDrive->setState(kelvast::OneDriveService::State::connected);
        EXPECT_TRUE(sheet.trail().canAdvance());
        sheet.cancel();
        EXPECT_EQ(dismissed, 1);
        EXPECT_EQ(services->protection->compares, 0);
    }
    // Already connected when shown.
    services->oneDrive->setRootFolders({QStringLiteral("Bilder")});
    services->oneDrive->setAccount(
        kelvast::OneDriveAccount{QStringLiteral("Anna"), QStringLiteral("anna@example.org")});
    // The service outlives the first sheet and is still connected, so this one can go on from the
    // start without a signal.
    OneDriveSetupSheet sheet(model->setupFaces(), [&dismissed] { ++dismissed; });
    sheet.show();
    EXPECT_TRUE(sheet.trail().canAdvance());
    ASSERT_TRUE(sheet.step());
    ASSERT_TRUE(sheet.step()->chips());
    saveGrab(&sheet, QStringLiteral("setup-sheet-onedrive-question"));
    // The folder in use picked again: nothing stored, yet a compare.
    const QString inUse = model->oneDrive().defaultFolder();
    sheet.step()->chips()->chips()[0]->click();
    EXPECT_EQ(sheet.folder(), inUse);
    sheet.stepper()->advance();
    EXPECT_TRUE(shownTexts(&sheet).contains(QStringLiteral("anna@example.org")));
    saveGrab(&sheet, QStringLiteral("setup-sheet-onedrive-summary"));
    sheet.finish();
    // The choice equals the default, so no folder is stored and the default stays in force. The
    // compare starts all the same, since the connection itself is new.
    EXPECT_FALSE(model->oneDrive().chosenFolder());
    EXPECT_EQ(services->protection->compares, 1);
    EXPECT_EQ(dismissed, 2);

    // Without a callback, to show that finishing does not depend on one.
    OneDriveSetupSheet other(model->setupFaces(), {});
    other.show();
    other.step()->chips()->chips()[1]->click();
    EXPECT_EQ(other.folder(), QStringLiteral("Bilder"));
    EXPECT_EQ(other.shownFolder(), QStringLiteral("Bilder"));
    // Finishes straight from the question, without a visit to the summary. This time the folder
    // differs from the default and is stored, and the compare count goes from 1 to 2.
    other.finish();
    EXPECT_EQ(model->oneDrive().chosenFolder(), QStringLiteral("Bilder"));
    EXPECT_EQ(services->protection->compares, 2);
}

TEST_F(SetupStepsTest, TheExportSheetProposesCreatesAndRefuses)
{
    const QString home = tempPath(QStringLiteral("home"));
    ASSERT_TRUE(QDir().mkpath(home));
    FolderAccess::setRealHomeForTesting(home);
    // Lies inside the home folder set above, whose "Pictures" does not exist yet. Two folders are
    // missing, then, and finishing has to create both.
    const QString suggestion = kelvast::SetupFlow::suggestedExportFolder(home + QStringLiteral("/Pictures"));
    StepEnvironment environment = picking({});
    environment.exportSuggestion = [suggestion] { return suggestion; };
    int dismissed = 0;

    // Cancelled: nothing stored, nothing made.
    {
        ExportFolderSheet sheet(
            model->setupFaces(), [&dismissed] { ++dismissed; }, nullptr, environment);
        // The suggestion is chosen from the start, but it is only a path until the sheet is
        // finished: cancelling leaves neither a stored folder nor one on the disk.
        EXPECT_EQ(sheet.pending(), suggestion);
        sheet.cancel();
        EXPECT_EQ(dismissed, 1);
        EXPECT_FALSE(model->workflow().exportFolder());
        EXPECT_FALSE(QFileInfo::exists(suggestion));
    }

    ExportFolderSheet sheet(
        model->setupFaces(), [&dismissed] { ++dismissed; }, nullptr, environment);
    sheet.show();
    saveGrab(&sheet, QStringLiteral("setup-sheet-export-question"));
    sheet.stepper()->advance();
    ASSERT_TRUE(sheet.summaryCard());
    EXPECT_TRUE(shownTexts(&sheet).contains(QStringLiteral("Exporte")));
    saveGrab(&sheet, QStringLiteral("setup-sheet-export-summary"));

    // The permission is cancelled in a confined run: the sentence, the sheet stays.
    FolderAccess::setSandboxedForTesting(true);
    FolderAccess::shared().setPicker([](const FolderAccess::Panel&) { return std::optional<QString>(); });
    // The cancelled permission leaves the sheet open. The count stays at 1, which comes from the
    // first sheet.
    sheet.finish();
    EXPECT_EQ(sheet.problem(), QStringLiteral("Ohne Erlaubnis sieht Quorvel deinen Export-Ordner nicht."));
    EXPECT_EQ(dismissed, 1);
    EXPECT_FALSE(model->workflow().exportFolder());
    // Lifts the confinement only. The cancelling picker stays installed, so the next attempt
    // succeeds without asking.
    FolderAccess::setSandboxedForTesting(false);

    // Inside the home folder the missing folders above it are made too.
    sheet.finish();
    EXPECT_FALSE(sheet.problem());
    EXPECT_EQ(dismissed, 2);
    EXPECT_TRUE(QFileInfo(suggestion).isDir());
    // Stored without the proposal's closing slash.
    EXPECT_EQ(model->workflow().exportFolder(), QDir::cleanPath(suggestion));
    FolderAccess::setRealHomeForTesting(std::nullopt);
}

TEST_F(SetupStepsTest, AnExportFolderIsMadeOnlyWhereItsParentIs)
{
    const QString home = tempPath(QStringLiteral("home"));
    ASSERT_TRUE(QDir().mkpath(home));
    FolderAccess::setRealHomeForTesting(home);
    const QString stored = tempPath(QStringLiteral("Ausgabe"));
    ASSERT_TRUE(QDir().mkpath(stored));
    // A folder in use from before, so that each refusal below can be seen to leave it alone and
    // not clear it.
    model->workflow().setExportFolder(stored);
    // Its parent "Platte" is not there and lies outside the home folder. A missing parent can mean
    // an unplugged disk, so it must not be created: the files would end up on the disk below the
    // mount point.
    const QString vanished = tempPath(QStringLiteral("Platte/Exporte"));
    const QString beside = tempPath(QStringLiteral("Exporte"));
    // The sentence the user sees is this beginning plus the system's own message for the error, so
    // the expected texts are put together the same way.
    const QString prefix = QStringLiteral("Der Export-Ordner ließ sich nicht anlegen: ");

    // Outside the home folder, with its disk's folder gone: nothing made, nothing stored.
    EXPECT_EQ(model->places().useExportFolder(vanished), prefix + kelvast::PosixError(ENOENT).message());
    EXPECT_FALSE(QFileInfo::exists(tempPath(QStringLiteral("Platte"))));
    EXPECT_EQ(model->workflow().exportFolder(), stored);

    // The folder cannot be made: the system's reason, nothing stored.
    kelvast::posix::faults::add(kelvast::posix::faults::fail(kelvast::posix::faults::Call::mkdir, EACCES));
    EXPECT_EQ(model->places().useExportFolder(beside), prefix + kelvast::PosixError(EACCES).message());
    // Removes the rule at once, since no block limits it here; the attempt that follows has to
    // reach the real mkdir.
    kelvast::posix::faults::clear();
    EXPECT_FALSE(QFileInfo::exists(beside));
    EXPECT_EQ(model->workflow().exportFolder(), stored);

    // Beside folders that are there it is made.
    EXPECT_EQ(model->places().useExportFolder(beside), std::nullopt);
    EXPECT_TRUE(QFileInfo(beside).isDir());
    // Only now is the old folder replaced, after the new one has been created.
    EXPECT_EQ(model->workflow().exportFolder(), beside);
    FolderAccess::setRealHomeForTesting(std::nullopt);
}
