/*
 * Drives the access list, the library access button and the library reach line against a real
 * AppModel whose volume monitor, library store and protection are small fakes. A test sets the
 * stored folders, the confined state and the `locked` paths, scripts the folder panel's answers,
 * clicks, and then reads the widget's refusal text, the recorded questions and the follow-up log.
 * The fakes share one log, so the order of steps across different services can be compared as a
 * single list. Recording starts once the model is built. A change to `locked` or to the store's
 * folder reaches the model's access state when the store looks again.
 */
#include "Quorvel/AccessRequests/AccessRequests.h"
#include "Quorvel/AppModel/AppModel.h"
#include "Quorvel/Components/LibraryAccessButton.h"
#include "Quorvel/Design/Buttons.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/Text.h"
#include "Quorvel/LibraryViews/LibraryPartSources.h"
#include "Quorvel/tests/AccessTestSupport.h"
#include "Quorvel/tests/RoadReports.h"
#include "Quorvel/tests/WidgetTestSupport.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLayout>

namespace quorvel::testing {

using Step = kelvast::FirstStartPlan::Step;

/// Where the fakes note the follow-up steps, each with what `stamp` reads then.
struct FollowUpLog {
    // Step names in call order, across all the fakes that share this log.
    QStringList steps;
    // Optional suffix, evaluated at the moment of each note and not when the test compares. With
    // two grants counted so far and a stamp that yields "@2", a "refresh" is stored as
    // "refresh@2".
    std::function<QString()> stamp;
    void note(const QString& step)
    {
        // While the log is inactive the step is dropped, not queued, so switching it on later does
        // not bring earlier steps back.
        if (active)
            steps.append(stamp ? step + stamp() : step);
    }
    // Off by default, because the fakes already point here while the model is being constructed.
    bool active = false;
};

// Notes each rescan and then lets the inherited one run, so the signals that depend on it still
// come.
class AccessVolumeMonitor : public SetVolumesMonitor {
public:
    void rescan() override
    {
        log->note(QStringLiteral("rescan"));
        SetVolumesMonitor::rescan();
    }
    // Not owned. The factory in AccessServices sets it before handing the object out; `rescan`
    // dereferences it without a check.
    FollowUpLog* log = nullptr;
};

// A store whose folder a test can set directly, with refreshes noted and then really carried out.
class AccessLibraryStore : public LibraryStore {
public:
    // Writes the inherited member and nothing else: no setting is changed and no look at the
    // folder is started. A test that wants the new folder judged calls `recheckAccess` or
    // `refresh` afterwards.
    void setFolder(const std::optional<QString>& folder) { m_folder = folder; }
    void refresh() override
    {
        log->note(QStringLiteral("refresh"));
        LibraryStore::refresh();
    }
    FollowUpLog* log = nullptr;
};

// Replaces the comparison by a note. Unlike the other two fakes it does not call the inherited
// method, so these tests see that a compare was asked for, not its outcome.
class AccessProtection : public Protection {
public:
    using Protection::Protection;
    void startCompare() override { log->note(QStringLiteral("compare")); }
    FollowUpLog* log = nullptr;
};

// Hands the model its fakes and keeps a way to reach two of them. Each factory wires the log first
// and gives ownership away through the returned pointer.
class AccessServices : public AppServices {
public:
    // Borrowed pointers: they are set when the factories run and dangle once the receiver destroys
    // the objects. A second call of a factory would redirect them to the newer object.
    AccessVolumeMonitor* monitor = nullptr;
    AccessLibraryStore* library = nullptr;
    // Held by value, with its address given to every fake, so this object must outlive them and
    // must not be moved.
    FollowUpLog log;
    std::unique_ptr<VolumeMonitor> makeVolumeMonitor() override
    {
        auto made = std::make_unique<AccessVolumeMonitor>();
        made->log = &log;
        monitor = made.get();
        return made;
    }
    std::unique_ptr<LibraryStore> makeLibraryStore() override
    {
        auto made = std::make_unique<AccessLibraryStore>();
        made->log = &log;
        library = made.get();
        return made;
    }
    std::unique_ptr<Protection> makeProtection(LibraryStore& lib, kelvast::OneDriveService& oneDrive) override
    {
        auto made = std::make_unique<AccessProtection>(lib, oneDrive);
        made->log = &log;
        return made;
    }
};

// Builds a fresh model for each test, with the folder panel replaced by a scripted one. Paths in
// `locked` play the part of unreadable folders, so no real permissions need to change.
class AccessRequestsTest : public AccessCoreTest {
protected:
    void SetUp() override
    {
        AccessCoreTest::SetUp();
        // Building the model is expected to fill `m_services.monitor` and `m_services.library`,
        // which the helpers below use without a check.
        m_model = std::make_unique<AppModel>(&m_services);
        m_access.setPicker(m_panel.picker());
        // The model gets the address of a fixture member, which is why TearDown has to end the
        // model explicitly.
        m_model->grantRequests().setFolderAccess(&m_access);
        // Only what follows a grant is noted, not the model's own start.
        m_services.log.active = true;
    }
    void TearDown() override
    {
        // Members are destroyed in reverse order of declaration, so `m_access` and `m_panel` would
        // go before the model that refers to them. Resetting here ends the model while both still
        // exist, and before the base class takes its own environment down.
        m_model.reset();
        AccessCoreTest::TearDown();
    }

    // A mounted volume marked as locked. Without the last argument it has no uuid, which is the
    // case where two cards can be told apart by name alone.
    static MountedVolume lockedCard(const QString& url, const QString& name, std::optional<QString> uuid = {})
    {
        MountedVolume volume;
        volume.url = url;
        volume.name = name;
        volume.uuid = std::move(uuid);
        volume.isLocked = true;
        return volume;
    }
    void mount(const QList<MountedVolume>& volumes)
    {
        // The monitor is given the same list that is then reported, so that a later rescan, for
        // example as a follow-up, works from these volumes as well.
        m_services.monitor->setVolumes(volumes);
        reportVolumes(*m_model, volumes);
    }
    /// Successful grants of the access list since it started fresh.
    int answers() const { return m_model->grantRequests().listPrompt().answers(); }
    /// Notes the grants of the access list with every follow-up step.
    void stampAnswers()
    {
        // Reads the counter at each note. "refresh@1" therefore proves that the grant was already
        // counted when the refresh began; counted afterwards, it would read "refresh@0".
        m_services.log.stamp = [this] { return QLatin1Char('@') + QString::number(answers()); };
    }
    const QStringList& followUps() const { return m_services.log.steps; }

    /// The buttons of the rows shown now (rows of an earlier build are deleted first).
    static QList<QAbstractButton*> rowButtons(const QWidget* view)
    {
        // Widgets released with `deleteLater` remain children until their deferred delete is
        // delivered, and `findChildren` would still return them. A plain `processEvents` does not
        // reliably deliver these events, so they are sent explicitly first.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        return view->findChildren<QAbstractButton*>(QStringLiteral("accessRowButton"));
    }

    // Declared before the model so that it is destroyed after it: the fakes the model owns point
    // to the log in here.
    AccessServices m_services;
    std::unique_ptr<AppModel> m_model;
    FolderAccess m_access;
    // `answers` is the script of what the user picks, with `nullopt` for a cancelled panel;
    // `asked` records each question with its message and start folder.
    ScriptedPanel m_panel;
};

// The library is stored and listed in `locked`, yet gets no row, because the run is not confined.
// The default volume between the two cards gets none either, so two rows come from three volumes.
TEST_F(AccessRequestsTest, OutsideAConfinedRunOnlyLockedCardsAreListed)
{
    const QString library = folder(QStringLiteral("Bibliothek"));
    defaults().setString(QStringLiteral("libraryFolderPath"), library);
    locked = {library};
    mount({lockedCard(QStringLiteral("/media/ich/EOS"), QStringLiteral("EOS R5")), MountedVolume{},
           lockedCard(QStringLiteral("/media/ich/NO NAME"), QStringLiteral("NO NAME"))});
    AccessRequests view(m_model->libraryPagesFaces());
    EXPECT_EQ(view.rowTexts(),
              (QStringList{QStringLiteral("Quorvel darf die Karte „EOS R5“ noch nicht lesen."),
                           QStringLiteral("Quorvel darf die SD-Karte „NO NAME“ noch nicht lesen.")}));
    EXPECT_FALSE(view.isHidden());
}

TEST_F(AccessRequestsTest, UnreadableFoldersComeFirstInTheirOrder)
{
    sandboxed(true);
    const QString library = folder(QStringLiteral("Bibliothek"));
    const QString backup = folder(QStringLiteral("Backup"));
    const QString exports = folder(QStringLiteral("Exporte"));
    // Stored in the order export, backup, library, while the rows come as library, export, card:
    // the list has its own order, independent of when a setting was written. The backup is missing
    // from `locked`, so it counts as readable and has no row.
    defaults().setString(QStringLiteral("exportFolder"), exports);
    defaults().setString(QStringLiteral("backupFolderPath"), backup);
    defaults().setString(QStringLiteral("libraryFolderPath"), library);
    locked = {library, exports};
    mount({lockedCard(QStringLiteral("/media/ich/K"), QString())});
    AccessRequests view(m_model->libraryPagesFaces());
    EXPECT_EQ(view.rowTexts(),
              (QStringList{QStringLiteral("Quorvel darf die Bibliothek noch nicht lesen."),
                           QStringLiteral("Quorvel darf den Export-Ordner noch nicht lesen."),
                           QStringLiteral("Quorvel darf die Karte noch nicht lesen.")}));
    // Same order as the rows: index 0 is the library and index 2 the card, whose button has a
    // different wording.
    const QList<QAbstractButton*> buttons = rowButtons(&view);
    ASSERT_EQ(buttons.size(), 3);
    EXPECT_EQ(buttons[0]->text(), QStringLiteral("Zugriff erlauben …"));
    EXPECT_EQ(buttons[2]->text(), QStringLiteral("Karte erlauben …"));
    saveGrab(&view, QStringLiteral("AccessRequests"), QSize(900, 120));
}

TEST_F(AccessRequestsTest, NothingToAskTakesNoSpace)
{
    // Created with nothing to ask, and kept alive while a card is mounted, so the later checks
    // show the same widget filling itself from the report.
    AccessRequests view(m_model->libraryPagesFaces());
    EXPECT_TRUE(view.rowTexts().isEmpty());
    EXPECT_TRUE(view.isHidden());
    // A card that gets locked later shows up when the monitor reports it.
    mount({lockedCard(QStringLiteral("/media/ich/A"), QStringLiteral("Alpen"))});
    EXPECT_EQ(view.rowTexts().size(), 1);
    EXPECT_FALSE(view.isHidden());
}

TEST_F(AccessRequestsTest, TheCardPhraseFollowsTheCardName)
{
    // Generic names such as "NO NAME" or "Untitled 2" get the SD card wording, an empty name
    // leaves the quotes out, and "OSMO ACTION 4" is shown as "Osmo Action", without its number.
    // Other names are quoted as they are.
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("NO NAME"), QStringLiteral("Quorvel darf die SD-Karte „NO NAME“ noch nicht lesen.")},
        {QStringLiteral("Untitled 2"), QStringLiteral("Quorvel darf die SD-Karte „Untitled 2“ noch nicht lesen.")},
        {QString(), QStringLiteral("Quorvel darf die Karte noch nicht lesen.")},
        {QStringLiteral("Alpen"), QStringLiteral("Quorvel darf die Karte „Alpen“ noch nicht lesen.")},
        {QStringLiteral("OSMO ACTION 4"), QStringLiteral("Quorvel darf die Karte „Osmo Action“ noch nicht lesen.")},
    };
    for (const auto& [name, text] : cases)
        EXPECT_EQ(AccessRequests::cardText(name), text) << name.toStdString();
    // Data and settings have sentences of their own about the old location, while the backup uses
    // the usual wording for a folder that may not be read.
    EXPECT_EQ(AccessRequests::folderText(Step::data),
              QStringLiteral("Deine bisherigen Daten liegen noch am alten Ort."));
    EXPECT_EQ(AccessRequests::folderText(Step::settings),
              QStringLiteral("Deine bisherigen Einstellungen liegen noch am alten Ort."));
    EXPECT_EQ(AccessRequests::folderText(Step::backup), QStringLiteral("Quorvel darf das Backup noch nicht lesen."));
}

TEST_F(AccessRequestsTest, TwoCardsWithTheSameNameAndNoUuidShareOneGrant)
{
    sandboxed(true);
    const QString first = folder(QStringLiteral("media/KARTE"));
    const QString second = folder(QStringLiteral("media/KARTE1"));
    mount({lockedCard(first, QStringLiteral("KARTE")), lockedCard(second, QStringLiteral("KARTE"))});
    AccessRequests view(m_model->libraryPagesFaces());
    // One answer for each click, in order: the first card's folder, then the second's.
    m_panel.answers = {first, second};
    ASSERT_EQ(rowButtons(&view).size(), 2);
    rowButtons(&view)[0]->click();
    // The buttons are fetched anew because a grant may rebuild the rows, which would leave earlier
    // pointers dangling. Both rows are still there, since the reported volumes remain marked as
    // locked.
    ASSERT_EQ(rowButtons(&view).size(), 2) << view.rowTexts().join(QLatin1Char(',')).toStdString();
    rowButtons(&view)[1]->click();
    ASSERT_EQ(m_panel.asked.size(), 2);
    EXPECT_EQ(m_panel.asked[0].message,
              QStringLiteral("Erlaub Quorvel die Karte. Quorvel liest sie nur, geschrieben wird dort nie."));
    // Without a uuid the key consists of "ohne" and the card's name, so both grants land under
    // "grant.karte:ohne|KARTE". One key is left although two answers were counted.
    const QStringList cardGrants = defaults().keys().filter(QStringLiteral("grant.karte:"));
    EXPECT_EQ(cardGrants, QStringList{QStringLiteral("grant.karte:ohne|KARTE")});
    EXPECT_EQ(answers(), 2);
}

// Three clicks on one row: a wrong folder, a cancel and the right folder. The first two leave the
// counter at 0, and the refusal text survives the cancel.
TEST_F(AccessRequestsTest, AGrantClearsTheRefusalAndFollowsUpInOrder)
{
    sandboxed(true);
    const QString library = folder(QStringLiteral("Bibliothek"));
    const QString other = folder(QStringLiteral("Anderes"));
    defaults().setString(QStringLiteral("libraryFolderPath"), library);
    locked = {library};
    AccessRequests view(m_model->libraryPagesFaces());
    stampAnswers();

    m_panel.answers = {other};
    rowButtons(&view).first()->click();
    EXPECT_EQ(view.problem(), QStringLiteral("Das ist ein anderer Ordner. Gemeint ist „Bibliothek“."));
    EXPECT_EQ(answers(), 0);
    // A refused folder must not start any follow-up, since nothing became readable.
    EXPECT_TRUE(followUps().isEmpty());
    auto* problem = view.findChild<QLabel*>(QStringLiteral("accessProblem"));
    ASSERT_NE(problem, nullptr);
    EXPECT_EQ(problem->text(), *view.problem());
    EXPECT_TRUE(nearColour(labelColour(problem), QColor(179, 38, 30)));
    EXPECT_EQ(m_panel.asked.last().message,
              QStringLiteral("Erlaub Quorvel den Ordner mit deiner Bibliothek. Quorvel liest und schreibt nur dort."));

    // Cancelling changes nothing.
    m_panel.answers = {std::nullopt};
    rowButtons(&view).first()->click();
    EXPECT_TRUE(view.problem().has_value());
    EXPECT_EQ(answers(), 0);

    m_panel.answers = {library};
    // The scripted panel only returns a path and opens nothing, so the test lifts the lock itself.
    // This has to happen before the click, because the follow-up steps run within it and look at
    // the folder again.
    locked.clear(); // the grant made it readable
    rowButtons(&view).first()->click();
    EXPECT_FALSE(view.problem().has_value());
    EXPECT_EQ(answers(), 1);
    // The suffix is 1 on all three steps: the grant is counted first, then the store refreshes,
    // the comparison starts and the volumes are scanned again.
    EXPECT_EQ(followUps(),
              (QStringList{QStringLiteral("refresh@1"), QStringLiteral("compare@1"), QStringLiteral("rescan@1")}));
    EXPECT_EQ(defaults().array(QStringLiteral("grantFolders")), QVariantList{library});
    // The refusal is gone directly after the click, but the rows are checked after a pass of the
    // event loop, which leaves room for a rebuild that is queued.
    QCoreApplication::processEvents();
    EXPECT_TRUE(view.rowTexts().isEmpty());
    EXPECT_TRUE(view.isHidden());
}

TEST_F(AccessRequestsTest, RowsUseTheInkTextAndTheInsetColumn)
{
    mount({lockedCard(QStringLiteral("/media/ich/A"), QStringLiteral("Alpen"))});
    AccessRequests view(m_model->libraryPagesFaces());
    EXPECT_EQ(view.layout()->contentsMargins().left(), AccessRequests::leadingInset);
    EXPECT_EQ(AccessRequests::leadingInset, 62);
    auto* text = view.findChild<QLabel*>(QStringLiteral("accessRowText"));
    ASSERT_NE(text, nullptr);
    // The width limit sits two levels above the label, so an extra wrapper around the text or the
    // row would break this check.
    EXPECT_EQ(text->parentWidget()->parentWidget()->maximumWidth(), 762);
    EXPECT_TRUE(nearColour(labelColour(text), QColor(17, 18, 19)));
    EXPECT_EQ(text->font().pixelSize(), 13);
    EXPECT_EQ(text->font().family(), Font::text(13).family());
}

// With no library in the settings there is nothing to ask for: the panel stays closed and neither
// the callback nor a follow-up runs. The second argument picks the look, `true` for a link button
// and `false` for a primary one.
TEST_F(AccessRequestsTest, TheLibraryButtonWithoutAStoredLibraryDoesNothing)
{
    int granted = 0;
    LibraryAccessButton button(libraryAccessSource(m_model->libraryPagesFaces().access), true, [&] { ++granted; });
    button.button()->click();
    EXPECT_TRUE(m_panel.asked.isEmpty());
    EXPECT_FALSE(button.problem().has_value());
    EXPECT_EQ(granted, 0);
    EXPECT_TRUE(followUps().isEmpty());
    EXPECT_NE(qobject_cast<LinkButton*>(button.button()), nullptr);
    LibraryAccessButton prominent(libraryAccessSource(m_model->libraryPagesFaces().access), false, {});
    EXPECT_NE(qobject_cast<PrimaryButton*>(prominent.button()), nullptr);
}

// The run is not confined and the folder is not locked, yet the button still opens the panel. A
// backup folder is stored too, so the refusal naming "Bibliothek" shows that the question is about
// the library.
TEST_F(AccessRequestsTest, TheLibraryButtonAsksForTheLibraryEvenWhenReadable)
{
    const QString library = folder(QStringLiteral("Bibliothek"));
    defaults().setString(QStringLiteral("backupFolderPath"), folder(QStringLiteral("Backup")));
    defaults().setString(QStringLiteral("libraryFolderPath"), library);
    LibraryAccessButton button(libraryAccessSource(m_model->libraryPagesFaces().access), false,
                               [this] { m_services.log.note(QStringLiteral("granted")); });

    // The root folder is refused with its own sentence, not with the one for a different folder.
    m_panel.answers = {QStringLiteral("/")};
    button.button()->click();
    EXPECT_EQ(button.problem(),
              QStringLiteral("Den ganzen Rechner kann Quorvel nicht nehmen. Gemeint ist „Bibliothek“."));
    auto* problem = button.findChild<QLabel*>(QStringLiteral("accessProblem"));
    ASSERT_NE(problem, nullptr);
    EXPECT_FALSE(problem->isHidden());
    EXPECT_EQ(problem->font().pixelSize(), 12);
    EXPECT_TRUE(nearColour(labelColour(problem), QColor(179, 38, 30)));

    m_panel.answers = {library};
    button.button()->click();
    EXPECT_FALSE(button.problem().has_value());
    EXPECT_TRUE(problem->isHidden());
    // The caller's callback comes last, so whatever it reads has already been through the three
    // follow-up steps. No stamp is set here, hence the bare names.
    EXPECT_EQ(followUps(),
              (QStringList{QStringLiteral("refresh"), QStringLiteral("compare"), QStringLiteral("rescan"),
                           QStringLiteral("granted")}));
    ASSERT_EQ(m_panel.asked.size(), 2);
    EXPECT_EQ(m_panel.asked.last().startFolder, library);
}

// Walks through the conditions one at a time: a folder must be set, the run confined, the folder
// present and its path locked. Each change is followed by `recheckAccess`, because the model
// reports the store's last finding and not the present state.
TEST_F(AccessRequestsTest, LibraryNeedsAccessOnlyWhenConnectedAndLocked)
{
    // The model answers what the library store found at its last look.
    LibraryStore& store = m_model->library();
    const QString library = folder(QStringLiteral("Bibliothek"));
    store.recheckAccess();
    EXPECT_FALSE(m_model->libraryNeedsAccess()); // no folder
    m_services.library->setFolder(library);
    locked = {library};
    store.recheckAccess();
    EXPECT_FALSE(m_model->libraryNeedsAccess()); // outside a confined run
    sandboxed(true);
    store.recheckAccess();
    EXPECT_TRUE(m_model->libraryNeedsAccess());
    locked.clear();
    store.recheckAccess();
    EXPECT_FALSE(m_model->libraryNeedsAccess());
    // The drive is not connected.
    m_services.library->setFolder(tempPath(QStringLiteral("Platte/Bibliothek")));
    // Locked as well, so that the negative answer stems from the absent folder and not from a path
    // that counts as readable.
    locked = {tempPath(QStringLiteral("Platte/Bibliothek"))};
    store.recheckAccess();
    EXPECT_FALSE(m_model->libraryNeedsAccess());
}

TEST_F(AccessRequestsTest, TheStandardFollowUpReachesTheModelServices)
{
    // A library to look at: its scan reports the change.
    m_services.library->setFolder(folder(QStringLiteral("Bibliothek")));
    int libraryChanges = 0;
    int volumeReports = 0;
    QObject::connect(m_model.get(), &AppModel::libraryUpdated, [&] { ++libraryChanges; });
    QObject::connect(m_model.get(), &AppModel::monitorChanged, [&] { ++volumeReports; });
    // Called directly, without a panel or a grant, to test the steps apart from the question that
    // normally leads to them.
    m_model->grantRequests().followUp();
    EXPECT_EQ(followUps(),
              (QStringList{QStringLiteral("refresh"), QStringLiteral("compare"), QStringLiteral("rescan")}));
    // The signals may arrive after `followUp` has returned, so the test waits for them. It asks
    // for at least one of each, as their number is not fixed.
    EXPECT_TRUE(waitFor([&] { return libraryChanges > 0 && volumeReports > 0; }));
}

} // namespace quorvel::testing

namespace quorvel::testing {

TEST_F(AccessRequestsTest, ShownAgainTheListStartsWithoutTheOldRefusal)
{
    sandboxed(true);
    const QString library = folder(QStringLiteral("Bibliothek"));
    defaults().setString(QStringLiteral("libraryFolderPath"), library);
    locked = {library};
    QWidget page;
    // Owned by `page`, which deletes it at the end of the test. The parent matters here: hiding
    // and showing the page is what reaches the list as a hide and a show.
    auto* view = new AccessRequests(m_model->libraryPagesFaces(), &page);
    stampAnswers();
    page.show();
    m_panel.answers = {folder(QStringLiteral("Anderes"))};
    rowButtons(view).first()->click();
    ASSERT_TRUE(view->problem().has_value());

    // A new card row shows the list again from within: it never left the page.
    view->rebuild();
    // A rebuild alone keeps the refusal; otherwise a card plugged in at that moment would wipe a
    // message the user has not read yet.
    EXPECT_TRUE(view->problem().has_value());
    page.hide();
    page.show(); // the page was gone and comes again
    EXPECT_FALSE(view->problem().has_value());
    // Starting afresh drops the message only. No grant was made, and the row for the library is
    // still listed.
    EXPECT_EQ(answers(), 0);
    EXPECT_EQ(view->rowTexts(), QStringList{QStringLiteral("Quorvel darf die Bibliothek noch nicht lesen.")});
}

} // namespace quorvel::testing

namespace quorvel::testing {

TEST_F(AccessRequestsTest, AVolumeReportOpensTheGrantsOfFoldersThatCameBack)
{
    sandboxed(true);
    const QString backup = folder(QStringLiteral("Backup"));
    // Goes through the shared instance, not the fixture's `m_access`, and so do the checks on
    // `openedGrants` below.
    FolderAccess::shared().rememberGrant(backup, false, std::nullopt);
    locked = {backup}; // the drive is back, but the folder is not open yet
    // An empty list is enough: the report itself makes the model try the remembered grants again,
    // whichever volumes it names.
    reportVolumes(*m_model, {});
    EXPECT_TRUE(FolderAccess::shared().openedGrants().contains(backup));
}

} // namespace quorvel::testing

namespace quorvel::testing {

// Adds a library that is locked from the store's point of view, for the line that follows the
// store's state and not the list of rows.
class LibraryReachLineTest : public AccessRequestsTest {
protected:
    /// A stored library folder that exists but may not be read, seen by the store.
    QString lockedLibrary()
    {
        sandboxed(true);
        const QString library = folder(QStringLiteral("Bibliothek"));
        // Both places are needed: the setting tells the grant request which folder to ask for, and
        // the store's folder is what `recheckAccess` judges.
        defaults().setString(QStringLiteral("libraryFolderPath"), library);
        m_services.library->setFolder(library);
        locked = {library};
        m_model->library().recheckAccess();
        // What the model does about the offline library is no follow-up of a grant.
        for (int i = 0; i < 4; ++i)
            QCoreApplication::processEvents();
        // Only the steps so far are removed; the log remains active and records what the test does
        // next.
        m_services.log.steps.clear();
        return library;
    }
};

TEST_F(LibraryReachLineTest, TheButtonShowsWhileTheLibraryMayNotBeRead)
{
    // Built while no library is set, so the button starts hidden. The later calls change the store
    // alone, and the existing line has to follow by itself.
    LibraryReachLine line(libraryReachSource(m_model->libraryPagesFaces()),
                          QStringLiteral("Die Verweise bleiben, bis du sie selbst entfernst."));
    line.show();
    EXPECT_TRUE(line.button()->isHidden());
    auto* text = line.findChild<QLabel*>(QStringLiteral("reachText"));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(), line.text());
    EXPECT_EQ(text->font().pixelSize(), 12);
    EXPECT_TRUE(nearColour(labelColour(text), QColor(0x5E, 0x61, 0x63)));
    EXPECT_TRUE(text->wordWrap());

    const QString library = lockedLibrary();
    EXPECT_FALSE(line.button()->isHidden());
    EXPECT_EQ(line.button()->text(), QStringLiteral("Zugriff erlauben …"));
    EXPECT_NE(qobject_cast<LinkButton*>(line.button()), nullptr);
    EXPECT_EQ(line.button()->font().pixelSize(), 12);
    EXPECT_EQ(line.layout()->spacing(), 6);
    saveGrab(&line, QStringLiteral("LibraryReachLine"), QSize(420, 90));

    // Granted: the store looks again and the button goes by itself.
    locked.clear();
    m_model->library().recheckAccess();
    EXPECT_TRUE(line.button()->isHidden());
    EXPECT_FALSE(library.isEmpty());
}

// Here a cancel removes the earlier refusal, whereas the access list keeps its text after one.
TEST_F(LibraryReachLineTest, ARefusalShowsInRedAndACancelClearsIt)
{
    lockedLibrary();
    LibraryReachLine line(libraryReachSource(m_model->libraryPagesFaces()),
                          QStringLiteral("Quorvel darf die Bibliothek noch nicht lesen."));
    line.show();
    auto* problem = line.findChild<QLabel*>(QStringLiteral("reachProblem"));
    ASSERT_NE(problem, nullptr);
    EXPECT_TRUE(problem->isHidden());

    m_panel.answers = {folder(QStringLiteral("Anderes"))};
    line.button()->click();
    EXPECT_EQ(line.problem(), QStringLiteral("Das ist ein anderer Ordner. Gemeint ist „Bibliothek“."));
    EXPECT_FALSE(problem->isHidden());
    EXPECT_EQ(problem->text(), *line.problem());
    EXPECT_EQ(problem->font().pixelSize(), 12);
    EXPECT_TRUE(nearColour(labelColour(problem), QColor(179, 38, 30)));
    saveGrab(&line, QStringLiteral("LibraryReachLineRefused"), QSize(420, 110));
    EXPECT_TRUE(followUps().isEmpty());

    m_panel.answers = {std::nullopt};
    line.button()->click();
    EXPECT_FALSE(line.problem().has_value());
    EXPECT_TRUE(problem->isHidden());
    EXPECT_TRUE(followUps().isEmpty());
}

TEST_F(LibraryReachLineTest, AGrantLooksAgainInOrderThroughTheModel)
{
    const QString library = lockedLibrary();
    LibraryReachLine line(libraryReachSource(m_model->libraryPagesFaces()),
                          QStringLiteral("Quorvel darf die Bibliothek noch nicht lesen."));
    // Used up one per click: the other folder is refused, then the library is accepted.
    m_panel.answers = {folder(QStringLiteral("Anderes")), library};
    line.button()->click();
    ASSERT_TRUE(line.problem().has_value());
    // Must come before the second click, whose refresh then finds the folder readable and so hides
    // the button.
    locked.clear(); // the grant makes it readable
    line.button()->click();
    EXPECT_FALSE(line.problem().has_value());
    EXPECT_EQ(followUps(),
              (QStringList{QStringLiteral("refresh"), QStringLiteral("compare"), QStringLiteral("rescan")}));
    ASSERT_EQ(m_panel.asked.size(), 2);
    EXPECT_EQ(m_panel.asked.last().startFolder, library);
    EXPECT_EQ(m_panel.asked.last().message,
              QStringLiteral("Erlaub Quorvel den Ordner mit deiner Bibliothek. Quorvel liest und schreibt nur dort."));
    EXPECT_EQ(defaults().array(QStringLiteral("grantFolders")), QVariantList{library});
    // The store's refresh found the folder readable: the button is gone.
    EXPECT_TRUE(line.button()->isHidden());
    EXPECT_FALSE(m_model->library().needsAccess());
}

TEST_F(LibraryReachLineTest, WithoutAStoredLibraryNothingIsAsked)
{
    EXPECT_EQ(m_model->grantMissingAccess(), std::nullopt);
    LibraryReachLine line(libraryReachSource(m_model->libraryPagesFaces()), QStringLiteral("…"));
    // Calls the request directly, since the button is hidden without a locked library and a user
    // could not click it.
    line.request();
    EXPECT_TRUE(m_panel.asked.isEmpty());
    EXPECT_TRUE(followUps().isEmpty());
    EXPECT_FALSE(line.problem().has_value());

    // The model's answer is the refusal, or nothing.
    lockedLibrary();
    // One answer for each call below: the root gives the refusal text, the cancel gives `nullopt`.
    // The result `nullopt` therefore does not mean that access was granted; it also stands for a
    // cancel and for no stored library.
    m_panel.answers = {QStringLiteral("/"), std::nullopt};
    EXPECT_EQ(m_model->grantMissingAccess(),
              QStringLiteral("Den ganzen Rechner kann Quorvel nicht nehmen. Gemeint ist „Bibliothek“."));
    EXPECT_EQ(m_model->grantMissingAccess(), std::nullopt);
}

} // namespace quorvel::testing
