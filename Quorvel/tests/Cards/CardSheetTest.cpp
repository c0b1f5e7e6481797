// The card sheet offscreen over a model whose card facts the tests set: what
// it shows in its main states, what its buttons and keys do (Esc never
// stops an import, Return never presses a quiet button), the nested setup
// and report sheets, the destination line with its menu and naming popover,
// and the destination rows.

#include "Quorvel/Cards/CardSheet.h"
#include "Quorvel/AppModel/AppModel.h"
#include "Quorvel/Cards/CardTargets.h"
#include "Quorvel/Components/StatusPill.h"
#include "Quorvel/Components/TrailView.h"
#include "Quorvel/Design/Popover.h"
#include "Quorvel/Design/StatusMark.h"
#include "Quorvel/OrganizeStores/PlannedAdventureStore.h"
#include "Quorvel/SetupSheets/PlaceSetupSheets.h"
#include "Quorvel/SetupSteps/BackupChoiceStep.h"
#include "Quorvel/SetupSteps/LibraryChoiceStep.h"
#include "Quorvel/StepperSheet/StepperSheet.h"
#include "Quorvel/tests/AppTestSupport.h"
#include "Quorvel/tests/WidgetTestSupport.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSignalBlocker>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace quorvel::testing {

namespace detail_cardsheettest {

using CardKind = CardSheetState::Action::Kind;

// Dereferences the result unchecked, so it is meant for path literals that are known to be valid.
kelvast::RelativePath cardSheetPath(const QString& text)
{
    return *kelvast::RelativePath::make(text);
}

// Builds a photo with all facts fixed but name and size. The size of 4'000'000 comes back in the
// byte totals of the destination rows.
kelvast::CardItem cardSheetItem(const QString& name, qint64 size = 4'000'000)
{
    kelvast::CardItem item;
    item.path = cardSheetPath(QStringLiteral("DCIM/100MSDCF/") + name);
    item.kind = kelvast::MediaKind::photo;
    // The group is the name up to its first dot in small letters: DSC001.ARW gives dsc001. Two
    // files of one shot, such as a raw file and its JPG, would get the same group.
    item.group = name.section(QLatin1Char('.'), 0, 0).toLower();
    item.size = size;
    item.captured = QDateTime(QDate(2026, 5, 1), QTime(9, 0), QTimeZone::utc());
    return item;
}

// Opens the setters the tests need and turns the comparison into nothing, so no work on backup
// folders starts behind a test's back and the facts stay as set.
class CardSheetProtection : public Protection {
public:
    using Protection::Protection;
    using Protection::setBackupFolder;
    using Protection::setPhase;
    void startCompare() override {}
};

/// A session whose facts the test states; imports and content checks only
/// mark themselves as running.
class CardSheetSession : public CardSession {
public:
    using CardSession::CardSession;
    using CardSession::setContentChecks;
    using CardSession::setImporting;
    using CardSession::setResults;
    using CardSession::setVerifyProgress;
    // Copies no file. The import counts as running until a test ends it with setImporting(false),
    // so the sheet can be looked at for as long as needed.
    void startImport() override
    {
        // The flag exists before the import is announced, so whoever reacts to the start can
        // already reach it to cancel.
        m_importCancel = std::make_shared<CancelFlag>();
        setImporting(true);
    }
    // Stays at 0 of 1 files until it is cancelled or set anew; no content is read.
    void verify() override { setVerifyProgress(VerifyProgress{0, 1}); }
    // Ends the comparison and notes the library generation the results belong to, as a finished
    // comparison would leave it.
    void compared(qint64 generation)
    {
        stopComparison();
        setCheckedGeneration(generation);
    }
    /// The preview of `items` all new, into `tripFolder`.
    void preview(const QList<kelvast::CardItem>& items, const QString& tripFolder)
    {
        // Fills results and plan from the same list, so they can't contradict each other:
        // DSC001.ARW into 2026/Lofoten becomes one missing result and one step to
        // 2026/Lofoten/DSC001.ARW. An empty list clears both and leaves the trip folder set.
        QList<kelvast::ImportCheckResult> results;
        kelvast::ImportPlan plan;
        for (const kelvast::CardItem& item : items) {
            results.append(kelvast::ImportCheckResult::missing(item));
            plan.steps.append(
                kelvast::ImportStep{item, cardSheetPath(tripFolder + QLatin1Char('/') + item.path.name())});
        }
        setResults(results);
        m_plan = plan;
        m_newShots = items;
        m_tripFolder = tripFolder;
        // Sent last, after plan, new shots and trip folder are in place, so a listener reads a
        // matching set.
        emit planChanged();
    }
    // Replaces the plan alone. Results, new shots and trip folder stay, so a test can bend single
    // steps of an earlier preview.
    void setPlan(const kelvast::ImportPlan& plan)
    {
        m_plan = plan;
        emit planChanged();
    }
    // This setter and the two after it send no signal. A widget that has already read the value
    // shows the new one after it is refreshed or asked again.
    void setSuggested(const std::optional<QString>& folder) { m_suggestedFolder = folder; }
    void setDateRange(const std::optional<kelvast::DateRange>& range) { m_newShotsDateRange = range; }
    void setOutside(const QList<kelvast::ImportPreview::Outside>& outside) { m_outside = outside; }
};

// Supplies the model with test doubles and remembers them. The raw pointers own nothing: the
// objects belong to whoever called the factory, so the pointers must not be used once the model is
// gone.
class CardSheetServices : public AppServices {
public:
    // Null until the model asks for its library store; the same holds for the two pointers below
    // and their factories.
    ReadyLibrary* library = nullptr;
    CardSheetProtection* protection = nullptr;
    SetVolumesMonitor* monitor = nullptr;

    std::unique_ptr<VolumeMonitor> makeVolumeMonitor() override
    {
        auto made = std::make_unique<SetVolumesMonitor>();
        // Taken before the unique_ptr is returned, because afterwards this class has no other way
        // to reach the object.
        monitor = made.get();
        return made;
    }
    std::unique_ptr<LibraryStore> makeLibraryStore() override
    {
        auto made = std::make_unique<ReadyLibrary>();
        library = made.get();
        return made;
    }
    std::unique_ptr<Protection> makeProtection(LibraryStore& store, kelvast::OneDriveService& drive) override
    {
        auto made = std::make_unique<CardSheetProtection>(store, drive);
        protection = made.get();
        return made;
    }
    std::unique_ptr<CardSession> makeCardSession(const MountedVolume& volume, const kelvast::CameraCard& card,
                                                 LibraryStore& store) override
    {
        // The session starts as already compared with the library's present generation, so its
        // results are the ones a test states.
        auto made = std::make_unique<CardSheetSession>(volume, card, store);
        made->compared(store.generation());
        return made;
    }
};

// Leaves the year unset unless given. The destination menu shows the difference: "Tour 0 · 2025"
// with a year, the bare title without.
kelvast::Trip cardSheetTrip(const QString& folder, const QString& title, std::optional<int> year = std::nullopt)
{
    kelvast::Trip trip;
    trip.folder = folder;
    trip.title = title;
    trip.year = year;
    return trip;
}

/// Saves a picture of `widget` once its layout and entrance fades settled.
void saveSettled(QWidget* widget, const QString& name, QSize size = {})
{
    saveGrab(widget, name, size);
}

} // namespace detail_cardsheettest

using namespace detail_cardsheettest;

// Each test starts with a ready library and one card of two new files, both planned into
// 2026/Lofoten, and no backup folder. The tests change these facts through `session` and
// `services` and then open the sheet or refresh it.
class CardSheetTest : public AppCoreTest {
protected:
    void SetUp() override
    {
        AppCoreTest::SetUp();
        // Planned adventures live in the support folder, which tests share:
        // the destination menu starts from none.
        QFile::remove(PlannedAdventureStore::file());
        registerTestFonts();
        // Services come first, because building the model calls their factories, and that is what
        // fills the pointers used right below.
        services = std::make_unique<CardSheetServices>();
        model = std::make_unique<AppModel>(services.get());
        recordLibraryDisk(tempPath(QStringLiteral("Bibliothek")));
        services->library->ready(tempPath(QStringLiteral("Bibliothek")), 1);
        QCoreApplication::processEvents();
        kelvast::CameraCard card;
        card.vendor = kelvast::CameraVendor::sony;
        card.items = {cardSheetItem(QStringLiteral("DSC001.ARW")), cardSheetItem(QStringLiteral("DSC002.ARW"))};
        // The card arrives the way the application learns of it: through the
        // volume monitor, whose every round (also the one the model asked
        // for when it was built) now reports it.
        services->monitor->setVolumes(
            {MountedVolume{QStringLiteral("/media/u/A7"), QStringLiteral("A7IV"), QStringLiteral("UUID-A7"), false,
                           card, std::nullopt, std::nullopt}});
        services->monitor->rescan();
        // The round's result arrives later, so the card is waited for. The assertion also protects
        // the access to the first session after it.
        ASSERT_TRUE(waitFor([this] { return !model->cardRoad().cardSessions().isEmpty(); }));
        // The cast is right because makeCardSession above creates no other type. A model built
        // with other services would break it.
        session = static_cast<CardSheetSession*>(model->cardRoad().cardSessions().first());
        session->preview(session->card.items, QStringLiteral("2026/Lofoten"));
        // The library may have moved to a later generation since the session was made, so the
        // results are tied to the present one again.
        session->compared(services->library->generation());
    }
    // Takes things down in the reverse order of their making: the sheet points into the model and
    // at the session, and the model uses the services.
    void TearDown() override
    {
        sheet.reset();
        model.reset();
        services.reset();
        AppCoreTest::TearDown();
    }
    // The returned reference is good until the next call or the end of the test, since the fixture
    // keeps a single sheet. Facts set before the call are in the first picture; later ones may
    // need refresh().
    CardSheet& open(CardSheet::Environment environment = CardSheet::Environment::standard())
    {
        sheet = std::make_unique<CardSheet>(&model->cardRoad(), &model->cardRoad(), model->setupFaces(), session,
                                            nullptr, std::move(environment));
        sheet->show();
        QCoreApplication::processEvents();
        return *sheet;
    }
    /// Makes every card file lie once in the library, unchecked.
    void alreadyInLibrary()
    {
        QList<kelvast::ImportCheckResult> results;
        for (const kelvast::CardItem& item : session->card.items)
            results.append(kelvast::ImportCheckResult::alreadyThere(
                item, cardSheetPath(QStringLiteral("2026/Lofoten/") + item.path.name())));
        session->setResults(results);
        // Called for its empty plan, but it also empties the results. That is why they are set
        // once more on the next line; without it the card would seem to hold no compared files.
        session->preview({}, QStringLiteral("2026/Lofoten"));
        session->setResults(results);
    }

    std::unique_ptr<CardSheetServices> services;
    std::unique_ptr<AppModel> model;
    // Turns null by itself when the session is deleted, so a test can ask whether the model kept
    // it.
    QPointer<CardSheetSession> session;
    std::unique_ptr<CardSheet> sheet;
};

// Follows the main path from the copy step into the running import. The second half checks that a
// later volume round does not swap the session under the open sheet.
TEST_F(CardSheetTest, ShowsTheCopyStepWithTheDestinationLineAndItsButton)
{
    CardSheet& shown = open();
    CardSheetContent* content = shown.content();
    EXPECT_EQ(content->sentenceLabel()->text(), QStringLiteral("2 Dateien gibt es nur auf der Karte."));
    EXPECT_EQ(content->kickerLabel()->accessibleName(), QStringLiteral("Sony-Karte · A7IV · 2 Dateien"));
    EXPECT_EQ(content->statusPill()->text(), QStringLiteral("noch nicht frei"));
    EXPECT_EQ(content->statusPill()->style(), StatusPill::Style::neutral);
    // Not every state has a main button, so the pointer is checked before its text is read.
    ASSERT_NE(content->actionButton(), nullptr);
    EXPECT_EQ(content->actionButton()->text(), QStringLiteral("2 Dateien sichern"));
    EXPECT_TRUE(content->trailView()->isVisibleTo(&shown));
    EXPECT_TRUE(content->reportLink()->isVisibleTo(&shown));
    ASSERT_NE(shown.destinationLine(), nullptr);
    EXPECT_TRUE(shown.destinationLine()->isVisibleTo(&shown));
    EXPECT_EQ(shown.destinationLine()->textLabel()->text(), QStringLiteral("2 neue Dateien kommen nach „Lofoten“"));
    // One destination folder: the rows stay hidden.
    EXPECT_FALSE(shown.targets()->isVisibleTo(&shown));
    EXPECT_EQ(shown.width(), 580);
    EXPECT_GE(shown.height(), 320);
    saveSettled(&shown, QStringLiteral("card-sheet-copy"));

    // Return presses the main button: the import starts.
    QTest::keyClick(&shown, Qt::Key_Return);
    QCoreApplication::processEvents();
    ASSERT_TRUE(session);
    // The one key press has two effects: the wish to have the card released at the end, and the
    // import as the first step towards it.
    EXPECT_TRUE(session->wantsRelease());
    EXPECT_TRUE(session->isImporting());
    // A later volume round that still finds the card keeps the very session
    // being imported from, so the sheet goes on following it.
    int rounds = 0;
    // The round finds the same card again and changes nothing in the session list, so the signal
    // is counted to know that the round is over.
    QObject::connect(model.get(), &AppModel::monitorChanged, &shown, [&rounds] { ++rounds; });
    services->monitor->rescan();
    ASSERT_TRUE(waitFor([&rounds] { return rounds > 0; }));
    QCoreApplication::processEvents();
    ASSERT_TRUE(session);
    // Compares the pointers: an equal new session for the same card would have lost the import and
    // its cancel flag.
    EXPECT_EQ(model->cardRoad().cardSessions(), QList<CardSession*>{session.data()});
    EXPECT_EQ(shown.session(), session.data());
    EXPECT_TRUE(session->isImporting());
    // The count stays at 0 of 2 because the test's import moves no file, which keeps sentence and
    // bar predictable.
    shown.refresh();
    EXPECT_EQ(content->sentenceLabel()->text(), QStringLiteral("Sichere 0 von 2 Dateien …"));
    EXPECT_EQ(content->statusPill()->text(), QStringLiteral("sichert"));
    EXPECT_TRUE(content->progressTrack()->isVisibleTo(&shown));
    EXPECT_EQ(content->progressTrack()->fraction(), 0.0);
    saveSettled(&shown, QStringLiteral("card-sheet-importing"));
}

// The content check fills the bar; the copies to the backup that follow
// count their own files from 0: the bar shows their start, not a full bar
// over "0 von 6 Dateien" sweeping down from the check that ended.
TEST_F(CardSheetTest, TheBarOfANewRunStartsWhereThatRunIs)
{
    // Uses the content alone and feeds it states by hand, since the point is the passage from one
    // state to the next and not how a state comes about.
    CardSheetContent content;
    content.resize(580, 400);
    content.show();
    CardSheetState checking;
    checking.sentence = QStringLiteral("Ich prüfe die Inhalte …");
    checking.detail = QStringLiteral("6 von 6 Dateien");
    checking.progress = 1.0;
    content.setState(checking);
    // The shown fraction glides towards the one that is set, so it is waited for. The full bar
    // must really be there, or the jump back to 0 below would prove nothing.
    ASSERT_TRUE(waitFor([&] { return content.progressTrack()->shownFraction() == 1.0; }));

    // Has no progress value, which hides the bar and so separates the run that ended from the one
    // that follows.
    CardSheetState comparing;
    comparing.sentence = QStringLiteral("Ich sichere weiter ins Backup …");
    comparing.isWorking = true;
    content.setState(comparing);
    EXPECT_FALSE(content.progressTrack()->isVisible());

    CardSheetState copying = comparing;
    copying.isWorking = false;
    copying.detail = QStringLiteral("0 von 6 Dateien");
    // A fraction of 0.0 is a value and shows an empty bar; leaving it unset would hide the bar as
    // in the state before.
    copying.progress = 0.0;
    content.setState(copying);
    EXPECT_TRUE(content.progressTrack()->isVisible());
    // Read right after setState without waiting: a new run has to jump to its start, and a glide
    // down from 1.0 would still be near the top here.
    EXPECT_EQ(content.progressTrack()->shownFraction(), 0.0);

    // Within one run the bar moves on, and never falls behind what it shows.
    copying.detail = QStringLiteral("3 von 6 Dateien");
    copying.progress = 0.5;
    content.setState(copying);
    ASSERT_TRUE(waitFor([&] { return content.progressTrack()->shownFraction() == 0.5; }));
    copying.detail = QStringLiteral("0 von 2 Dateien");
    // Going from 0.5 back to 0.0 is read as a new run as well, even though the bar stayed visible
    // in between, so it too must be there at once.
    copying.progress = 0.0;
    content.setState(copying);
    EXPECT_EQ(content.progressTrack()->shownFraction(), 0.0);
}

TEST_F(CardSheetTest, EscClosesDuringAnImportAndTheImportGoesOn)
{
    // Started before the sheet opens, so the sheet finds the import already running and its button
    // is the one that cancels.
    model->cardRoad().secureCard(*session);
    ASSERT_TRUE(session->isImporting());
    CardSheet& shown = open();
    // The quiet "Abbrechen" does not take Return.
    ASSERT_NE(shown.content()->actionButton(), nullptr);
    EXPECT_EQ(shown.content()->actionButton()->text(), QStringLiteral("Abbrechen"));
    QTest::keyClick(&shown, Qt::Key_Return);
    // The flag is the proof that Return did nothing, as the import itself would go on being marked
    // as running in this test session even after a cancel.
    EXPECT_FALSE(session->importCancel()->isCancelled());
    EXPECT_TRUE(shown.isVisible());

    QTest::keyClick(&shown, Qt::Key_Escape);
    EXPECT_FALSE(shown.isVisible());
    // Esc closes the sheet the way a dismissed dialog ends. The import belongs to the session, so
    // it and the wish for release outlive the sheet.
    EXPECT_EQ(shown.result(), QDialog::Rejected);
    EXPECT_TRUE(session->isImporting());
    EXPECT_FALSE(session->importCancel()->isCancelled());
    EXPECT_TRUE(session->wantsRelease());
}

// The same action has to stop two different kinds of work, an import through its flag and a
// content check through its progress, and clear the wish for release both times.
TEST_F(CardSheetTest, CancelStopsTheImportOrTheContentCheckAndClearsTheWish)
{
    model->cardRoad().secureCard(*session);
    CardSheet& shown = open();
    // The copied shared_ptr keeps the flag alive for the check below, even if the session lets go
    // of it when the import is cancelled.
    const std::shared_ptr<CancelFlag> flag = session->importCancel();
    shown.content()->actionButton()->click();
    EXPECT_TRUE(flag->isCancelled());
    EXPECT_FALSE(session->wantsRelease());

    // A content check alone: it stops too.
    session->setImporting(false);
    alreadyInLibrary();
    // The first cancel has cleared the wish, so it is set again; the last check would otherwise
    // hold without the second cancel doing anything.
    session->setWantsRelease(true);
    session->verify();
    ASSERT_TRUE(session->verifyProgress().has_value());
    shown.refresh();
    EXPECT_EQ(shown.content()->sentenceLabel()->text(), QStringLiteral("Ich prüfe die Inhalte …"));
    saveSettled(&shown, QStringLiteral("card-sheet-content-check"));
    shown.perform(CardKind::cancel);
    EXPECT_FALSE(session->verifyProgress().has_value());
    EXPECT_FALSE(session->wantsRelease());
}

TEST_F(CardSheetTest, TheChecklistReplacesTheTrailAndTheTrailComesBack)
{
    // Files that lie in the library but were not compared by content lead to the checklist instead
    // of the copy step.
    alreadyInLibrary();
    CardSheet& shown = open();
    CardSheetContent* content = shown.content();
    ASSERT_TRUE(shown.state().checklist.has_value());
    EXPECT_FALSE(content->trailView()->isVisibleTo(&shown));
    EXPECT_TRUE(content->checklist()->isVisibleTo(&shown));
    ASSERT_EQ(content->checklist()->rows().size(), 3);
    EXPECT_EQ(content->checklist()->footnote()->text(), CardChecklist::footnoteText());
    // The quiet test button is not the default one.
    EXPECT_EQ(content->actionButton()->text(), QStringLiteral("Inhalt jetzt prüfen"));
    saveSettled(&shown, QStringLiteral("card-sheet-checklist"));

    // Makes both files new again while the sheet is open, so the way back from checklist to trail
    // is covered on the same widgets.
    session->preview(session->card.items, QStringLiteral("2026/Lofoten"));
    shown.refresh();
    EXPECT_FALSE(shown.state().checklist.has_value());
    EXPECT_TRUE(content->trailView()->isVisibleTo(&shown));
    EXPECT_FALSE(content->checklist()->isVisibleTo(&shown));
}

TEST_F(CardSheetTest, ListeAnsehenHidesTheReportLinkAndOpensTheReport)
{
    // Stuck: one file clashes with another of its name and stays on the card.
    const kelvast::CardItem a = session->card.items[0];
    const kelvast::CardItem b = session->card.items[1];
    // The second file meets a different file at its own destination, so it can neither count as
    // secured nor be copied there.
    const auto clash =
        kelvast::ImportCheckResult::nameClash(b, cardSheetPath(QStringLiteral("2026/Lofoten/DSC002.ARW")));
    session->setResults(
        {kelvast::ImportCheckResult::alreadyThere(a, cardSheetPath(QStringLiteral("2026/Lofoten/DSC001.ARW"))), clash});
    // Settles the first file, so the clash is the single thing left that keeps the card from being
    // free.
    session->setContentChecks({{a.path, kelvast::CardSafety::ContentCheck::identical}});
    // A plan without steps and with one held-back file: there is nothing to import, and yet not
    // everything is secured.
    kelvast::ImportPlan plan;
    plan.heldBack.append(clash);
    session->setPlan(plan);
    // With a backup folder set and the copies onward marked as done, the flow has no other step to
    // offer before it counts as stuck.
    services->protection->setBackupFolder(tempPath(QStringLiteral("Sicherung")));
    session->setSecuredOnward(true);
    // All checks below rest on this step. If the rules of the flow change, the test stops here and
    // not at some button text.
    ASSERT_EQ(model->cardFlowStep(*session), kelvast::CardFlow::Step::stuck);
    CardSheet& shown = open();
    EXPECT_EQ(shown.content()->actionButton()->text(), QStringLiteral("Liste ansehen"));
    // The main button already opens the report in this state, so a second way to it is left out.
    EXPECT_FALSE(shown.content()->reportLink()->isVisibleTo(&shown));
    // The held-back file is the problem line, in the report's words.
    EXPECT_EQ(shown.state().problem, model->cardRoad().cardReport(*session).remainderSentence());
    EXPECT_TRUE(shown.content()->problemRow()->isVisibleTo(&shown));
    EXPECT_EQ(shown.content()->statusPill()->style(), StatusPill::Style::alert);
    saveSettled(&shown, QStringLiteral("card-sheet-stuck"));
    shown.content()->actionButton()->click();
    ASSERT_NE(shown.reportView(), nullptr);
    EXPECT_TRUE(shown.reportView()->isVisible());
    // The report opens on top of the card sheet and does not replace it.
    EXPECT_TRUE(shown.isVisible());
}

TEST_F(CardSheetTest, TheReportLinkOpensTheReportSheet)
{
    CardSheet& shown = open();
    ASSERT_TRUE(shown.content()->reportLink()->isVisibleTo(&shown));
    shown.content()->reportLink()->click();
    ASSERT_NE(shown.reportView(), nullptr);
    // Blocks the card sheet below it, while other windows of the application stay usable.
    EXPECT_EQ(shown.reportView()->windowModality(), Qt::WindowModal);
    EXPECT_TRUE(shown.isVisible());
}

TEST_F(CardSheetTest, TheBackupSetupRefusesAFolderInsideTheLibrary)
{
    // Everything lies in the library; no second place yet.
    alreadyInLibrary();
    // No file has a content result, so the setup is tried in a state where the card is far from
    // free.
    session->setContentChecks({});
    // Two answers for two dialogs: a folder inside the library, which must be refused, and an
    // empty text that stands for cancelling.
    QStringList picked{tempPath(QStringLiteral("Bibliothek/Sicherung")), QString()};
    CardSheet::Environment environment = CardSheet::Environment::standard();
    // The list is captured by reference and used up from the front, so this test may open the
    // folder dialog twice and no more.
    environment.setup.chooseFolder = [&picked](const StepPanel&) -> std::optional<QString> {
        const QString next = picked.takeFirst();
        if (next.isEmpty())
            return std::nullopt;
        return next;
    };
    CardSheet& shown = open(environment);
    // Asks for the action directly, so the test does not depend on the button offering it in the
    // present state.
    shown.perform(CardKind::setUpBackup);
    ASSERT_NE(shown.setupDialog(), nullptr);
    EXPECT_EQ(shown.setup(), SetupSheet::backup());
    auto* backup = shown.setupDialog()->findChild<BackupSetupSheet*>();
    ASSERT_NE(backup, nullptr);
    ASSERT_NE(backup->step(), nullptr);
    backup->step()->chooseInFinder();
    EXPECT_EQ(backup->step()->problem(),
              QStringLiteral("Der Ordner liegt in der Bibliothek. Wähl einen Ordner auf einer anderen Platte."));
    // The refused folder is neither kept for later nor passed to the model; the message is its
    // only effect.
    EXPECT_FALSE(backup->pending().has_value());
    EXPECT_FALSE(model->protection().backupFolder().has_value());
    saveSettled(shown.setupDialog(), QStringLiteral("card-sheet-backup-setup"));
    // A cancelled dialog changes nothing and keeps the sheet open.
    backup->step()->chooseInFinder();
    EXPECT_TRUE(shown.setupDialog()->isVisible());
    // The sheet forgets its nested setup once the dialog has ended and the events have run, so
    // both are looked at after that.
    shown.setupDialog()->reject();
    QCoreApplication::processEvents();
    EXPECT_FALSE(shown.setup().has_value());
    EXPECT_EQ(shown.setupDialog(), nullptr);
}

TEST_F(CardSheetTest, TheLibrarySetupTakesTheChosenFolder)
{
    CardSheet::Environment environment = CardSheet::Environment::standard();
    // Differs from the folder the fixture has set, so the last check can see that the library
    // really changed.
    const QString chosen = tempPath(QStringLiteral("Neue Bibliothek"));
    // The checks inside run when the sheet asks for a folder. They fix the text of the dialog and
    // that it offers no new folders, since a library is meant to exist already.
    environment.setup.chooseFolder = [&chosen](const StepPanel& panel) {
        EXPECT_EQ(panel.message,
                  QStringLiteral("Wähl den Ordner, in dem deine Fotos und Videos liegen. Quorvel liest ihn erst nur."));
        EXPECT_FALSE(panel.canCreateFolders);
        return std::optional<QString>(chosen);
    };
    CardSheet& shown = open(environment);
    shown.perform(CardKind::chooseLibrary);
    ASSERT_NE(shown.setupDialog(), nullptr);
    EXPECT_EQ(shown.setup(), SetupSheet::library());
    auto* library = shown.setupDialog()->findChild<LibrarySetupSheet*>();
    ASSERT_NE(library, nullptr);
    ASSERT_NE(library->step(), nullptr);
    library->step()->chooseInFinder();
    // Choosing a folder just holds it ready. The model takes it over when the steps are finished,
    // which happens below.
    ASSERT_TRUE(library->pending().has_value());
    library->stepper()->advance();
    library->finish();
    QCoreApplication::processEvents();
    EXPECT_EQ(model->library().folder(), chosen);
    EXPECT_FALSE(shown.setup().has_value());
}

// Starts with both files checked by content but without a second place, so a backup is the next
// thing asked for. The release then turns the same open sheet to the free state.
TEST_F(CardSheetTest, TheFreeCardAndTheSecondPlaceStates)
{
    alreadyInLibrary();
    session->setContentChecks({});
    // Filled for each file of the card: one without an entry would make the content check the next
    // step and not the backup.
    kelvast::CardSafety::Contents checks;
    for (const kelvast::CardItem& item : session->card.items)
        checks.insert(item.path, kelvast::CardSafety::ContentCheck::identical);
    session->setContentChecks(checks);
    CardSheet& shown = open();
    EXPECT_EQ(shown.state().action->kind, CardKind::setUpBackup);
    EXPECT_EQ(shown.content()->sentenceLabel()->text(), QStringLiteral("Die Karte ist noch nicht frei."));
    saveSettled(&shown, QStringLiteral("card-sheet-needs-backup"));

    CardReleaseBook book;
    // The entry is filed under the identity's id and carries the identity too. It alone makes the
    // card free here, for the backup folder is still not set.
    book.releases.insert(session->identity.id, CardRelease{session->identity, QDateTime::currentDateTimeUtc()});
    model->releases().setBook(book);
    QCoreApplication::processEvents();
    shown.refresh();
    EXPECT_EQ(shown.content()->sentenceLabel()->text(), QStringLiteral("Die Karte ist frei."));
    EXPECT_EQ(shown.content()->statusPill()->text(), QStringLiteral("frei"));
    EXPECT_EQ(shown.content()->statusPill()->style(), StatusPill::Style::ok);
    saveSettled(&shown, QStringLiteral("card-sheet-free"));
    // "Fertig" closes the sheet.
    QTest::keyClick(&shown, Qt::Key_Return);
    EXPECT_FALSE(shown.isVisible());
}

// Separators become hyphens, while spaces, tabs and dots at both ends fall away: "  Alpen/Süd."
// turns into "Alpen-Süd". A name made of dots and spaces leaves nothing, and spaces inside stay.
TEST(CardSheetDestinationLine, CleanedNames)
{
    struct Row {
        const char* typed;
        const char* cleaned;
    };
    for (const Row& row : QList<Row>{{"  Alpen/Süd.", "Alpen-Süd"},
                                     {"Nord:Ost", "Nord-Ost"},
                                     {". . .", ""},
                                     {"\t.Lofoten 2026 ", "Lofoten 2026"},
                                     {"", ""}})
        EXPECT_EQ(DestinationLine::cleanedName(QString::fromUtf8(row.typed)), QString::fromUtf8(row.cleaned))
            << row.typed;
}

// Follows the destination line through its menu and then through naming. The menu part changes
// suggestion and trips step by step and asks for the entries again each time, since they are
// worked out on demand.
TEST_F(CardSheetTest, DestinationLineMenuAndNaming)
{
    QList<kelvast::Trip> trips;
    // Twelve adventures, two more than the menu lists. Just the first gets a year, so both forms
    // of the title occur.
    for (int i = 0; i < 12; ++i)
        trips.append(cardSheetTrip(QStringLiteral("2025/Tour %1").arg(i), QStringLiteral("Tour %1").arg(i),
                                   i == 0 ? std::optional<int>(2025) : std::nullopt));
    trips.append(cardSheetTrip(QStringLiteral("2026/Lofoten"), QStringLiteral("Lofoten")));
    services->library->setTrips(trips);
    ASSERT_TRUE(QDir().mkpath(tempPath(QStringLiteral("Bibliothek"))));
    model->plannedAdventures().plan(
        kelvast::AdventurePlan{QStringLiteral("Island"), 2026, QStringLiteral("2026/Island"), {}},
        kelvast::NewAdventure{QStringLiteral("Island"), std::nullopt, std::nullopt, false},
        tempPath(QStringLiteral("Bibliothek")));
    // Matches the last of the thirteen trips, which therefore moves to the top with its remark and
    // a divider below it.
    session->setSuggested(QStringLiteral("2026/Lofoten"));
    DestinationLine line(&model->cardRoad(), session);
    // The year of a new folder depends on the zone, so it is fixed before anything is named.
    line.setTimeZone(QTimeZone("Europe/Berlin"));

    QList<DestinationLine::MenuEntry> entries = line.menuEntries();
    ASSERT_GE(entries.size(), 2);
    EXPECT_EQ(entries.at(0).title, QStringLiteral("Lofoten (passt zum Datum)"));
    EXPECT_TRUE(entries.at(1).isDivider());
    const auto planned = std::find_if(entries.cbegin(), entries.cend(), [](const DestinationLine::MenuEntry& e) {
        return e.title.endsWith(QStringLiteral(" · noch leer"));
    });
    ASSERT_NE(planned, entries.cend());
    EXPECT_EQ(planned->title, QStringLiteral("Island · noch leer"));
    // Copied out, because `entries` is filled anew below and the iterator `planned` is then no
    // longer valid.
    const QString plannedFolder = planned->folder;
    // Only the tours lie below 2025/. Lofoten and the planned Island belong to 2026, so neither is
    // counted towards the ten.
    qsizetype adventures = 0;
    for (const DestinationLine::MenuEntry& entry : entries)
        if (entry.folder.startsWith(QStringLiteral("2025/")))
            ++adventures;
    EXPECT_EQ(adventures, 10);
    EXPECT_NE(std::find(entries.cbegin(), entries.cend(),
                        DestinationLine::MenuEntry{QStringLiteral("Tour 0 · 2025"), QStringLiteral("2025/Tour 0")}),
              entries.cend());
    EXPECT_EQ(entries.constLast().title, QStringLiteral("Neues Abenteuer …"));
    EXPECT_TRUE(entries.at(entries.size() - 2).isDivider());

    // A suggestion that is no adventure: no "(passt zum Datum)" and no divider on top.
    session->setSuggested(QStringLiteral("2026/Irgendwo"));
    entries = line.menuEntries();
    EXPECT_FALSE(entries.first().isDivider());
    EXPECT_FALSE(entries.first().title.endsWith(QStringLiteral("(passt zum Datum)")));
    // The planned adventure becomes an adventure: it leaves the planned part.
    trips.prepend(cardSheetTrip(plannedFolder, QStringLiteral("Island")));
    // The trip now has the folder of the plan. The menu matches the two by it and lists Island
    // once, as an ordinary adventure at the top.
    services->library->setTrips(trips);
    entries = line.menuEntries();
    EXPECT_EQ(std::count_if(
                  entries.cbegin(), entries.cend(),
                  [](const DestinationLine::MenuEntry& e) { return e.title.contains(QStringLiteral("noch leer")); }),
              0);
    EXPECT_EQ(entries.first().title, QStringLiteral("Island"));

    // Naming: Return with an empty name does nothing; a name creates year/name.
    session->setDateRange(kelvast::DateRange{QDateTime(QDate(2025, 12, 31), QTime(23, 30), QTimeZone("Europe/Berlin")),
                                             QDateTime(QDate(2026, 1, 2), QTime(8, 0), QTimeZone("Europe/Berlin"))});
    line.show();
    line.startNaming();
    ASSERT_TRUE(line.isNaming());
    ASSERT_NE(line.nameField(), nullptr);
    EXPECT_EQ(line.nameField()->placeholderText(), QStringLiteral("z. B. Lofoten"));
    // Cleaning this text leaves an empty name, so it counts as no name at all: the button is off
    // and Return must not create a folder called after the year alone.
    line.nameField()->setText(QStringLiteral(". . ."));
    EXPECT_FALSE(line.createButton()->isEnabled());
    QTest::keyClick(line.nameField(), Qt::Key_Return);
    EXPECT_TRUE(line.isNaming());
    EXPECT_EQ(session->chosenTripFolder(), std::nullopt);
    line.nameField()->setText(QStringLiteral("  Alpen/Süd."));
    EXPECT_TRUE(line.createButton()->isEnabled());
    saveSettled(line.popover(), QStringLiteral("card-sheet-naming"));
    line.createButton()->click();
    // The year comes from the first shot on 31 December 2025, although the last was taken in 2026;
    // the name is the cleaned one.
    EXPECT_EQ(session->chosenTripFolder(), QStringLiteral("2025/Alpen-Süd"));
    EXPECT_FALSE(line.isNaming());
    // The field starts empty the next time and does not offer the name just used.
    EXPECT_TRUE(line.newName().isEmpty());
}

TEST_F(CardSheetTest, TheYearComesFromTheFirstCaptureInTheTimeZone)
{
    const QTimeZone berlin("Europe/Berlin");
    const QDateTime january(QDate(2026, 1, 3), QTime(12, 0), berlin);
    // 31 December, 23:30 in Berlin is still 2025 there (22:30 UTC).
    session->setDateRange(kelvast::DateRange{QDateTime(QDate(2025, 12, 31), QTime(22, 30), QTimeZone::utc()), january});
    // The second argument is the present moment, which steps in when no capture dates are known.
    // Here it lies in 2026, so the result 2025 can only come from the range.
    EXPECT_EQ(DestinationLine::year(session->newShotsDateRange(), january, berlin), 2025);
    session->setDateRange(std::nullopt);
    EXPECT_EQ(DestinationLine::year(session->newShotsDateRange(), january, berlin), 2026);
}

// Begins with an empty plan and then spreads the two files over two folders, so the rows go from
// hidden to one for each folder.
TEST_F(CardSheetTest, TargetsListEveryFolderWithTitles)
{
    services->library->setTrips({cardSheetTrip(QStringLiteral("2026/Lofoten"), QStringLiteral("Lofoten im Mai"))});
    const QList<kelvast::CardItem> items = session->card.items;
    // Nothing planned: no rows, nothing shown.
    session->preview({}, QStringLiteral("2026/Lofoten"));
    CardTargets targets(&model->cardRoad(), session);
    EXPECT_TRUE(targets.rows().isEmpty());
    EXPECT_TRUE(targets.isHidden());

    // The second file goes to a folder of its own, outside the trip.
    session->preview(items, QStringLiteral("2026/Lofoten"));
    // Works on a copy of the session's plan and puts it back through setPlan, which sends the
    // signal that a plan changed.
    kelvast::ImportPlan plan = session->plan();
    // Just the second step moves, so each folder ends up with one file of 4'000'000 bytes.
    plan.steps[1].destination = cardSheetPath(QStringLiteral("2026/Lofoten April/DSC002.ARW"));
    session->setPlan(plan);
    session->setOutside({kelvast::ImportPreview::Outside{QStringLiteral("2026/Lofoten April"), 1, 4'000'000}});
    // The outside folders were set without a signal after the plan, so the rows have to be built
    // again to take them in.
    targets.refresh();
    const QList<CardTargets::Row> rows = targets.rows();
    ASSERT_EQ(rows.size(), 2);
    // The first title comes from the library's trip of that folder. The second folder has no trip,
    // so its last part, "Lofoten April", serves as title, and the final flag marks it as outside
    // the trip.
    EXPECT_EQ(
        rows.at(0),
        (CardTargets::Row{QStringLiteral("2026/Lofoten"), QStringLiteral("Lofoten im Mai"), 1, 4'000'000, false}));
    EXPECT_EQ(
        rows.at(1),
        (CardTargets::Row{QStringLiteral("2026/Lofoten April"), QStringLiteral("Lofoten April"), 1, 4'000'000, true}));
    EXPECT_EQ(targets.rowViews().size(), 2);
    EXPECT_FALSE(targets.isHidden());
    saveSettled(&targets, QStringLiteral("card-targets"), QSize(532, 150));

    // The sheet shows the rows beside the line.
    CardSheet& shown = open();
    // Two destinations are enough to bring up the rows, and the destination line stays, since it
    // still sets the folder of the trip.
    EXPECT_TRUE(shown.state().showsTargets);
    EXPECT_TRUE(shown.state().showsDestination);
    EXPECT_TRUE(shown.targets()->isVisibleTo(&shown));
    saveSettled(&shown, QStringLiteral("card-sheet-targets"));
}

} // namespace quorvel::testing
