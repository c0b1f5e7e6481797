// The organize stand over real stores: the state lines of each kind of
// stand, the drive line over a left-behind mount-point folder, the header
// pill while the watcher checks, the undo through the page bar with real
// protocols and files, and the placeholder organize page that shows it.

#include "Quorvel/OrganizePage/OrganizeStandView.h"
#include "Quorvel/AppModel/AppModel.h"
#include "Quorvel/Components/PageBar.h"
#include "Quorvel/Components/PageBarEnvironment.h"
#include "Quorvel/Components/StatusPill.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/Text.h"
#include "Quorvel/Notifier/Notifier.h"
#include "Quorvel/OrganizePage/OrganizePage.h"
#include "Quorvel/OrganizeRun/OrganizeWatcher.h"
#include "Quorvel/OrganizeStores/OrganizeCleanupLog.h"
#include "Quorvel/OrganizeStores/OrganizeHistoryStore.h"
#include "Quorvel/OrganizeViews/OrganizeHistoryLog.h"
#include "Quorvel/OrganizeViews/OrganizeStatusRow.h"
#include "Quorvel/tests/AccessTestSupport.h"
#include "Quorvel/tests/SidebarTestSupport.h"
#include "Quorvel/tests/WidgetTestSupport.h"
#include "core/GermanFormat.h"
#include "platform/Notifications.h"

#include <QDBusConnection>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <atomic>
#include <thread>

namespace quorvel::testing {

namespace detail_organizestandviewtest {

using Entry = kelvast::OrganizeHistory::Entry;
using Row = OrganizeStandView::Row;
using kelvast::OrganizeCleanup::Action;
using kelvast::OrganizeCleanup::Done;
using kelvast::OrganizeCleanup::Outcome;

// Fixed in UTC, so the expected day texts can be written out by hand. standRun keeps this date and
// standCheck adds two days, which gives "4. Mai, 08:00 Uhr" and "6. Mai, 08:00 Uhr" when the rows
// are read in UTC.
const QDateTime standMorning(QDate(2026, 5, 4), QTime(8, 0), Qt::UTC);

// A finished run in which each done step counts as a moved one: standRun(3, 2) has done 3, moved 3
// and skipped 2. The id is new on each call, so two entries built from the same numbers still
// differ.
Entry standRun(int done, int skipped)
{
    Entry run(QUuid::createUuid(), standMorning, Entry::Kind::run, 62);
    run.done = done;
    run.skipped = skipped;
    run.moved = done;
    return run;
}

Entry standCheck(int openSteps)
{
    Entry check(QUuid::createUuid(), standMorning.addDays(2), Entry::Kind::check, 90);
    check.openSteps = openSteps;
    // Two billion bytes per open step. The LL suffix makes the product 64 bits wide, since two
    // steps already come to 4,000,000,000 and would not fit a 32-bit int. With no open steps the
    // bytes are 0 as well.
    check.openBytes = openSteps * 2'000'000'000LL;
    return check;
}

// Puts a stand together from its three independent parts. nullopt stands for "not known", and the
// view leaves out the line that belongs to it. The arguments come by value and are moved on, so
// callers can pass temporaries.
kelvast::OrganizeStand standOf(std::optional<QString> root, std::optional<Entry> run, std::optional<Entry> check)
{
    kelvast::OrganizeStand stand;
    stand.root = std::move(root);
    stand.lastRun = std::move(run);
    stand.lastCheck = std::move(check);
    return stand;
}

/// Takes the organize notices in place of the desktop notifier.
class StandNoticeRecorder : public Notifier {
public:
    StandNoticeRecorder() : Notifier(std::make_unique<kelvast::platform::Notifications>(QDBusConnection(QString()))) {}
    // Does not call the base, so a notice ends in the list, title first and body second, and the
    // test run puts nothing on the desktop by this way.
    void postOrganizeNotice(const QString& title, const QString& body) override { notices.append({title, body}); }
    QList<std::pair<QString, QString>> notices;
};

// Fills in just the path and the name. The path has to be the same string as the stand's root for
// the drive to count as plugged in.
MountedVolume standVolume(const QString& url, const QString& name)
{
    MountedVolume volume;
    volume.url = url;
    volume.name = name;
    return volume;
}

/// The page bar items the view hands up, by id.
QStringList barItems(const PageBarEnvironment& environment)
{
    QStringList ids;
    for (const PageBarKey::Item& item : environment.combined().items)
        ids << item.id;
    return ids;
}

/// The organize facts over the test's own watcher, history and monitor, as
/// the organize road reads them.
class StandFacts : public QObject, public OrganizeFactsModel {
public:
    // Keeps references to all four objects and owns none of them. They must live longer than this
    // one, which is why the fixture resets it before the watcher and the history.
    StandFacts(OrganizeWatcher& watcher, OrganizeHistoryStore& history, VolumeMonitor& monitor, OrganizeCleanupLog& log)
        : m_watcher(watcher), m_history(history), m_monitor(monitor), m_log(log)
    {}

    // This class is the QObject and the facts model in one, so it hands out itself.
    QObject* organizeFactsObject() override { return this; }
    QList<MountedVolume> mountedVolumes() const override { return m_monitor.volumes(); }
    kelvast::OrganizeHistory organizeHistory() const override { return m_history.history(); }
    QList<kelvast::OrganizeHistory::News> organizeNews() const override { return m_history.news(); }
    bool isChecking() const override { return m_watcher.isChecking(); }
    void recordCheck(const kelvast::OrganizeScanner::Survey& survey, kelvast::OrganizeTemplate::ID templateId) override
    {
        m_watcher.record(survey, templateId, false);
    }
    std::optional<kelvast::OrganizeCleanup::Outcome> lastCleanup() const override
    {
        // The log stores the outcome inside a larger record. The record is a local copy here, so
        // its outcome can be moved out; an empty log gives nullopt.
        std::optional<OrganizeCleanupLog::Stored> stored = m_log.latest();
        return stored ? std::optional(std::move(stored->outcome)) : std::nullopt;
    }
    QFuture<std::optional<QString>> undoCleanup(const kelvast::OrganizeCleanup::Outcome& outcome,
                                                const OrganizeCleanupLog::Access& access,
                                                const std::optional<QString>& library) override
    {
        return m_log.undo(outcome, access, library, nullptr);
    }
    void connectOrganizeChanges(QObject* context, std::function<void(OrganizeChange)> changed) override
    {
        // Four signals of different senders end in one callback, each with its own kind of change,
        // so the listener can tell what to read again. The callback is copied into each lambda
        // because it is used long after this call has returned. With context as the receiver, Qt
        // drops the connections when context is destroyed.
        connect(&m_log, &OrganizeCleanupLog::protocolsChanged, context,
                [changed] { changed(OrganizeChange::cleanups); });
        connect(&m_monitor, &VolumeMonitor::volumesChanged, context, [changed] { changed(OrganizeChange::volumes); });
        connect(&m_history, &OrganizeHistoryStore::historyChanged, context,
                [changed] { changed(OrganizeChange::history); });
        connect(&m_watcher, &OrganizeWatcher::isCheckingChanged, context,
                [changed] { changed(OrganizeChange::checking); });
    }

private:
    OrganizeWatcher& m_watcher;
    OrganizeHistoryStore& m_history;
    VolumeMonitor& m_monitor;
    OrganizeCleanupLog& m_log;
};

} // namespace detail_organizestandviewtest

using namespace detail_organizestandviewtest;

// The fixture for the view on its own. SetUp builds the stores and the facts over them, a test
// stores what it needs and then calls make(), and the view reads and changes everything through
// the facts. Files have to be stored before make() if the view is to find them on its first load.
class OrganizeStandViewTest : public AccessCoreTest {
protected:
    void SetUp() override
    {
        AccessCoreTest::SetUp();
        // Comes before the history store is made, so that it meets no file left by an earlier
        // test.
        clearFiles();
        // The shared notifier is a pointer to a member of this fixture. TearDown has to set it
        // back to null, or it would point into a destroyed object once the test is over.
        Notifier::setShared(&notices);
        history = std::make_unique<OrganizeHistoryStore>();
        watcher = std::make_unique<OrganizeWatcher>();
        // Takes references to the watcher and the history, so both must exist by now.
        facts = std::make_unique<StandFacts>(*watcher, *history, monitor, log);
        place = folder(QStringLiteral("Platte"));
    }
    void TearDown() override
    {
        // The order matters: the widgets go first because the view holds a pointer to the facts,
        // then the facts because they refer to the stores, then the watcher because a test may
        // have given it a pointer to the history, and the history last. After this line view and
        // environment no longer point to anything.
        host.reset();
        facts.reset();
        watcher.reset();
        history.reset();
        Notifier::setShared(nullptr);
        clearFiles();
        AccessCoreTest::TearDown();
    }
    // Removes what the log and the history keep on disk: protocols, journals, the log's single
    // file and the history file. The results are ignored, since a test that stored nothing has
    // nothing to remove.
    static void clearFiles()
    {
        QDir(OrganizeCleanupLog::folder()).removeRecursively();
        QDir(OrganizeCleanupLog::journalFolder()).removeRecursively();
        QFile::remove(OrganizeCleanupLog::singleFile());
        QFile::remove(OrganizeHistoryStore::file());
    }
    OrganizeStandView::Sources sources() { return {facts.get()}; }
    /// The view in a page of its own (with a page bar collector), shown.
    OrganizeStandView& make(const kelvast::OrganizeStand& stand, bool watches, OrganizeCleanupLog::Access access = {})
    {
        host = std::make_unique<QWidget>();
        Palette::fillWithPaper(host.get());
        // Made before the view, so the collector is already in place on the host when the view
        // hands its items up.
        environment = new PageBarEnvironment(host.get());
        auto* column = new QVBoxLayout(host.get());
        column->setContentsMargins(24, 20, 24, 24);
        view = new OrganizeStandView(sources(), stand, watches, std::move(access), std::nullopt, host.get());
        column->addWidget(view);
        // Takes up the spare height, so the view stays at the top of the page in the pictures.
        column->addStretch();
        host->resize(760, 700);
        host->show();
        // Lets the events posted by showing the page run, so a test reads the view after its first
        // load and layout.
        QCoreApplication::processEvents();
        return *view;
    }
    /// A cleanup that moved "Alp/<name>" to "Alpen/<name>" on the place, as
    /// the disk and the protocols show it after the run.
    Outcome storedMove(const QString& name, const QDateTime& date)
    {
        // The file is written just at its new place, not at the old one. With "a.jpg" the disk
        // holds Alpen/a.jpg and no Alp/a.jpg, which is the state an undo has to turn round.
        const QString now = place + QStringLiteral("/Alpen/") + name;
        EXPECT_TRUE(kelvast::testing::writeFile(now, "bild"));
        Done done;
        done.action.kind = Action::Kind::move;
        done.action.place = place;
        // Path and target are relative to the place, while original and now below are full paths.
        // All four must describe the same move, as the undo works from this record.
        done.action.path = QStringLiteral("Alp/") + name;
        done.action.target = QStringLiteral("Alpen/") + name;
        done.original = place + QStringLiteral("/Alp/") + name;
        done.now = now;
        Outcome outcome;
        outcome.date = date;
        outcome.done = {done};
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and cannot be
        // used in a function that returns an Outcome.
        EXPECT_TRUE(log.save(outcome));
        return outcome;
    }
    // Sorted by name, so a test can compare the whole list.
    QStringList protocols() const { return QDir(OrganizeCleanupLog::folder()).entryList(QDir::Files, QDir::Name); }

    StandNoticeRecorder notices;
    std::unique_ptr<OrganizeHistoryStore> history;
    std::unique_ptr<OrganizeWatcher> watcher;
    SetVolumesMonitor monitor;
    std::unique_ptr<StandFacts> facts;
    OrganizeCleanupLog log;
    QString place;
    std::unique_ptr<QWidget> host;
    // Set by make() along with view and null until then. Both hang on host, so they may be used
    // only while host lives.
    PageBarEnvironment* environment = nullptr;
    OrganizeStandView* view = nullptr;
};

// Checks the static rows() alone, without a widget or a store: stand, watch flag and mounted paths
// go in, finished rows come out. The rows are compared as a whole, so title, value, ok flag and
// detail all have to match.
TEST_F(OrganizeStandViewTest, TheStateLinesFollowTheStand)
{
    // Handed to rows() so the clock times do not depend on the time zone of the machine.
    const QTimeZone utc = QTimeZone::utc();
    const QString root = QStringLiteral("/media/jana/Reise SSD");
    const QString watchHint = QStringLiteral("Ordnen prüft, sobald sie angesteckt ist");
    // The name in the quotes is the last part of the root's path: "/media/jana/Reise SSD" becomes
    // „Reise SSD“.
    const Row plugged{QStringLiteral("Platte"), QStringLiteral("„Reise SSD“ angesteckt"), true, std::nullopt};
    const Row unplugged{QStringLiteral("Platte"), QStringLiteral("„Reise SSD“ nicht angesteckt"), false, std::nullopt};
    // The same line with the hint added. The hint belongs to a drive that is away while the stand
    // is watched; without the watch the plain line is expected.
    Row waiting = unplugged;
    waiting.detail = watchHint;
    const QString runDay = QStringLiteral("4. Mai, 08:00 Uhr");
    const QString checkDay = QStringLiteral("6. Mai, 08:00 Uhr");
    struct Case {
        const char* what;
        kelvast::OrganizeStand stand;
        bool watches;
        QStringList mounted;
        QList<Row> rows;
    };
    // The cases also fix the order run, check, drive. A run is ok when nothing was skipped and a
    // check when nothing is open: standRun(3, 2) gives "3 Schritte erledigt, 2 ausgelassen" and
    // not ok, standRun(1, 0) gives the singular "1 Schritt erledigt" and ok. "noch nicht" appears
    // when neither run, check nor drive is known. In the case with Archiv mounted, another drive
    // must not pass for the missing one.
    const QList<Case> cases{
        {"nothing known",
         standOf(std::nullopt, std::nullopt, std::nullopt),
         true,
         {},
         {{QStringLiteral("Zuletzt geprüft"), QStringLiteral("noch nicht"), false, std::nullopt}}},
        {"only a drive, plugged in", standOf(root, std::nullopt, std::nullopt), true, {root}, {plugged}},
        {"only a drive, away, watched", standOf(root, std::nullopt, std::nullopt), true, {}, {waiting}},
        {"only a drive, away, not watched",
         standOf(root, std::nullopt, std::nullopt),
         false,
         {QStringLiteral("/media/jana/Archiv")},
         {unplugged}},
        {"a check with nothing open",
         standOf(std::nullopt, std::nullopt, standCheck(0)),
         false,
         {},
         {{QStringLiteral("Zuletzt geprüft"), checkDay, true, QStringLiteral("alles an seinem Platz")}}},
        {"a check with one open step",
         standOf(std::nullopt, std::nullopt, standCheck(1)),
         false,
         {},
         {{QStringLiteral("Zuletzt geprüft"), checkDay, false,
           QStringLiteral("1 Schritt offen, ") + kelvast::GermanFormat::bytes(2'000'000'000)}}},
        {"a run with two skipped",
         standOf(root, standRun(3, 2), std::nullopt),
         false,
         {root},
         {{QStringLiteral("Zuletzt aufgeräumt"), runDay, false, QStringLiteral("3 Schritte erledigt, 2 ausgelassen")},
          plugged}},
        {"a run without skips and a later check",
         standOf(root, standRun(1, 0), standCheck(0)),
         true,
         {},
         {{QStringLiteral("Zuletzt aufgeräumt"), runDay, true, QStringLiteral("1 Schritt erledigt")},
          {QStringLiteral("Zuletzt geprüft"), checkDay, true, QStringLiteral("alles an seinem Platz")},
          waiting}},
    };
    for (const Case& c : cases) {
        // Names the case in a failure message; as the check below is not fatal, the remaining
        // cases still run.
        SCOPED_TRACE(c.what);
        EXPECT_EQ(OrganizeStandView::rows(c.stand, c.watches, c.mounted, utc), c.rows);
    }
}

TEST_F(OrganizeStandViewTest, TheDriveLineFollowsTheVolumesNotALeftBehindFolder)
{
    // An unplugged drive leaves its empty mount-point folder behind.
    const QString root = folder(QStringLiteral("media/jana/T7"));
    const QString other = folder(QStringLiteral("media/jana/Archiv"));
    // The point of the test rests on this: the folder is there, yet the monitor does not list it.
    // Were it missing, a view that merely looked for the folder would pass too.
    ASSERT_TRUE(QFileInfo(root).isDir());
    monitor.setVolumes({standVolume(other, QStringLiteral("Archiv"))});
    Entry check = standCheck(1);
    check.date = QDateTime::currentDateTimeUtc();
    OrganizeStandView& shown = make(standOf(root, std::nullopt, check), true);
    saveGrab(host.get(), QStringLiteral("organize-stand-unplugged"), QSize(760, 560));

    // Reads the rows afresh on each call, because a change may replace the row widgets. A row
    // becomes "title: value / detail", with "-" for a missing detail and " (last)" on the row that
    // closes the list.
    const auto lines = [&shown] {
        QStringList texts;
        for (const OrganizeStatusRow* row : shown.statusRows())
            texts << row->title() + QStringLiteral(": ") + row->value() + QStringLiteral(" / ")
                    + row->detail().value_or(QStringLiteral("-"))
                    + (row->isLast() ? QStringLiteral(" (last)") : QString());
        return texts;
    };
    const QString away =
        QStringLiteral("Platte: „T7“ nicht angesteckt / Ordnen prüft, sobald sie angesteckt ist (last)");
    // Fatal, since the lines below index the second row. The first is the check, the second the
    // drive.
    ASSERT_EQ(lines().size(), 2);
    EXPECT_EQ(lines()[1], away);
    EXPECT_FALSE(lines()[0].endsWith(QStringLiteral("(last)")));

    // Plugged in: the monitor lists the root itself.
    monitor.setVolumes({standVolume(other, QStringLiteral("Archiv")), standVolume(root, QStringLiteral("T7"))});
    // The test sends the signal itself after changing the list. It travels through the facts as a
    // change of the volumes, and the view has to be up to date when emit returns, for the next
    // line reads it without running the event loop.
    emit monitor.volumesChanged(monitor.volumes());
    EXPECT_EQ(lines()[1], QStringLiteral("Platte: „T7“ angesteckt / - (last)"));
    EXPECT_TRUE(shown.statusRows()[1]->ok());
    saveGrab(host.get(), QStringLiteral("organize-stand-plugged"), QSize(760, 560));

    // Unplugged again, and not watched: no hint.
    monitor.setVolumes({standVolume(other, QStringLiteral("Archiv"))});
    emit monitor.volumesChanged(monitor.volumes());
    EXPECT_EQ(lines()[1], away);
    // Changes just the hint; the drive is still away, so the value stays the same.
    shown.setWatches(false);
    EXPECT_EQ(lines()[1], QStringLiteral("Platte: „T7“ nicht angesteckt / - (last)"));
}

// Covers the three states of the pill: watching, hidden, and checking, where the last one wins
// even while the view's own watch flag is off.
TEST_F(OrganizeStandViewTest, ThePillSaysWhatTheWatcherDoes)
{
    OrganizeStandView& shown = make(standOf(std::nullopt, std::nullopt, std::nullopt), true);
    EXPECT_EQ(shown.statePillText(), std::optional<QString>(QStringLiteral("Überwachung")));
    EXPECT_TRUE(shown.statePill()->isVisible());
    EXPECT_EQ(shown.statePill()->text(), QStringLiteral("Überwachung"));
    EXPECT_EQ(shown.statePill()->style(), StatusPill::Style::running);
    shown.setWatches(false);
    EXPECT_EQ(shown.statePillText(), std::nullopt);
    EXPECT_FALSE(shown.statePill()->isVisible());

    // A check of the watcher's own, held until the test lets it finish;
    // the view does not watch, but the watcher checks.
    const QString drive = folder(QStringLiteral("T7"));
    defaults().setString(QStringLiteral("organizeDrives"), drive);
    defaults().setBool(QStringLiteral("organizeIncludesMac"), false);
    // Atomic because the survey reads it on another thread. It has to run there: checkIfDue() must
    // return while the survey is still waiting, or the test could not look at the pill in between.
    std::atomic<bool> release = false;
    // Gives the watcher the store the view's log reads, so the finished check shows up there as a
    // new row.
    watcher->history = history.get();
    // Stands in for the real mount test: the plain temporary folder counts as a mounted drive, and
    // no other path does.
    watcher->isMountRoot = [drive](const QString& path) { return path == drive; };
    // Replaces the real scan. It holds a reference to the local flag, so the test has to wait for
    // the check to end before it returns.
    watcher->survey = [&release](const QList<kelvast::OrganizeScanner::Source>&, const QStringList&,
                                 const std::optional<QString>&) {
        while (!release)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        kelvast::OrganizeScanner::Survey survey;
        survey.finished = standMorning;
        return survey;
    };
    watcher->checkIfDue();
    ASSERT_TRUE(watcher->isChecking());
    // setWatches(false) is still in force here, so the text can come only from the watcher's
    // check.
    EXPECT_EQ(shown.statePillText(), std::optional<QString>(QStringLiteral("Prüft gerade")));
    EXPECT_TRUE(shown.statePill()->isVisible());
    EXPECT_EQ(shown.statePill()->text(), QStringLiteral("Prüft gerade"));
    saveGrab(host.get(), QStringLiteral("organize-stand-checking"), QSize(760, 560));
    release = true;
    // The check ends some time after the flag is set, so its end is waited for. Then the pill goes
    // away again, because the view still does not watch.
    ASSERT_TRUE(kelvast::testing::waitFor([this] { return !watcher->isChecking(); }));
    EXPECT_FALSE(shown.statePill()->isVisible());
    // The check it recorded is in the log.
    ASSERT_EQ(shown.historyLog()->rows().size(), 1);
    // Compares the first 20 characters, exactly the length of the expected beginning with its
    // closing space. What follows describes the result and is left open.
    EXPECT_EQ(OrganizeHistoryLog::whatText(history->history().entries.last()).left(20),
              QStringLiteral("Von selbst geprüft: "));
}

TEST_F(OrganizeStandViewTest, WithoutAStoredCleanupThereIsNoUndo)
{
    OrganizeStandView& shown = make(standOf(place, std::nullopt, std::nullopt), true);
    // Gives a late load one more chance to put up a button, so the checks for "none" mean
    // something.
    QCoreApplication::processEvents();
    EXPECT_EQ(shown.lastCleanup(), std::nullopt);
    EXPECT_EQ(shown.undoButton(), nullptr);
    EXPECT_TRUE(barItems(*environment).isEmpty());
    // Called directly, as there is no button to click. With nothing stored it must do nothing: no
    // undo starts and no sentence appears.
    shown.undo();
    EXPECT_FALSE(shown.isUndoing());
    EXPECT_EQ(shown.undoMessage(), std::nullopt);
}

// Follows one undo from the click to the disk. Two cleanups are stored so the test can tell that
// just the newest is taken back and that the older one does not move up into its place at once.
TEST_F(OrganizeStandViewTest, AnUndoTakesTheCleanupBackShowsTheSentenceAndDropsTheButton)
{
    const Outcome older = storedMove(QStringLiteral("alt.jpg"), QDateTime(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC));
    const Outcome newest = storedMove(QStringLiteral("a.jpg"), QDateTime(QDate(2026, 3, 14), QTime(9, 0), Qt::UTC));
    QList<QStringList> asked;
    // Grants access by returning the places it was asked for, and notes each question so the test
    // can count them.
    OrganizeStandView& shown = make(standOf(place, std::nullopt, std::nullopt), true,
                                    [&asked](const QStringList& places) -> std::optional<QStringList> {
                                        asked << places;
                                        return places;
                                    });
    EXPECT_EQ(shown.lastCleanup(), newest);
    ASSERT_EQ(barItems(*environment), QStringList{QStringLiteral("rueckgaengig")});
    PageBarButton* button = shown.undoButton();
    ASSERT_NE(button, nullptr);
    // The bar shows the very button the view hands out, so a click on either is the same click.
    EXPECT_EQ(environment->combined().items.first().view, button);
    EXPECT_EQ(button->text(), QStringLiteral("Rückgängig"));
    EXPECT_FALSE(button->icon().isNull());
    EXPECT_EQ(button->toolTip(), OrganizeStandView::undoHelp());

    // Set up before the click, or a signal sent early would be missed.
    QSignalSpy undone(&shown, &OrganizeStandView::undone);
    button->click();
    // The click returns before the undo is finished. Until then the button is off, so a second
    // click cannot start another undo.
    EXPECT_TRUE(shown.isUndoing());
    EXPECT_FALSE(button->isEnabled());
    ASSERT_TRUE(kelvast::testing::waitFor([&shown] { return !shown.isUndoing(); }));
    // One question in all, with one place in it.
    EXPECT_EQ(asked, QList<QStringList>{QStringList{place}});
    EXPECT_EQ(shown.undoMessage(), std::optional<QString>(QStringLiteral("1 Schritt ist zurückgenommen.")));
    ASSERT_EQ(undone.size(), 1);
    EXPECT_TRUE(shown.undoMessageLabel()->isVisible());
    EXPECT_EQ(shown.undoMessageLabel()->text(), QStringLiteral("1 Schritt ist zurückgenommen."));
    EXPECT_EQ(labelColour(shown.undoMessageLabel()), Palette::ok());
    // The older cleanup is still stored, but the view does not offer it by itself: after an undo
    // the sentence takes the place of the button.
    EXPECT_EQ(shown.lastCleanup(), std::nullopt);
    EXPECT_EQ(shown.undoButton(), nullptr);
    EXPECT_TRUE(barItems(*environment).isEmpty());
    // The file is back, the protocol of the newest cleanup is gone.
    EXPECT_TRUE(QFileInfo::exists(place + QStringLiteral("/Alp/a.jpg")));
    EXPECT_FALSE(QFileInfo::exists(place + QStringLiteral("/Alpen/a.jpg")));
    EXPECT_EQ(protocols(), QStringList{OrganizeCleanupLog::fileName(older.date)});
    saveGrab(host.get(), QStringLiteral("organize-stand-undone"), QSize(760, 560));

    // Shown again, the older cleanup is loaded, but the sentence stays and
    // keeps the button away while this view lives.
    host->hide();
    // Showing the view again makes it load once more, which is how the older cleanup gets into
    // lastCleanup().
    host->show();
    QCoreApplication::processEvents();
    EXPECT_EQ(shown.lastCleanup(), older);
    EXPECT_EQ(shown.undoButton(), nullptr);
    EXPECT_TRUE(barItems(*environment).isEmpty());
    EXPECT_TRUE(shown.undoMessageLabel()->isVisible());
}

// A run the start found unfinished: once its journal is taken up, the
// shown stand offers its undo.
TEST_F(OrganizeStandViewTest, ARecoveredRunIsOfferedForUndo)
{
    // The view is shown while nothing is stored yet. The button must therefore come from the log's
    // change signal later on, and not from the first load.
    OrganizeStandView& shown = make(standOf(place, std::nullopt, std::nullopt), true);
    ASSERT_EQ(shown.undoButton(), nullptr);
    const QDateTime started = QDateTime(QDate(2026, 3, 14), QTime(9, 0, 0, 250), Qt::UTC);
    const QString now = place + QStringLiteral("/Alpen/a.jpg");
    ASSERT_TRUE(kelvast::testing::writeFile(now, "bild"));
    Done done;
    done.action.kind = Action::Kind::move;
    done.action.place = place;
    done.action.path = QStringLiteral("Alp/a.jpg");
    done.action.target = QStringLiteral("Alpen/a.jpg");
    done.original = place + QStringLiteral("/Alp/a.jpg");
    done.now = now;
    // The folder has to exist before the journal opens its file in it.
    OrganizeCleanupLog::makeJournalFolder();
    {
        // The inner block ends the journal before recoverJournals() runs, so the file is written
        // out and closed when it is read, as it would be after a program that has stopped.
        kelvast::OrganizeCleanup::DoneJournal journal(OrganizeCleanupLog::journalFile(started));
        journal.append(done);
    }
    log.recoverJournals();
    // The recovery may finish later than the call, so the test waits for the button, the last
    // thing to appear.
    ASSERT_TRUE(kelvast::testing::waitFor([&shown] { return shown.undoButton() != nullptr; }));
    ASSERT_TRUE(shown.lastCleanup());
    // Compares the whole step, so each field must come through the journal and the stored protocol
    // unchanged.
    EXPECT_EQ(shown.lastCleanup()->done, QList<Done>{done});
    EXPECT_EQ(barItems(*environment), QStringList{QStringLiteral("rueckgaengig")});
}

// The counterpart to the granted undo: a refusal must leave the file, the protocol and the offer
// as they were.
TEST_F(OrganizeStandViewTest, ARefusedAccessKeepsEverythingAndTheButton)
{
    const Outcome stored = storedMove(QStringLiteral("a.jpg"), QDateTime(QDate(2026, 3, 14), QTime(9, 0), Qt::UTC));
    int asked = 0;
    OrganizeStandView& shown = make(standOf(place, std::nullopt, std::nullopt), true,
                                    [&asked](const QStringList&) -> std::optional<QStringList> {
                                        ++asked;
                                        // nullopt is the refusal, as opposed to a list of granted
                                        // places.
                                        return std::nullopt;
                                    });
    ASSERT_NE(shown.undoButton(), nullptr);
    shown.undoButton()->click();
    ASSERT_TRUE(kelvast::testing::waitFor([&shown] { return !shown.isUndoing(); }));
    // Runs what is still queued, so a sentence or a lost button that came late would be noticed
    // below.
    QCoreApplication::processEvents();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(shown.undoMessage(), std::nullopt);
    EXPECT_FALSE(shown.undoMessageLabel()->isVisible());
    EXPECT_EQ(shown.lastCleanup(), stored);
    ASSERT_NE(shown.undoButton(), nullptr);
    // The button was switched off by the click and has to be usable again, so the user can try
    // once more.
    EXPECT_TRUE(shown.undoButton()->isEnabled());
    EXPECT_EQ(barItems(*environment), QStringList{QStringLiteral("rueckgaengig")});
    EXPECT_TRUE(QFileInfo::exists(place + QStringLiteral("/Alpen/a.jpg")));
    EXPECT_EQ(protocols().size(), 1);
}

// The fixture for the whole page. It makes no stores of its own, because the app model in the test
// brings its own history and monitor; just the files on disk are cleared before and after.
class OrganizeStandPageTest : public AccessCoreTest {
protected:
    void SetUp() override
    {
        AccessCoreTest::SetUp();
        QDir(OrganizeCleanupLog::folder()).removeRecursively();
        QFile::remove(OrganizeHistoryStore::file());
    }
    void TearDown() override
    {
        // Stored files may still be being written. Without this wait a late write could bring a
        // file back after its removal and into the next test.
        SupportFile::waitForWrites();
        QDir(OrganizeCleanupLog::folder()).removeRecursively();
        QFile::remove(OrganizeHistoryStore::file());
        AccessCoreTest::TearDown();
    }
};

TEST_F(OrganizeStandPageTest, TheOrganizePageShowsTheStandOnceADriveIsSetUp)
{
    registerTestFonts();
    SidebarServices services(tempPath(QStringLiteral("support/arrangement.json")));
    AppModel model(&services);
    QWidget host;
    Palette::fillWithPaper(&host);
    // Declared after host, so it is destroyed first and host does not delete it as a child. The
    // model above outlives both, as the page holds a pointer into it.
    PageBarEnvironment environment(&host);
    auto* column = new QVBoxLayout(&host);
    column->setContentsMargins(0, 0, 0, 0);
    auto* page = new OrganizePage(&model.organizePage(), &host);
    column->addWidget(page);
    host.resize(900, 1000);
    host.show();
    QCoreApplication::processEvents();
    // Nothing set up, no run: no stand, and the places to choose.
    EXPECT_EQ(page->standView(), nullptr);
    EXPECT_NE(page->placesCard(), nullptr);

    const QString root = folder(QStringLiteral("media/jana/T7"));
    kelvast::OrganizeHistory history;
    Entry run = standRun(4, 0);
    // The dates are relative to today here, so the expected texts further down are made with
    // organizeDateText() and not written out.
    run.date = QDateTime::currentDateTimeUtc().addDays(-3);
    Entry check = standCheck(0);
    check.date = QDateTime::currentDateTimeUtc().addDays(-1);
    // Oldest first: the run of three days ago, then the check of yesterday.
    history.entries = {run, check};
    model.organizeHistory().setHistory(history);
    // Names the drive the page is set up for. The page swaps the places for the stand some time
    // after this, hence the wait for a stand that exists and is visible.
    defaults().setString(QStringLiteral("organizeSetUp"), root);
    ASSERT_TRUE(waitFor([&] { return page->standView() && page->standView()->isVisible(); }));
    OrganizeStandView* stand = page->standView();
    // The header with the template comes first, the stand in place of the places.
    ASSERT_NE(page->header(), nullptr);
    EXPECT_EQ(page->placesCard(), nullptr);
    QStringList titles;
    for (const OrganizeStatusRow* row : stand->statusRows())
        titles << row->title() + QStringLiteral(": ") + row->value();
    EXPECT_EQ(titles,
              (QStringList{QStringLiteral("Zuletzt aufgeräumt: ") + organizeDateText(run.date),
                           QStringLiteral("Zuletzt geprüft: ") + organizeDateText(check.date),
                           QStringLiteral("Platte: „T7“ nicht angesteckt")}));
    EXPECT_EQ(stand->historyLog()->rows().size(), 2);
    // The watch setting has not been touched by this test, so the pill shows that watching is on
    // by default.
    EXPECT_EQ(stand->statePillText(), std::optional<QString>(QStringLiteral("Überwachung")));
    // The log's rows fade in when shown; the picture waits for them.
    saveGrab(&host, QStringLiteral("organize-page-stand"), QSize(900, 1000));

    // The drive comes: the monitor lists it.
    auto& monitor = static_cast<SetVolumesMonitor&>(model.monitor());
    monitor.setVolumes({standVolume(root, QStringLiteral("T7"))});
    emit monitor.volumesChanged(monitor.volumes());
    EXPECT_EQ(stand->statusRows().last()->value(), QStringLiteral("„T7“ angesteckt"));

    // Switching the watch off in the settings takes the pill away.
    defaults().setBool(QStringLiteral("organizeWatch"), false);
    // Read right after the setting is written, so the change has to reach the stand without an
    // event loop in between.
    EXPECT_EQ(stand->statePillText(), std::nullopt);
    // The stand hands nothing up to the bar; the page's own items stay
    // ("pruefen" empty without a survey).
    EXPECT_EQ(barItems(environment), (QStringList{QStringLiteral("pruefen"), QStringLiteral("selbst")}));
}

} // namespace quorvel::testing
