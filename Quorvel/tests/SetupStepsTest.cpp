// The setup steps for library, backup disk, OneDrive and export folder, over
// real folders presented as mounted volumes, and the sheet that hosts the
// library and backup steps.

#include "Quorvel/AppModel/AppModel.h"
#include "Quorvel/Cards/SetupSheetView.h"
#include "Quorvel/FolderAccess/FolderAccess.h"
#include "Quorvel/SetupSteps/BackupChoiceStep.h"
#include "Quorvel/SetupSteps/ExportFolderStep.h"
#include "Quorvel/SetupSteps/LibraryChoiceStep.h"
#include "Quorvel/SetupSteps/OneDriveStep.h"
#include "Quorvel/StepperSheet/ChoiceCards.h"
#include "Quorvel/StepperSheet/RangeInputs.h"
#include "Quorvel/Brand/QuickChip.h"
#include "Quorvel/tests/AppTestSupport.h"
#include "Quorvel/tests/WidgetTestSupport.h"
#include "core/GermanFormat.h"
#include "core/PlatformWords.h"
#include "platform/Posix.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace quorvel;
using namespace quorvel::testing;

namespace detail_setupstepstest {

// Opens setBackupFolder to the tests, so a backup folder can be set without going through
// useAsBackup, and replaces startCompare with a counter. No compare runs here; compares only tells
// how often one was asked for.
class StepsProtection : public Protection {
public:
    using Protection::Protection;
    using Protection::setBackupFolder;
    int compares = 0;
    void startCompare() override { ++compares; }
};

// Puts the OneDrive service into a state by hand. The using lines make its inherited setters
// callable from a test, which then reads the step right after each call.
class StepsOneDrive : public kelvast::OneDriveService {
public:
    // Writes the state and tells the listeners itself. It emits even when the state is the one
    // already set, and the value is stored first so that a slot reading it back sees the new one.
    void setState(State state)
    {
        m_state = state;
        emit stateChanged();
    }
    using OneDriveService::setAccount;
    using OneDriveService::setLastError;
    using OneDriveService::setRootFolders;
};

// Hands the model test doubles and keeps a plain pointer to each. Ownership goes to the caller
// with the unique_ptr, so a pointer here is null until its factory has run and dangles once the
// caller has destroyed the object. If a factory ran twice, the pointer would follow the newer
// object.
class StepsServices : public AppServices {
public:
    ReadyLibrary* library = nullptr;
    StepsProtection* protection = nullptr;
    SetVolumesMonitor* monitor = nullptr;
    StepsOneDrive* oneDrive = nullptr;

    std::unique_ptr<VolumeMonitor> makeVolumeMonitor() override
    {
        auto made = std::make_unique<SetVolumesMonitor>();
        // The address has to be taken before the return moves the unique_ptr out; afterwards made
        // is empty.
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
    std::unique_ptr<Protection> makeProtection(LibraryStore& store, kelvast::OneDriveService& drive) override
    {
        auto made = std::make_unique<StepsProtection>(store, drive);
        protection = made.get();
        return made;
    }
};

// Describes a mounted volume over an ordinary folder. The total is twice the free space, so 500
// free gives 1000 in total; without a free size both stay unset, as on a disk whose space is
// unknown.
MountedVolume volume(const QString& url, const QString& name, std::optional<qint64> available = std::nullopt)
{
    MountedVolume made;
    made.url = url;
    made.name = name;
    made.availableBytes = available;
    made.totalBytes = available ? std::optional<qint64>(*available * 2) : std::nullopt;
    return made;
}

MountedVolume cameraCard(const QString& url)
{
    MountedVolume made = volume(url, QStringLiteral("EOS_DIGITAL"), qint64(30'000'000'000));
    // An engaged card value is what sets this volume apart from a disk. The tests below expect
    // neither the library step nor the backup step to offer it, although it reports free space.
    made.card = kelvast::CameraCard{};
    return made;
}

QStringList titles(const QList<ChoiceCard*>& cards)
{
    QStringList shown;
    for (ChoiceCard* card : cards)
        shown << card->titleLabel()->text();
    return shown;
}

// A card without a detail label adds an empty string, so an index here means the same card as in
// titles() and selection().
QStringList details(const QList<ChoiceCard*>& cards)
{
    QStringList shown;
    for (ChoiceCard* card : cards)
        shown << (card->detailLabel() ? card->detailLabel()->text() : QString());
    return shown;
}

QList<bool> selection(const QList<ChoiceCard*>& cards)
{
    QList<bool> shown;
    for (ChoiceCard* card : cards)
        shown << card->isSelected();
    return shown;
}

// mkpath creates missing parents and accepts folders that exist, so "Fotos/2023" makes both
// levels. A failed ASSERT leaves only this helper; a caller that must stop as well has to wrap the
// call in ASSERT_NO_FATAL_FAILURE.
void makeFolders(const QString& root, std::initializer_list<const char*> paths)
{
    for (const char* path : paths)
        ASSERT_TRUE(QDir(root).mkpath(QString::fromUtf8(path))) << path;
}

} // namespace detail_setupstepstest

using namespace detail_setupstepstest;

// Gives each test a fresh model over StepsServices, the mounting helpers and a scripted folder
// picker. A test usually prepares folders, sets the library, mounts volumes and then builds the
// step, which reads all of that through the model.
class SetupStepsTest : public AppCoreTest {
protected:
    void SetUp() override
    {
        AppCoreTest::SetUp();
        registerTestFonts();
        services = std::make_unique<StepsServices>();
        // The model gets a bare pointer to the services, so they have to be created first and
        // outlive it.
        model = std::make_unique<AppModel>(services.get());
        // Delivers what was queued while the model was being built, so it doesn't arrive in the
        // middle of a test.
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        // These overrides are static or sit in the shared FolderAccess, not in the model, so they
        // would leak into the next test. Resetting them here also covers a test that stopped at a
        // failed ASSERT before its own reset.
        FolderAccess::setSandboxedForTesting(std::nullopt);
        FolderAccess::setWritableCheckForTesting({});
        FolderAccess::setReadableCheckForTesting({});
        FolderAccess::shared().setPicker({});
        // The reverse of SetUp: the model goes while the services it points to still exist.
        model.reset();
        services.reset();
        AppCoreTest::TearDown();
    }
    /// The volumes the monitor reports from now on.
    void mount(const QList<MountedVolume>& volumes)
    {
        // wait() counts only signals that arrive while it is running, so this relies on
        // monitorChanged coming through the event loop after rescan() has returned. When the
        // helper ends normally, the model has announced the new volumes; after five seconds
        // without the signal it fails.
        QSignalSpy told(model.get(), &AppModel::monitorChanged);
        services->monitor->setVolumes(volumes);
        services->monitor->rescan();
        ASSERT_TRUE(told.wait(5000));
    }
    /// The library "Fotos" on the library disk "SSD", the empty disk
    /// "Platte" on the other one, both mounted.
    void mountLibraryAndBackupDisk(const TwoDisks& two, const QString& library, const QString& backupDisk)
    {
        makeFolders(library, {"2024"});
        ASSERT_TRUE(QDir().mkpath(backupDisk));
        services->library->ready(library, 1);
        mount({volume(two.libraryDisk.path(), QStringLiteral("SSD"), 1000),
               volume(backupDisk, QStringLiteral("Platte"), 500)});
    }
    /// A picker that answers the folders in turn (empty: cancelled) and
    /// keeps the panels it was shown.
    StepEnvironment picking(QStringList answers)
    {
        StepEnvironment environment = StepEnvironment::standard();
        environment.chooseFolder = [this, answers](const StepPanel& panel) mutable -> std::optional<QString> {
            panels.append(panel);
            const QString next = answers.isEmpty() ? QString() : answers.takeFirst();
            if (next.isEmpty())
                return std::nullopt;
            return next;
        };
        // A fixed path, so a test can recognise when a panel starts in the general disks folder
        // rather than in one already in use.
        environment.disksFolder = [] { return QStringLiteral("/media/test"); };
        return environment;
    }

    std::unique_ptr<StepsServices> services;
    std::unique_ptr<AppModel> model;
    QList<StepPanel> panels;
};

// Builds one volume for each rule of the search, runs it and then picks by panel and by card.
// Names that recur, such as Fotos on two disks, are told apart by their details.
TEST_F(SetupStepsTest, TheLibraryStepFindsLibrariesOnTheDisks)
{
    const QString disks = tempPath(QStringLiteral("Platten"));
    const QString ssd = disks + QStringLiteral("/SSD");
    const QString archive = disks + QStringLiteral("/Archiv");
    const QString root = disks + QStringLiteral("/Wurzel");
    const QString names = disks + QStringLiteral("/Namen");
    const QString links = disks + QStringLiteral("/Links");
    const QString card = disks + QStringLiteral("/EOS");
    makeFolders(ssd, {"Fotos/2023", "Fotos/2024", "Nur/2024"});
    // This library lies two levels below its disk, as Archiv/Fotos, and is still expected to be
    // found.
    makeFolders(archive, {"Archiv/Fotos/2021", "Archiv/Sonstiges"});
    // The year folder lies directly in the volume here, and no card for Wurzel is expected: the
    // disk itself is not offered as a library.
    makeFolders(root, {"2021", "Leer"});
    // The limits of what counts as a year: 1989 and 2101 lie just outside, 024 has three digits,
    // 20a4 a letter and .2020 a leading dot, so Falsch gets no card. Grenzen holds just the two
    // bounds and is found as 1990–2100.
    makeFolders(names, {"Falsch/1989", "Falsch/2101", "Falsch/024", "Falsch/20a4", "Falsch/.2020", "Grenzen/1990",
                        "Grenzen/2100"});
    makeFolders(links, {"Leer"});
    makeFolders(disks, {"Woanders/Fotos/2019"});
    // One link leads to a library itself and the next to its parent folder. Links yields no card,
    // so the search must not follow links; Woanders is not mounted as a volume, so nothing else
    // could find it.
    ASSERT_TRUE(QFile::link(disks + QStringLiteral("/Woanders/Fotos"), links + QStringLiteral("/Verweis")));
    ASSERT_TRUE(QFile::link(disks + QStringLiteral("/Woanders"), links + QStringLiteral("/Oben")));
    // Fotos/2020 would pass as a library on a disk. It is missing from the cards because the
    // volume is a camera card.
    makeFolders(card, {"DCIM/2020", "Fotos/2020"});
    // The library in use lies on a searched disk.
    services->library->ready(ssd + QStringLiteral("/Fotos"), 1);
    mount({volume(ssd, QStringLiteral("SSD")), volume(archive, QStringLiteral("Archiv")),
           volume(root, QStringLiteral("Wurzel")), volume(names, QStringLiteral("Namen")),
           volume(links, QStringLiteral("Links")), cameraCard(card)});

    // The first answer ends in a slash on purpose: it must still match the found folder, whose
    // path has none. The second lies outside all mounted volumes.
    LibraryChoiceStep step(model.get(), nullptr,
                           picking({archive + QStringLiteral("/Archiv/Fotos/"), disks + QStringLiteral("/Woanders")}));
    // search() is not called here; a step is already searching when its constructor returns.
    EXPECT_TRUE(step.isSearching());
    step.resize(560, 500);
    step.show();
    EXPECT_TRUE(step.searchingRow()->isVisibleTo(&step));
    ASSERT_TRUE(waitFor([&] { return !step.isSearching(); }));
    EXPECT_FALSE(step.searchingRow()->isVisibleTo(&step));

    const QString here = kelvast::PlatformWords::word(QStringLiteral("Dieser Mac"));
    // The library in use comes first, then the others in the order their volumes were mounted, and
    // the card that opens the panel last.
    EXPECT_EQ(titles(step.cardWidgets()), (QStringList{QStringLiteral("Fotos"), QStringLiteral("Nur"),
                                                       QStringLiteral("Fotos"), QStringLiteral("Grenzen"),
                                                       QStringLiteral("Anderer Ordner …")}));
    EXPECT_EQ(details(step.cardWidgets()),
              (QStringList{here + QStringLiteral(" · jetzt"), QStringLiteral("SSD · 2024"),
                           QStringLiteral("Archiv · 2021"), QStringLiteral("Namen · 1990–2100"),
                           QStringLiteral("Im Dateimanager wählen")}));
    // The library in use is also among the finds, with its disk and years, but the grid shows it
    // once, with the detail for the one in use. So four finds make four cards plus the fixed one.
    EXPECT_EQ(step.found().first().detail, QStringLiteral("SSD · 2023–2024")); // found again, shown once
    EXPECT_EQ(step.found().size(), 4);

    // A pick in the file manager that is a found folder selects its card.
    step.cardWidgets().last()->click();
    ASSERT_EQ(panels.size(), 1);
    EXPECT_EQ(panels[0].prompt, QStringLiteral("Als Bibliothek nehmen"));
    EXPECT_EQ(panels[0].startFolder, QStringLiteral("/media/test"));
    EXPECT_FALSE(panels[0].canCreateFolders);
    ASSERT_TRUE(step.pending().has_value());
    // cards() leaves out the fixed card that cardWidgets() ends with, so four here goes with five
    // widgets. The pick added none.
    EXPECT_EQ(step.cards().size(), 4);
    EXPECT_EQ(selection(step.cardWidgets()), (QList<bool>{false, false, true, false, false}));
    // Another folder is one more card at the end, selected.
    step.chooseInFinder();
    ASSERT_EQ(step.cards().size(), 5);
    EXPECT_EQ(step.cards().last(), (PendingLibrary{disks + QStringLiteral("/Woanders"), QStringLiteral("Woanders"), here}));
    // The new card takes index 4, where the fixed card was, and pushes that one to index 5.
    EXPECT_TRUE(step.cardWidgets()[4]->isSelected());
    // A cancelled panel keeps the choice.
    step.chooseInFinder();
    EXPECT_EQ(step.pending()->url, disks + QStringLiteral("/Woanders"));
    // Tapping a card takes it.
    step.cardWidgets()[0]->click();
    EXPECT_EQ(step.pending()->url, ssd + QStringLiteral("/Fotos"));
    saveGrab(&step, QStringLiteral("setup-library-step"));
}

// Deletes a step while its search may still be running. Nothing is asserted about that part: a
// result delivered to the deleted step would show as a crash during the wait.
TEST_F(SetupStepsTest, ALibraryStepClosedWhileSearchingDropsTheResult)
{
    const QString disk = tempPath(QStringLiteral("SSD"));
    makeFolders(disk, {"Fotos/2024"});
    mount({volume(disk, QStringLiteral("SSD"))});
    auto* step = new LibraryChoiceStep(model.get(), nullptr, picking({}));
    step->search();
    delete step;
    QTest::qWait(200); // the search ends and its result finds no step
    // With no disk the search ends at once and only the fixed card stays.
    mount({cameraCard(disk)});
    LibraryChoiceStep empty(model.get(), nullptr, picking({}));
    empty.search();
    ASSERT_TRUE(waitFor([&] { return !empty.isSearching(); }));
    EXPECT_EQ(titles(empty.cardWidgets()), QStringList{QStringLiteral("Anderer Ordner …")});
}

// The volumes are mounted in a different order from the one expected, so the sorting has to come
// from the step.
TEST_F(SetupStepsTest, TheBackupStepOffersTheOtherDisksByFreeSpace)
{
    const QString disks = tempPath(QStringLiteral("Platten"));
    const QString big = disks + QStringLiteral("/Gross");
    const QString small = disks + QStringLiteral("/Klein");
    const QString ssd = disks + QStringLiteral("/SSD");
    // This path begins with the path of the library's disk. It is a disk of its own and must stay
    // in the grid, so leaving out the library's disk has to compare whole path parts.
    const QString ssd2 = disks + QStringLiteral("/SSD2");
    const QString bare = disks + QStringLiteral("/Ohne");
    makeFolders(disks, {"Gross/Fotos Backup", "Klein", "SSD/Fotos", "SSD2", "Ohne"});
    services->library->ready(ssd + QStringLiteral("/Fotos"), 1);
    mount({volume(small, QStringLiteral("Klein"), qint64(500'000'000'000)), cameraCard(disks + QStringLiteral("/EOS")),
           volume(bare, QStringLiteral("Ohne")), volume(ssd, QStringLiteral("SSD"), qint64(3'000'000'000'000)),
           volume(ssd2, QStringLiteral("SSD2"), qint64(100'000'000'000)),
           volume(big, QStringLiteral("Groß"), qint64(2'000'000'000'000))});

    BackupChoiceStep step(model.get(), std::nullopt, nullptr, picking({}));
    // By free space: 2 TB, 500 GB, 100 GB, then the disk whose space is unknown. SSD would lead
    // with 3 TB but is left out because the library lies on it, and so is the camera card.
    EXPECT_EQ(titles(step.cardWidgets()), (QStringList{QStringLiteral("Groß"), QStringLiteral("Klein"),
                                                       QStringLiteral("SSD2"), QStringLiteral("Ohne"),
                                                       QStringLiteral("Anderer Ort …")}));
    EXPECT_EQ(details(step.cardWidgets()),
              (QStringList{kelvast::GermanFormat::bytes(2'000'000'000'000) + QStringLiteral(" frei"),
                           kelvast::GermanFormat::bytes(500'000'000'000) + QStringLiteral(" frei"),
                           kelvast::GermanFormat::bytes(100'000'000'000) + QStringLiteral(" frei"),
                           QStringLiteral("angesteckt"), QStringLiteral("Einen Ordner im Dateimanager wählen")}));
    // The step has not been shown, so isVisible() would be false for anything in it. isVisibleTo
    // asks whether the line would be visible if the step were.
    EXPECT_FALSE(step.emptyLine()->isVisibleTo(&step));

    // The proposals: an existing folder, a new one, and with no library.
    const QList<kelvast::SetupFlow::Drive> drives = step.drives();
    const PendingBackup existing(drives[0], ssd + QStringLiteral("/Fotos"));
    // The name is the library folder's name plus " Backup", so Fotos gives "Fotos Backup". Gross
    // already holds that folder, hence the other detail and createsFolder false. The path uses the
    // folder Gross, the title the volume's name Groß.
    EXPECT_EQ(existing, PendingBackup(big + QStringLiteral("/Fotos Backup"), QStringLiteral("Groß"),
                                      QStringLiteral("Ordner „Fotos Backup“, gibt es schon"), false));
    // The trailing slash must not turn the library's name into an empty one; the result is the
    // same "Fotos Backup".
    const PendingBackup fresh(drives[1], ssd + QStringLiteral("/Fotos/"));
    EXPECT_EQ(fresh, PendingBackup(small + QStringLiteral("/Fotos Backup"), QStringLiteral("Klein"),
                                   QStringLiteral("Ordner „Fotos Backup“"), true));
    EXPECT_EQ(PendingBackup(drives[1], std::nullopt).url, small + QStringLiteral("/Kelvast Backup"));

    // Tapping a disk proposes its folder; only that card is selected.
    step.cardWidgets()[1]->click();
    EXPECT_EQ(step.pending(), fresh);
    EXPECT_EQ(selection(step.cardWidgets()), (QList<bool>{false, true, false, false, false}));
    step.cardWidgets()[0]->click();
    EXPECT_EQ(selection(step.cardWidgets()), (QList<bool>{true, false, false, false, false}));

    // A disk that goes away leaves the grid; with none the hint shows.
    mount({volume(ssd, QStringLiteral("SSD"), qint64(3'000'000'000'000))});
    EXPECT_EQ(titles(step.cardWidgets()), QStringList{QStringLiteral("Anderer Ort …")});
    EXPECT_TRUE(step.emptyLine()->isVisibleTo(&step));
}

// Puts a file, a FIFO and a link in turn where the proposed folder would go. Each time the
// proposal still says the folder is to be created, and taking it into use has to fail without
// storing a folder or starting a compare.
TEST_F(SetupStepsTest, SomethingThatIsNoFolderAtTheBackupNameIsNeverTaken)
{
    const QString disk = tempPath(QStringLiteral("Platte"));
    makeFolders(disk, {"Ziel"});
    const QString name = disk + QStringLiteral("/Kelvast Backup");
    const kelvast::SetupFlow::Drive drive{QStringLiteral("Platte"), disk, 1000, 2000, false};
    mount({volume(disk, QStringLiteral("Platte"), 1000)});
    const auto file = [&] {
        QFile made(name);
        ASSERT_TRUE(made.open(QIODevice::WriteOnly));
    };
    // A FIFO without a writer blocks whoever opens it for plain reading, so this round would also
    // hang if the name were checked by opening it.
    const auto fifo = [&] { ASSERT_EQ(::mkfifo(QFile::encodeName(name).constData(), 0600), 0); };
    // The link leads to a real folder on the same disk, so a check that follows links would accept
    // it. The name itself has to be a folder.
    const auto link = [&] { ASSERT_TRUE(QFile::link(disk + QStringLiteral("/Ziel"), name)); };
    for (const auto& [what, make] : std::initializer_list<std::pair<const char*, std::function<void()>>>{
             {"file", file}, {"fifo", fifo}, {"link", link}}) {
        SCOPED_TRACE(what);
        make();
        const PendingBackup proposal(drive, std::nullopt);
        EXPECT_TRUE(proposal.createsFolder);
        EXPECT_EQ(proposal.detail, QStringLiteral("Ordner „Kelvast Backup“"));
        // Creating the folder fails because the name is taken, and the returned sentence names the
        // disk, not the cause.
        EXPECT_EQ(model->useAsBackup(proposal), QStringLiteral("Der Ordner ließ sich auf „Platte“ nicht anlegen."));
        EXPECT_FALSE(model->protection().backupFolder().has_value());
        EXPECT_EQ(services->protection->compares, 0);
        // Frees the name for the next round. For the link this removes the link itself and leaves
        // Ziel alone.
        ASSERT_TRUE(QFile::remove(name));
    }
}

// Takes one proposal through useAsBackup in stages: refused by the checks, by the grant and by the
// disk, then accepted, and finally tried with the disk unplugged. The order matters, since the
// zero compares and the missing folder are checked before the one call that succeeds.
TEST_F(SetupStepsTest, TakingABackupFolderIntoUse)
{
    TwoDisks two;
    // The same-disk refusal needs two file systems that really differ, so the test is skipped with
    // the reason where the machine can't offer them.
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
        // Only the path is exchanged, so the rest of the proposal still describes the backup disk.
        // The refusal therefore depends on the path.
        PendingBackup pending = proposal;
        pending.url = c.folder;
        EXPECT_EQ(model->useAsBackup(pending), QString::fromUtf8(c.sentence)) << qPrintable(c.folder);
    }

    // The grant: refused with its reason, or cancelled.
    FolderAccess::setSandboxedForTesting(true);
    FolderAccess::setWritableCheckForTesting([](const QString&) { return false; });
    // One answer for each of the two calls below: first a folder that exists but isn't the one
    // asked for, then a cancelled panel. A third question would call takeFirst on an empty list,
    // which Qt doesn't allow.
    QStringList answers{two.systemDisk.path() + QStringLiteral("/anders"), QString()};
    makeFolders(two.systemDisk.path(), {"anders"});
    QStringList messages;
    // Captures the local lists by reference, so the picker may only be asked while this test body
    // is running; TearDown takes it out again.
    FolderAccess::shared().setPicker([&](const FolderAccess::Panel& panel) -> std::optional<QString> {
        messages << panel.message;
        const QString next = answers.takeFirst();
        if (next.isEmpty())
            return std::nullopt;
        return next;
    });
    const std::optional<QString> refusal = model->useAsBackup(proposal);
    ASSERT_TRUE(refusal.has_value());
    EXPECT_TRUE(refusal->startsWith(QStringLiteral("Das ist ein anderer Ordner."))) << qPrintable(*refusal);
    EXPECT_EQ(messages.value(0),
              QStringLiteral("Erlaub Quorvel die Platte „Platte“. Dort entsteht der Ordner für dein Backup."));
    EXPECT_EQ(model->useAsBackup(proposal), QStringLiteral("Ohne Erlaubnis kann Quorvel auf „Platte“ nichts sichern."));
    // Without these two resets the calls below would ask for the grant again instead of reaching
    // the creation of the folder.
    FolderAccess::setSandboxedForTesting(std::nullopt);
    FolderAccess::setWritableCheckForTesting({});
    // Neither the wrong folder nor the cancelled panel may leave a folder behind on the disk.
    EXPECT_FALSE(QFileInfo::exists(target));

    // A disk that refuses the new folder.
    {
        // The braces end the scope, and the injected failure with it, before the successful
        // attempt; otherwise that one would meet the read-only error too.
        kelvast::posix::faults::Scope scope;
        kelvast::posix::faults::add(
            kelvast::posix::faults::fail(kelvast::posix::faults::Call::mkdir, EROFS).onPath("Fotos Backup").always());
        EXPECT_EQ(model->useAsBackup(proposal), QStringLiteral("Der Ordner ließ sich auf „Platte“ nicht anlegen."));
    }
    EXPECT_FALSE(model->protection().backupFolder().has_value());
    EXPECT_EQ(services->protection->compares, 0);

    // Taken: created, flushed into its disk, stored once.
    {
        kelvast::posix::faults::Scope scope;
        kelvast::posix::faults::add(
            kelvast::posix::faults::run(kelvast::posix::faults::Call::fsync, [] {}).onPath(backupDisk.toStdString()).always());
        // nullopt is the success value; otherwise the result is the sentence to show.
        EXPECT_EQ(model->useAsBackup(proposal), std::nullopt);
        EXPECT_GE(kelvast::posix::faults::struck(), 1);
    }
    EXPECT_TRUE(kelvast::SetupFlow::isRealFolder(target));
    EXPECT_EQ(model->protection().backupFolder(), target);
    // Exactly one, although useAsBackup was called several times before: the refused attempts must
    // not start a compare.
    EXPECT_EQ(services->protection->compares, 1);
    // A disk that was unplugged meanwhile gets no folder on the disk below.
    mount({});
    // Without a library the proposal uses the other folder name. That name isn't on the disk yet,
    // so its absence can be checked after the call; "Fotos Backup" exists by now.
    const PendingBackup gone(kelvast::SetupFlow::Drive{QStringLiteral("Platte"), backupDisk, 500, 1000, false},
                             std::nullopt);
    EXPECT_EQ(model->useAsBackup(gone), QStringLiteral("Der Ordner ließ sich auf „Platte“ nicht anlegen."));
    EXPECT_FALSE(QFileInfo::exists(backupDisk + QStringLiteral("/Kelvast Backup")));
}

// Three picks in a row through the panel: a refused one, a foreign folder and the folder already
// in use. They differ in what happens to the choice and in which card ends up selected.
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
    services->protection->setBackupFolder(disks + QStringLiteral("/Platte/Alt"));
    mount({volume(disks + QStringLiteral("/Platte"), QStringLiteral("Platte"), 500)});
    BackupChoiceStep step(model.get(), std::nullopt, nullptr,
                          picking({library, disks + QStringLiteral("/Platte/Eigen"),
                                   disks + QStringLiteral("/Platte/Alt")}));
    step.cardWidgets()[0]->click();
    // Kept to show that the refused pick below leaves the earlier choice as it was.
    const std::optional<PendingBackup> proposed = step.pending();
    // The library itself: its sentence under the grid, the choice kept.
    step.cardWidgets().last()->click();
    ASSERT_EQ(panels.size(), 1);
    EXPECT_EQ(panels[0].prompt, QStringLiteral("Als Backup nehmen"));
    // With a backup folder in use the panel starts there, not in the general disks folder.
    EXPECT_EQ(panels[0].startFolder, disks + QStringLiteral("/Platte/Alt"));
    EXPECT_TRUE(panels[0].canCreateFolders);
    EXPECT_EQ(step.problem(), QStringLiteral("Das ist die Bibliothek selbst. Wähl einen Ordner auf einer anderen Platte."));
    EXPECT_TRUE(step.problemLine()->isVisibleTo(&step));
    EXPECT_EQ(step.pending(), proposed);
    // A foreign folder: "Anderer Ort …" is the one selected.
    step.chooseInFinder();
    EXPECT_FALSE(step.problem().has_value());
    EXPECT_FALSE(step.problemLine()->isVisibleTo(&step));
    ASSERT_TRUE(step.pending().has_value());
    EXPECT_FALSE(step.pending()->createsFolder);
    EXPECT_EQ(step.pending()->title, QStringLiteral("Eigen"));
    // Eigen lies on Platte, but Platte's card stands for the folder proposed there, so the fixed
    // card is selected instead.
    EXPECT_EQ(selection(step.cardWidgets()), (QList<bool>{false, true}));
    // The backup folder in use: no card selected.
    step.chooseInFinder();
    EXPECT_TRUE(step.isCurrentBackup(step.pending()->url));
    // The folder in use is neither the disk's proposal nor a new place, so no card claims it,
    // though pending() holds it.
    EXPECT_EQ(selection(step.cardWidgets()), (QList<bool>{false, false}));
    step.resize(560, 360);
    saveGrab(&step, QStringLiteral("setup-backup-step"));
}

// Walks the step through signed out, signing in and connected. Card, error line and chips are
// fetched anew after each change rather than kept in a variable, and the error line and chips may
// be null.
TEST_F(SetupStepsTest, TheOneDriveStep)
{
    OneDriveStep step(model.get());
    ASSERT_NE(step.card(), nullptr);
    EXPECT_EQ(step.card()->titleLabel()->text(), QStringLiteral("Mit Microsoft anmelden"));
    EXPECT_TRUE(step.card()->isEnabled());
    // Without an error there is no line at all, not a hidden one, so callers have to check for
    // null.
    EXPECT_EQ(step.errorLine(), nullptr);
    services->oneDrive->setState(kelvast::OneDriveService::State::signingIn);
    EXPECT_EQ(step.card()->titleLabel()->text(), QStringLiteral("Anmeldung läuft …"));
    EXPECT_FALSE(step.card()->isEnabled());
    services->oneDrive->setLastError(QStringLiteral("Die Anmeldung wurde abgebrochen."));
    ASSERT_NE(step.errorLine(), nullptr);
    EXPECT_EQ(step.errorLine()->text(), QStringLiteral("Die Anmeldung wurde abgebrochen."));

    // Two of the names differ only in case and give a single chip, in the spelling that came
    // first. The third matches the step's own suggestion apart from case and merges into it, so
    // three folders give two chips with the suggestion in front.
    services->oneDrive->setRootFolders({QStringLiteral("Bilder"), QStringLiteral("bilder"), QStringLiteral("kelvast")});
    services->oneDrive->setState(kelvast::OneDriveService::State::connected);
    EXPECT_EQ(step.card()->titleLabel()->text(), QStringLiteral("Angemeldet"));
    EXPECT_EQ(step.card()->detailLabel()->text(), QStringLiteral("OneDrive ist verbunden."));
    ASSERT_NE(step.chips(), nullptr);
    QStringList chips;
    for (QuickChip* chip : step.chips()->chips())
        chips << chip->text();
    EXPECT_EQ(chips, (QStringList{QStringLiteral("Kelvast"), QStringLiteral("Bilder")}));
    // The suggestion is selected before anything has been tapped.
    EXPECT_EQ(step.selectedFolder(), QStringLiteral("Kelvast"));
    step.chips()->chips()[1]->click();
    EXPECT_EQ(step.folder(), QStringLiteral("Bilder"));
    EXPECT_TRUE(step.chips()->chips()[1]->isSelected());
    // Until an account is known the detail is the general sentence; afterwards it is the account's
    // address.
    services->oneDrive->setAccount(kelvast::OneDriveAccount{QStringLiteral("Anna"), QStringLiteral("anna@example.org")});
    EXPECT_EQ(step.card()->detailLabel()->text(), QStringLiteral("anna@example.org"));
    step.resize(560, 260);
    saveGrab(&step, QStringLiteral("setup-onedrive-step"));
}

TEST_F(SetupStepsTest, TheExportFolderStep)
{
    const QString pictures = tempPath(QStringLiteral("Bilder"));
    const QString suggestion = kelvast::SetupFlow::suggestedExportFolder(pictures);
    // The only answer is used by the single panel opened further down; the steps built in the loop
    // open none.
    StepEnvironment environment = picking({tempPath(QStringLiteral("Lightroom Export"))});
    environment.exportSuggestion = [suggestion] { return suggestion; };

    struct Case {
        const char* what;
        std::optional<QString> inUse;
        QStringList titles;
    };
    // The suggested folder must not appear twice: when it is itself in use, there are still two
    // cards. Only a folder elsewhere adds a card of its own, in front.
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
        ExportFolderStep step(model.get(), nullptr, environment);
        EXPECT_EQ(titles(step.cardWidgets()), c.titles);
    }
    // The workflow still has the folder from the last case, Ausgabe, so this step starts with
    // three cards and the first one marked as in use.
    ExportFolderStep step(model.get(), nullptr, environment);
    EXPECT_EQ(details(step.cardWidgets()),
              (QStringList{QStringLiteral("jetzt"), QStringLiteral("Wird angelegt"), QStringLiteral("Im Dateimanager wählen")}));
    // Created only after the step was built, so the changed detail below shows that the disk is
    // looked at again on the click.
    makeFolders(pictures, {"Exporte"});
    step.cardWidgets()[1]->click();
    EXPECT_EQ(step.pending(), suggestion);
    EXPECT_EQ(details(step.cardWidgets())[1], QStringLiteral("Gibt es schon"));
    EXPECT_EQ(selection(step.cardWidgets()), (QList<bool>{false, true, false}));
    step.cardWidgets()[2]->click();
    ASSERT_EQ(panels.size(), 1);
    EXPECT_EQ(panels[0].prompt, QStringLiteral("Als Export-Ordner nehmen"));
    EXPECT_EQ(panels[0].startFolder, tempPath(QStringLiteral("Ausgabe")));
    EXPECT_EQ(step.pending(), tempPath(QStringLiteral("Lightroom Export")));
    // Unlike in the library step, the pick adds no card: the last one takes the folder's name and
    // stays at index 2.
    EXPECT_EQ(titles(step.cardWidgets())[2], QStringLiteral("Lightroom Export"));
    EXPECT_EQ(selection(step.cardWidgets()), (QList<bool>{false, false, true}));
    step.resize(560, 200);
    saveGrab(&step, QStringLiteral("setup-export-step"));
}

// Compares a sheet opened for a certain disk with one opened without, then takes the second
// through to the end. The first is never confirmed, so it creates nothing.
TEST_F(SetupStepsTest, TheBackupSheetTakesADiskIntoUse)
{
    TwoDisks two;
    if (const std::string why = two.unusable(); !why.empty())
        GTEST_SKIP() << why;
    const QString library = two.libraryDisk.filePath(QStringLiteral("Fotos"));
    const QString backupDisk = two.systemDisk.filePath(QStringLiteral("Platte"));
    ASSERT_NO_FATAL_FAILURE(mountLibraryAndBackupDisk(two, library, backupDisk));
    // "Use this disk" from the today page: its proposal is chosen already.
    SetupSheetView offered(SetupSheet::useAsBackup(backupDisk), {}, model.get(), nullptr, picking({}));
    ASSERT_NE(offered.backupStep(), nullptr);
    ASSERT_TRUE(offered.backupStep()->pending().has_value());
    EXPECT_EQ(offered.backupStep()->pending()->url, backupDisk + QStringLiteral("/Fotos Backup"));
    EXPECT_TRUE(offered.chooseButton()->isEnabled());

    SetupSheetView sheet(SetupSheet::backup(), {}, model.get(), nullptr, picking({}));
    sheet.show();
    ASSERT_NE(sheet.backupStep(), nullptr);
    // With nothing chosen there is nothing to confirm, so the button stays off until a card has
    // been tapped.
    EXPECT_FALSE(sheet.chooseButton()->isEnabled());
    ASSERT_EQ(titles(sheet.backupStep()->cardWidgets()),
              (QStringList{QStringLiteral("Platte"), QStringLiteral("Anderer Ort …")}));
    sheet.backupStep()->cardWidgets()[0]->click();
    EXPECT_TRUE(sheet.chooseButton()->isEnabled());
    saveGrab(&sheet, QStringLiteral("setup-backup-sheet"));
    sheet.chooseButton()->click();
    // Read straight after the click, without waiting: the folder is created and stored before
    // click() returns.
    EXPECT_EQ(model->protection().backupFolder(), backupDisk + QStringLiteral("/Fotos Backup"));
    EXPECT_TRUE(kelvast::SetupFlow::isRealFolder(backupDisk + QStringLiteral("/Fotos Backup")));
    EXPECT_EQ(sheet.result(), QDialog::Accepted);
}
