/*
 * Runs an OrganizePage inside a host window with a scripted scanner in place of a real disk scan,
 * and checks its texts, stored settings, rows, buttons and results. The fixture builds services,
 * model and host, and open() adds the page. A typical test sets defaults and volumes, opens the
 * page, starts a check, waits until the script has been called, and then calls release() so that
 * the survey can come back. The scanner blocks on another thread, so the tests poll for its
 * effects instead of reading them straight after a click. Pages share the model, the defaults and
 * the script, so stored choices and call counts carry over when one test opens several pages.
 */
#include "Quorvel/OrganizePage/OrganizePage.h"

#include "Quorvel/AppModel/AppModel.h"
#include "Quorvel/Components/Headers.h"
#include "Quorvel/Components/PageBar.h"
#include "Quorvel/Components/PageBarEnvironment.h"
#include "Quorvel/Design/Buttons.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/FolderAccess/FolderAccess.h"
#include "Quorvel/OrganizePage/OrganizeFlow.h"
#include "Quorvel/OrganizePage/OrganizeStandView.h"
#include "Quorvel/OrganizeStores/OrganizeCleanupLog.h"
#include "Quorvel/OrganizeStores/OrganizeHistoryStore.h"
#include "Quorvel/OrganizeViews/OrganizePlaceRow.h"
#include "Quorvel/SettingsChrome/SettingsRows.h"
#include "Quorvel/Surfaces/Panels.h"
#include "Quorvel/tests/AccessTestSupport.h"
#include "Quorvel/tests/SidebarTestSupport.h"
#include "Quorvel/tests/WidgetTestSupport.h"
#include "core/GermanFormat.h"
#include "library/OrganizeLayout.h"
#include "library/OrganizeStrategy.h"
#include "platform/Clipboard.h"
#include "platform/DefaultsKeys.h"
#include "testsupport/WaitAsserts.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QShortcut>
#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace quorvel::testing {

namespace detail_OrganizePageTest {

using Survey = kelvast::OrganizeScanner::Survey;
using Source = kelvast::OrganizeScanner::Source;
using Progress = kelvast::OrganizeScanner::Progress;
using Kind = kelvast::OrganizePlace::Kind;

/// A scanner that reports one step, then waits until the test lets it end
/// (or the check is stopped), and answers one place per source.
class PageScannerScript {
public:
    // The returned function holds a bare pointer to this script, so the script must outlive each
    // check started with it. One script may serve several pages in turn; its counters then simply
    // go on.
    OrganizePage::Scanner scanner()
    {
        return [this](const QList<Source>& sources, const QStringList& guarded, const std::optional<QString>&,
                      const kelvast::OrganizeScanner::ProgressCallback& progress, std::stop_token stop) {
            // Calls are numbered from 1, taken from the list size after the append. The number
            // decides which release() ends this call and which time its survey carries.
            int call = 0;
            {
                const std::lock_guard<std::mutex> hold(m_lock);
                m_asked.append(sources);
                m_guarded = guarded;
                call = int(m_asked.size());
            }
            // Sent without the lock, so the callback may take its time without blocking a test
            // that reads calls() or asked(). The call is already counted by now, so calls() == 1
            // does not mean the progress text has reached the page.
            progress(Progress{1234, QStringLiteral("Reise SSD · 2026/Alpen")});
            std::unique_lock<std::mutex> hold(m_lock);
            // Call n waits until release() has been called n times. Because releases are counted,
            // one that comes before the check gets here is not lost. A cancelled check keeps its
            // number: after call 2 was stopped without a release, call 3 needs two more. A stop
            // request does not notify m_wake, so the 5 ms timeout is what lets the loop notice it.
            while (m_released < call && !stop.stop_requested())
                m_wake.wait_for(hold, std::chrono::milliseconds(5));
            // A stopped check still goes on to return a full survey. That is deliberate pressure
            // on the page, which has to drop such a result itself.
            if (stop.stop_requested())
                m_stopped.fetch_add(1);
            // An empty source list gives a survey without places, which is still a finished result
            // and not a failure.
            Survey survey;
            for (const Source& source : sources)
                survey.places.append(kelvast::OrganizePlace(source.id(), source.name, source.kind));
            // Each check its own time, so the history records each one.
            survey.finished = QDateTime(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC).addSecs(call);
            return survey;
        };
    }
    /// Lets the next waiting check end.
    void release()
    {
        const std::lock_guard<std::mutex> hold(m_lock);
        // Raised under the same mutex that the waiting check holds while it tests the count, so
        // the change cannot slip between that test and the wait.
        ++m_released;
        m_wake.notify_all();
    }
    int calls() const
    {
        const std::lock_guard<std::mutex> hold(m_lock);
        return int(m_asked.size());
    }
    // The index counts from 0 while the calls count from 1, so asked(0) belongs to the first
    // check. value() gives an empty list for a call that has not happened, so wait for calls()
    // first, or "not asked yet" looks like "asked for nothing".
    QList<Source> asked(int index) const
    {
        const std::lock_guard<std::mutex> hold(m_lock);
        return m_asked.value(index);
    }
    QStringList guarded() const
    {
        const std::lock_guard<std::mutex> hold(m_lock);
        return m_guarded;
    }
    int stopped() const { return m_stopped.load(); }

private:
    // Mutable because the const readers have to lock it too.
    mutable std::mutex m_lock;
    std::condition_variable m_wake;
    // Holds one entry per call, empty ones included; its size is the call count.
    QList<QList<Source>> m_asked;
    // The guarded paths of the latest call; earlier ones are overwritten.
    QStringList m_guarded;
    int m_released = 0;
    // Atomic because stopped() reads it without taking the mutex.
    std::atomic<int> m_stopped{0};
};

// Sizes left out stay nullopt, meaning unknown, which is different from 0 bytes.
MountedVolume pageVolume(const QString& url, const QString& name, std::optional<qint64> total = std::nullopt,
                         std::optional<qint64> available = std::nullopt)
{
    MountedVolume volume;
    volume.url = url;
    volume.name = name;
    volume.totalBytes = total;
    volume.availableBytes = available;
    return volume;
}

// Keeps the order of the combined bar, so tests can compare positions as well as presence.
QStringList pageBarIds(const PageBarEnvironment& environment)
{
    QStringList ids;
    for (const PageBarKey::Item& item : environment.combined().items)
        ids << item.id;
    return ids;
}

} // namespace detail_OrganizePageTest

using namespace detail_OrganizePageTest;

class OrganizePageTest : public AccessCoreTest {
protected:
    void SetUp() override
    {
        AccessCoreTest::SetUp();
        // Records left by an earlier run would give the history a last check, and the tests that
        // expect none would fail. They go before the model is built, so it starts without them.
        QDir(OrganizeCleanupLog::folder()).removeRecursively();
        QFile::remove(OrganizeHistoryStore::file());
        registerTestFonts();
        // The model is given a plain pointer to the services, so they are built first and released
        // after it.
        services = std::make_unique<SidebarServices>(tempPath(QStringLiteral("support/arrangement.json")));
        model = std::make_unique<AppModel>(services.get());
        Palette::fillWithPaper(&host);
        environment = std::make_unique<PageBarEnvironment>(&host);
        // Passing the host as parent installs this as its layout; open() later reaches it through
        // host.layout().
        auto* column = new QVBoxLayout(&host);
        column->setContentsMargins(0, 0, 0, 0);
        host.resize(1000, 1100);
    }
    void TearDown() override
    {
        // The order is the reverse of the build: the page works on an object owned by the model,
        // so it must go first. Deleting is harmless when no page was opened or a test has deleted
        // it already, since the pointer is null then.
        delete page;
        environment.reset();
        model.reset();
        services.reset();
        // A write still under way could bring a file back after its removal, so pending writes are
        // awaited before the files are deleted.
        SupportFile::waitForWrites();
        QDir(OrganizeCleanupLog::folder()).removeRecursively();
        QFile::remove(OrganizeHistoryStore::file());
        AccessCoreTest::TearDown();
    }

    // The cast is unchecked; it holds as long as the services supply a SetVolumesMonitor to the
    // model.
    SetVolumesMonitor& monitor() { return static_cast<SetVolumesMonitor&>(model->monitor()); }
    void setVolumes(const QList<MountedVolume>& volumes)
    {
        // The list is stored before the signal goes out, so a listener that reads it back sees the
        // new volumes.
        monitor().setVolumes(volumes);
        emit monitor().volumesChanged(monitor().volumes());
    }

    /// Builds the page over the model with the scripted scanner and shows it.
    OrganizePage& open()
    {
        page = new OrganizePage(&model->organizePage(), &host);
        // Set before the page is shown, so no check can start with another scanner. Each new page
        // needs it again.
        page->scanner = script.scanner();
        host.layout()->addWidget(page);
        host.show();
        return *page;
    }

    void save(const QString& name)
    {
        // Sections fade in when they come; the picture waits for them.
        saveGrab(&host, QStringLiteral("organize-page-") + name, QSize(1000, 1100));
    }

    std::unique_ptr<SidebarServices> services;
    std::unique_ptr<AppModel> model;
    QWidget host;
    std::unique_ptr<PageBarEnvironment> environment;
    // Turns null by itself when the page is deleted, whether by a test or by TearDown.
    QPointer<OrganizePage> page;
    PageScannerScript script;
};

TEST_F(OrganizePageTest, KeysAreRegisteredAndDefaultsReadAsThePageExpects)
{
    for (const char* key : {"organizeTemplate", "organizeTemplateChosen", "organizeIncludesMac", "organizeDrives",
                            "organizeWatch", "organizeSetUp"})
        EXPECT_TRUE(kelvast::platform::DefaultsKeys::isKnown(QString::fromLatin1(key))) << key;
    // Nothing has been stored at this point, so these are the values read for missing keys.
    EXPECT_EQ(OrganizeSettings::templateID(), kelvast::OrganizeTemplate::ID::ssd);
    EXPECT_FALSE(OrganizeSettings::templateChosen());
    EXPECT_TRUE(OrganizeSettings::includesMac());
    EXPECT_TRUE(OrganizeSettings::watches());
    EXPECT_TRUE(OrganizeSettings::drives().isEmpty());
    // Written sorted, one per line, without empty lines.
    OrganizeSettings::setDrives({QStringLiteral("/media/jana/Zeta"), QStringLiteral("/media/jana/Alpha"), QString()});
    // Three paths went in, one of them empty: the empty one is dropped and Alpha comes before
    // Zeta, although it was passed second.
    EXPECT_EQ(defaults().string(QStringLiteral("organizeDrives")),
              std::optional<QString>(QStringLiteral("/media/jana/Alpha\n/media/jana/Zeta")));
    // Reading is as tolerant as writing is strict: the leading, doubled and trailing line breaks
    // yield two drives and no empty path.
    defaults().setString(QStringLiteral("organizeDrives"), QStringLiteral("\n/media/a\n\n/media/b\n"));
    EXPECT_EQ(OrganizeSettings::drives(), (QSet<QString>{QStringLiteral("/media/a"), QStringLiteral("/media/b")}));
    // An id that matches no template reads as the default instead of failing.
    defaults().setString(QStringLiteral("organizeTemplate"), QStringLiteral("unbekannt"));
    EXPECT_EQ(OrganizeSettings::templateID(), kelvast::OrganizeTemplate::ID::ssd);
    OrganizeSettings::setTemplateID(kelvast::OrganizeTemplate::ID::lightroom);
    EXPECT_EQ(defaults().string(QStringLiteral("organizeTemplate")),
              std::optional<QString>(QStringLiteral("lightroom")));
}

TEST_F(OrganizePageTest, TextsOfProgressHeadlineAndDrives)
{
    // With no place yet, the text ends in the blank that would separate it from the name.
    EXPECT_EQ(OrganizePage::progressText({0, QString()}), QStringLiteral("Liest 0 Dateien … "));
    // The count is grouped the German way, with a point: 1234 becomes 1.234.
    EXPECT_EQ(OrganizePage::progressText({1234, QStringLiteral("T7 · 2026")}),
              QStringLiteral("Liest 1.234 Dateien … T7 · 2026"));
    // The scanner's two marker texts arrive in the place field. They replace the whole line, so
    // the count of 5 does not show up.
    EXPECT_EQ(OrganizePage::progressText({5, kelvast::OrganizeScanner::checkingDuplicates()}),
              QStringLiteral("Prüft Doppeltes …"));
    EXPECT_EQ(OrganizePage::progressText({5, kelvast::OrganizeScanner::checkingResidues()}),
              QStringLiteral("Sucht Reste früherer Durchläufe …"));
    EXPECT_EQ(OrganizePage::headline(std::nullopt),
              QStringLiteral("Findet Datenmüll und Doppeltes und schlägt eine Ordnung vor."));
    kelvast::OrganizeStand stand;
    stand.templateId = kelvast::OrganizeTemplate::ID::davinci;
    const QString title = kelvast::OrganizeTemplate::of(stand.templateId).title;
    EXPECT_EQ(OrganizePage::headline(stand), QStringLiteral("Vorlage „") + title + QStringLiteral("“."));
    // Only the last part of the root's path is named in the headline.
    stand.root = QStringLiteral("/media/jana/Reise SSD");
    EXPECT_EQ(OrganizePage::headline(stand),
              QStringLiteral("Vorlage „") + title + QStringLiteral("“ auf „Reise SSD“."));
    EXPECT_EQ(OrganizePage::driveDetail(pageVolume(QStringLiteral("/m"), QStringLiteral("m"))),
              QStringLiteral("Laufwerk"));
    // A total without the available bytes is not enough to work out the used space, so the plain
    // word stays.
    EXPECT_EQ(OrganizePage::driveDetail(pageVolume(QStringLiteral("/m"), QStringLiteral("m"), 1000)),
              QStringLiteral("Laufwerk"));
    // Used space is total minus available: 2,000,000,000 - 500,000,000 = 1,500,000,000 bytes.
    EXPECT_EQ(
        OrganizePage::driveDetail(pageVolume(QStringLiteral("/m"), QStringLiteral("m"), 2'000'000'000, 500'000'000)),
        kelvast::GermanFormat::bytes(1'500'000'000) + QStringLiteral(" von ")
            + kelvast::GermanFormat::bytes(2'000'000'000) + QStringLiteral(" belegt"));
    const QString help = OrganizePage::withShortcut(QStringLiteral("Liest die gewählten Orte, nur lesen (%1)"));
    EXPECT_FALSE(help.contains(QStringLiteral("%1")));
    // The key's native text differs between platforms, so the expected ending is built by Qt
    // rather than written out.
    EXPECT_TRUE(help.endsWith(QKeySequence(Qt::CTRL | Qt::Key_Return).toString(QKeySequence::NativeText)
                              + QStringLiteral(")")));
}

TEST_F(OrganizePageTest, PlacesListDrivesWithoutCardsAndExtraFoldersOnce)
{
    MountedVolume card = pageVolume(QStringLiteral("/media/jana/EOS_DIGITAL"), QStringLiteral("EOS_DIGITAL"), 64, 32);
    card.card = kelvast::CameraCard{};
    const QString t7 = folder(QStringLiteral("media/jana/T7"));
    setVolumes({pageVolume(t7, QStringLiteral("T7"), 2'000'000'000'000, 500'000'000'000), card,
                pageVolume(QStringLiteral("/media/jana/Stick"), QStringLiteral("Stick"))});
    OrganizePage& shown = open();
    ASSERT_NE(shown.placesCard(), nullptr);
    QStringList rows;
    // Title and detail are joined into one string, so a single comparison covers the order, the
    // names and the details.
    for (const OrganizePlaceRow* row : shown.placeRows())
        rows << row->title() + QStringLiteral(" | ") + row->detailLabel()->text();
    EXPECT_EQ(rows,
              (QStringList{QStringLiteral("Dieser Rechner | Bilder, Filme, Schreibtisch, Downloads, Dokumente"),
                           QStringLiteral("T7 | ") + OrganizePage::driveDetail(monitor().volumes().first()),
                           QStringLiteral("Stick | Laufwerk")}))
        << "a camera card is never a drive row";
    // With nothing stored, this computer is included and no drive is chosen.
    EXPECT_TRUE(shown.placeRows().first()->isOn());
    EXPECT_FALSE(shown.placeRows().value(1)->isOn());

    // Toggling a drive stores it; toggling the Mac stores that.
    QTest::mouseClick(shown.placeRows().value(1), Qt::LeftButton);
    // The setting holds the standardized path, not the volume's path as it was reported, so both
    // sides of a comparison need standardizedPath().
    EXPECT_EQ(OrganizeSettings::drives(), QSet<QString>{VolumeMonitor::standardizedPath(t7)});
    EXPECT_TRUE(shown.placeRows().value(1)->isOn());
    QTest::mouseClick(shown.placeRows().first(), Qt::LeftButton);
    EXPECT_FALSE(OrganizeSettings::includesMac());
    EXPECT_FALSE(shown.placeRows().first()->isOn());

    // Folders: added once, in the panel's order; the row's switch takes one out.
    const QString projects = folder(QStringLiteral("Projekte"));
    const QString archive = folder(QStringLiteral("Archiv"));
    // One folder is answered twice to show that duplicates within a single answer are dropped too.
    // The function captures this list by reference, so assigning to it later changes the next
    // answer.
    QStringList answer{projects, archive, projects};
    QString askedWith;
    shown.chooseFolders = [&](const QString& message) {
        askedWith = message;
        return answer;
    };
    shown.addFolders();
    EXPECT_EQ(askedWith, QStringLiteral("Welche Ordner soll Quorvel dazu ansehen? Quorvel liest nur."));
    EXPECT_EQ(shown.extraFolders(), (QStringList{projects, archive}));
    answer = {archive};
    shown.addFolders();
    EXPECT_EQ(shown.extraFolders(), (QStringList{projects, archive})) << "an already listed folder changes nothing";
    // Three rows from before (this computer, T7, Stick) and two folders make five, so the folders
    // start at index 3.
    ASSERT_EQ(shown.placeRows().size(), 5);
    EXPECT_EQ(shown.placeRows().value(3)->title(), QStringLiteral("Projekte"));
    EXPECT_EQ(shown.placeRows().value(3)->detailLabel()->text(), QStringLiteral("Ordner"));
    EXPECT_EQ(shown.placeRows().value(3)->toolTip(), QStringLiteral("Klick nimmt den Ordner wieder heraus"));
    QTest::mouseClick(shown.placeRows().value(3), Qt::LeftButton);
    // Taking a folder out removes the very row that was clicked, so the test waits for the change
    // instead of expecting it when the click returns.
    ASSERT_TRUE(waitFor([&] { return shown.extraFolders() == QStringList{archive}; }));
    EXPECT_EQ(shown.placeRows().size(), 4);
    save(QStringLiteral("places"));
}

TEST_F(OrganizePageTest, NothingChosenDisablesBothButtonsAndTheShortcut)
{
    // With this computer off and no drive stored, nothing is left to check.
    defaults().setBool(QStringLiteral("organizeIncludesMac"), false);
    OrganizePage& shown = open();
    EXPECT_TRUE(shown.nothingChosen());
    ASSERT_NE(shown.scanButton(), nullptr);
    EXPECT_FALSE(shown.scanButton()->isEnabled());
    EXPECT_FALSE(shown.scanShortcut()->isEnabled());
    shown.setFocus();
    QTest::keyClick(&shown, Qt::Key_Return, Qt::ControlModifier);
    // Gives a wrongly started check the chance to show itself before its absence is asserted.
    QCoreApplication::processEvents();
    EXPECT_EQ(script.calls(), 0);
    EXPECT_FALSE(shown.isScanning());

    // With this computer chosen the check runs; the page bar then offers "Neu prüfen".
    defaults().setBool(QStringLiteral("organizeIncludesMac"), true);
    // The buttons follow the stored setting directly: the default was changed behind the page's
    // back, and no click on a row was needed.
    EXPECT_TRUE(shown.scanButton()->isEnabled());
    EXPECT_TRUE(shown.scanShortcut()->isEnabled());
    shown.scanButton()->click();
    ASSERT_TRUE(waitFor([&] { return script.calls() == 1; }));
    script.release();
    ASSERT_TRUE(waitFor([&] { return shown.survey() != nullptr; }));
    ASSERT_NE(shown.rescanButton(), nullptr);
    // Compares the last two entries, so whatever stands before them in the bar does not matter.
    EXPECT_EQ(pageBarIds(*environment).mid(pageBarIds(*environment).size() - 2),
              (QStringList{QStringLiteral("pruefen"), QStringLiteral("selbst")}));
    EXPECT_TRUE(shown.rescanButton()->isEnabled());
    defaults().setBool(QStringLiteral("organizeIncludesMac"), false);
    // Asked for again instead of keeping the pointer, so the test does not depend on the bar
    // reusing its button.
    ASSERT_NE(shown.rescanButton(), nullptr);
    EXPECT_FALSE(shown.rescanButton()->isEnabled());
    EXPECT_FALSE(shown.scanShortcut()->isEnabled());
}

TEST_F(OrganizePageTest, CtrlReturnChecksWhereverTheFocusIsInTheWindowWhileThePageShows)
{
    // The window's other parts: a list where the sidebar stands.
    auto* sidebar = new QListWidget(&host);
    sidebar->addItem(QStringLiteral("Ordnen"));
    host.layout()->addWidget(sidebar);
    enum class Focus { sidebar, pageHidden };
    const struct {
        const char* name;
        Focus focus;
        bool checks;
    } cases[]{{"from the sidebar", Focus::sidebar, true}, {"another page shows", Focus::pageHidden, false}};
    // The script is shared by both cases, so the expected count runs on: 1 after the first case
    // and still 1 after the second.
    int calls = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Two pages in one window would hold the same key sequence, which Qt treats as ambiguous,
        // so the old page goes first. In the first round there is none and this does nothing.
        delete page;
        OrganizePage& shown = open();
        // A page added to the window once it shows is shown by its owner.
        shown.show();
        host.activateWindow();
        // Shortcuts bound to a window fire when that window is active, so a key sent earlier could
        // be lost.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&host));
        ASSERT_FALSE(shown.nothingChosen());
        switch (c.focus) {
        case Focus::sidebar:
            sidebar->setFocus();
            break;
        case Focus::pageHidden:
            shown.hide();
            sidebar->setFocus();
            break;
        }
        KELVAST_WAIT_TRUE(QApplication::focusWidget() != nullptr);
        // The key goes to whatever has the focus, here the list, so the check can only start
        // through a shortcut that reaches beyond the page itself.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return, Qt::ControlModifier);
        if (c.checks) {
            ++calls;
            KELVAST_WAIT_EQ(script.calls(), calls);
            EXPECT_TRUE(shown.isScanning());
            script.release();
            KELVAST_WAIT_TRUE(!shown.isScanning());
        } else {
            EXPECT_FALSE(shown.isScanning());
            EXPECT_EQ(script.calls(), calls);
        }
    }
}

TEST_F(OrganizePageTest, ACheckShowsProgressThenTheFlowAndRecordsIt)
{
    const QString t7 = folder(QStringLiteral("media/jana/T7"));
    setVolumes({pageVolume(t7, QStringLiteral("T7"), 1000, 400)});
    OrganizeSettings::setDrives({VolumeMonitor::standardizedPath(t7)});
    // The library lies inside the chosen drive. Its path has to reach the scanner as guarded while
    // the drive itself is still a source.
    services->library->setFolder(t7 + QStringLiteral("/Bibliothek"));
    OrganizePage& shown = open();
    save(QStringLiteral("first-visit"));
    ASSERT_NE(shown.scanButton(), nullptr);
    EXPECT_EQ(shown.scanButton()->text(), QStringLiteral("Prüfen"));
    EXPECT_EQ(shown.header()->lineLabel()->accessibleName().contains(QStringLiteral("Prüfen liest nur.")), true);
    shown.scanButton()->click();
    // At once: the scanning state with "Liest 0 Dateien … ".
    ASSERT_TRUE(waitFor([&] { return shown.progressLabel() != nullptr; }));
    EXPECT_TRUE(shown.isScanning());
    EXPECT_EQ(shown.scanButton(), nullptr) << "no scan button while a check runs";
    EXPECT_FALSE(shown.placesCard()->isEnabled());
    // From here asked(0) and guarded() hold real values. The progress text comes later and over
    // another route, so it gets its own wait.
    ASSERT_TRUE(waitFor([&] { return script.calls() == 1; }));
    ASSERT_TRUE(waitFor([&] {
        return shown.progressLabel()->text() == QStringLiteral("Liest 1.234 Dateien … Reise SSD · 2026/Alpen");
    }));
    ASSERT_NE(shown.cancelButton(), nullptr);
    save(QStringLiteral("scanning"));

    const QList<Source> sources = script.asked(0);
    // This computer comes first, then the chosen drive with the sizes its volume reported.
    ASSERT_EQ(sources.size(), 2);
    EXPECT_EQ(sources[0].kind, Kind::mac);
    EXPECT_EQ(sources[0].url, FolderAccess::realHome());
    EXPECT_EQ(sources[0].name, QStringLiteral("Dieser Rechner"));
    EXPECT_EQ(sources[1].kind, Kind::drive);
    EXPECT_EQ(sources[1].url, t7);
    EXPECT_EQ(sources[1].capacity, std::optional<qint64>(1000));
    EXPECT_EQ(sources[1].available, std::optional<qint64>(400));
    EXPECT_EQ(script.guarded(), QStringList{t7 + QStringLiteral("/Bibliothek")});

    script.release();
    ASSERT_TRUE(waitFor([&] { return shown.flow() != nullptr && shown.flow()->isCurrent(); }));
    EXPECT_FALSE(shown.isScanning());
    // The progress is cleared with the end of the check, not left at its last step.
    EXPECT_EQ(shown.progress(), std::nullopt);
    EXPECT_EQ(shown.header(), nullptr) << "the header gives way to the flow";
    EXPECT_EQ(shown.tab(), OrganizeTab::spread);
    // The watcher records the check on a pool thread.
    ASSERT_TRUE(waitFor([&] { return !model->organizeWatcher().isRecording(); }));
    // Reading the history before the recording has ended could find no check at all, hence the
    // wait above.
    ASSERT_TRUE(model->organizeHistory().history().lastCheck().has_value());
    // A check started with the button is recorded as not automatic.
    EXPECT_FALSE(model->organizeHistory().history().lastCheck()->automatic);
    EXPECT_TRUE(model->organizeWatcher().lastCheck().has_value());
    save(QStringLiteral("survey"));
}

TEST_F(OrganizePageTest, TheTemplateFollowsTheRecommendationUnlessChosen)
{
    defaults().setBool(QStringLiteral("organizeIncludesMac"), false);
    const QString extra = folder(QStringLiteral("Projekte"));
    Survey expected;
    expected.places.append(kelvast::OrganizePlace(extra, QStringLiteral("Projekte"), Kind::folder));
    // The expected recommendation comes from the strategy itself, fed with the one place the
    // script will answer. The test therefore does not break when the strategy starts to favour
    // another template.
    const auto recommended = kelvast::OrganizeStrategy::make(expected.places, {}, kelvast::OrganizeTemplate::ID::ssd,
                                                             {}, std::nullopt, {}, std::nullopt, {})
                                 .recommended;
    // Must differ from the recommendation, otherwise "kept" and "replaced" would look the same. If
    // davinci is recommended this is lightroom, in all other cases davinci.
    const auto other = recommended == kelvast::OrganizeTemplate::ID::davinci ? kelvast::OrganizeTemplate::ID::lightroom
                                                                             : kelvast::OrganizeTemplate::ID::davinci;
    for (const bool chosen : {true, false}) {
        SCOPED_TRACE(chosen);
        OrganizeSettings::setTemplateID(other);
        // Written after the template, so the flag has the value of this round whatever storing the
        // template does to it.
        defaults().setBool(QStringLiteral("organizeTemplateChosen"), chosen);
        delete page;
        OrganizePage& shown = open();
        shown.chooseFolders = [&](const QString&) { return QStringList{extra}; };
        shown.addFolders();
        // The count goes on from the previous round, 0 and then 1, and each round adds one call
        // and one release.
        const int before = script.calls();
        shown.scan();
        ASSERT_TRUE(waitFor([&] { return script.calls() == before + 1; }));
        script.release();
        ASSERT_TRUE(waitFor([&] { return shown.survey() != nullptr; }));
        EXPECT_EQ(OrganizeSettings::templateID(), chosen ? other : recommended);
    }
}

TEST_F(OrganizePageTest, AnUnmountedDriveIsSkippedAndAnEmptyListStillScans)
{
    defaults().setBool(QStringLiteral("organizeIncludesMac"), false);
    OrganizeSettings::setDrives({QStringLiteral("/media/jana/Weg")});
    OrganizePage& shown = open();
    // A stored drive counts as chosen even when it is not mounted. The page therefore lets the
    // check start, and the drive is left out when the sources are gathered.
    EXPECT_FALSE(shown.nothingChosen());
    shown.scan();
    ASSERT_TRUE(waitFor([&] { return script.calls() == 1; }));
    EXPECT_TRUE(script.asked(0).isEmpty());
    script.release();
    ASSERT_TRUE(waitFor([&] { return shown.survey() != nullptr; }));
    EXPECT_TRUE(shown.survey()->places.isEmpty());
}

TEST_F(OrganizePageTest, CancellingASecondCheckKeepsTheFirstSurvey)
{
    OrganizePage& shown = open();
    shown.scan();
    ASSERT_TRUE(waitFor([&] { return script.calls() == 1; }));
    script.release();
    ASSERT_TRUE(waitFor([&] { return shown.flow() != nullptr; }));
    // Holding the shared pointer keeps the first survey alive, so the comparison at the end is one
    // of identity: no later survey can take over its address.
    const std::shared_ptr<const Survey> first = shown.survey();
    ASSERT_NE(shown.rescanButton(), nullptr);
    shown.rescanButton()->click();
    // The script counts the call on the checking thread while the cancel button belongs to the
    // page, so both are awaited together.
    ASSERT_TRUE(waitFor([&] { return script.calls() == 2 && shown.cancelButton() != nullptr; }));
    EXPECT_EQ(shown.rescanButton(), nullptr) << "no \"Neu prüfen\" while a check runs";
    EXPECT_NE(shown.flow(), nullptr) << "the previous flow stays while checking again";
    save(QStringLiteral("scanning-again"));
    shown.cancelButton()->click();
    // The page leaves the scanning state at once, without waiting for the thread; the script
    // notices the stop a moment later.
    EXPECT_FALSE(shown.isScanning());
    EXPECT_EQ(shown.progress(), std::nullopt);
    ASSERT_TRUE(waitFor([&] { return script.stopped() == 1; }));
    // The stopped check's result is dropped.
    // The stopped check has ended on its thread; what it hands back arrives now.
    kelvast::testing::waitForPools(30000);
    // A result posted to this thread is only delivered when events are processed. Without this
    // step the survey could look unchanged just because the late result had not arrived.
    QCoreApplication::processEvents();
    EXPECT_EQ(shown.survey(), first);
    EXPECT_EQ(shown.progressLabel(), nullptr);
    EXPECT_NE(shown.rescanButton(), nullptr);
}

TEST_F(OrganizePageTest, LeavingThePageStopsTheCheckAndDropsItsResult)
{
    OrganizePage& shown = open();
    shown.scan();
    ASSERT_TRUE(waitFor([&] { return script.calls() == 1; }));
    shown.hide();
    EXPECT_FALSE(shown.isScanning());
    // No release() was given, so only a stop request from the hidden page can have ended the
    // check.
    ASSERT_TRUE(waitFor([&] { return script.stopped() == 1; }));
    // The stopped check has ended on its thread; what it hands back arrives now.
    kelvast::testing::waitForPools(30000);
    QCoreApplication::processEvents();
    EXPECT_EQ(shown.survey(), nullptr);
    // A dropped result must not reach the history either.
    EXPECT_FALSE(model->organizeHistory().history().lastCheck().has_value());

    // A page that goes away while checking never hears of the result.
    shown.show();
    shown.scan();
    ASSERT_TRUE(waitFor([&] { return script.calls() == 2; }));
    delete page;
    // Again without release(): deleting the page has to request the stop, or the scanner would go
    // on waiting and this wait would fail.
    ASSERT_TRUE(waitFor([&] { return script.stopped() == 2; }));
}

TEST_F(OrganizePageTest, SetUpWithoutADriveGivesAStandWithoutRoot)
{
    defaults().setString(QStringLiteral("organizeDrives"), QStringLiteral("/media/jana/T7"));
    // This word stands where a drive's path would otherwise be stored and means "set up, but
    // without a drive". The stand then exists while its root stays empty.
    defaults().setString(QStringLiteral("organizeSetUp"), QStringLiteral("eingerichtet"));
    OrganizePage& shown = open();
    const std::optional<kelvast::OrganizeStand> stand = shown.stand();
    ASSERT_TRUE(stand.has_value());
    EXPECT_EQ(stand->root, std::nullopt);
    EXPECT_EQ(shown.placesCard(), nullptr);
    ASSERT_NE(shown.standView(), nullptr);
    ASSERT_NE(shown.header(), nullptr);
    EXPECT_EQ(shown.header()->lineLabel()->accessibleName().contains(QStringLiteral(" auf „")), false);
    ASSERT_NE(shown.scanButton(), nullptr);
    EXPECT_EQ(shown.scanButton()->text(), QStringLiteral("Neu prüfen"));
    // The word must not be taken for a path and added to the drives when the page is shown.
    EXPECT_EQ(OrganizeSettings::drivesText(), QStringLiteral("/media/jana/T7")) << "showing adds no drive";
    save(QStringLiteral("set-up"));

    // Scanning while set up: the stand stays until the flow replaces it.
    shown.scan();
    ASSERT_TRUE(waitFor([&] { return script.calls() == 1; }));
    EXPECT_NE(shown.standView(), nullptr);
    EXPECT_EQ(shown.scanButton(), nullptr);
    save(QStringLiteral("set-up-scanning"));
    script.release();
    ASSERT_TRUE(waitFor([&] { return shown.flow() != nullptr; }));
    EXPECT_EQ(shown.standView(), nullptr);
}

TEST_F(OrganizePageTest, ShowingThePageAddsTheSetUpDriveAndMarkSetUpStoresTheFirstDrive)
{
    defaults().setString(QStringLiteral("organizeDrives"), QStringLiteral("/media/jana/Zeta"));
    OrganizePage& shown = open();
    // Built by hand, because markSetUp() needs just the places; no check runs in this test.
    Survey survey;
    survey.places = {kelvast::OrganizePlace(QStringLiteral("/home/jana"), QStringLiteral("Dieser Rechner"), Kind::mac),
                     kelvast::OrganizePlace(QStringLiteral("/media/jana/Alpha"), QStringLiteral("Alpha"), Kind::drive)};
    shown.markSetUp(survey);
    // The first place of kind drive is stored. This computer stands before it in the list and is
    // passed over.
    EXPECT_EQ(OrganizeSettings::setUpRoot(), QStringLiteral("/media/jana/Alpha"));
    EXPECT_EQ(shown.placesCard(), nullptr) << "a stand hides the places";
    shown.hide();
    shown.show();
    // The drive joins the list when the page is shown, not when it is marked as set up, hence the
    // hide and show. The list stays sorted, so Alpha comes before Zeta.
    EXPECT_EQ(OrganizeSettings::drivesText(), QStringLiteral("/media/jana/Alpha\n/media/jana/Zeta"));
    // Leaves this computer as the only place, so there is no drive path to store and the word is
    // used instead.
    survey.places.removeLast();
    shown.markSetUp(survey);
    EXPECT_EQ(OrganizeSettings::setUpRoot(), QStringLiteral("eingerichtet"));
}

TEST_F(OrganizePageTest, CreatingTheStructureToastsWhatWasMade)
{
    OrganizePage& shown = open();
    // The folders come back relative to the root, so the path given here is a placeholder; the
    // test joins them to each target itself.
    const QStringList layout =
        kelvast::OrganizeLayout::onDrive(OrganizeSettings::templateID(), tempPath(QStringLiteral("x")), std::nullopt)
            .folders();
    // With more than two folders, "all missing" and "one missing" give different counts in the
    // toast.
    ASSERT_GT(layout.size(), 2);
    struct Case {
        const char* name;
        int missing; // folders of the layout not there before
        QString toast;
    };
    // A count of 0 makes the whole layout beforehand, 1 makes all but its last folder, and -1
    // makes nothing but the empty target.
    const QList<Case> cases = {
        {"Alle", 0, QStringLiteral("Die Ordner gibt es in „Alle“ schon")},
        {"Eine", 1, QStringLiteral("1 Ordner in „Eine“ angelegt")},
        {"Leer", -1, QString::number(layout.size()) + QStringLiteral(" Ordner in „Leer“ angelegt")},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        const QString target = folder(QStringLiteral("Ziele/") + QLatin1String(item.name));
        if (item.missing >= 0) {
            // mkpath() makes parents as well. Leaving out the last entry gives exactly one missing
            // folder as long as no earlier entry lies below it.
            for (qsizetype i = 0; i < layout.size() - item.missing; ++i)
                ASSERT_TRUE(QDir().mkpath(target + QLatin1Char('/') + layout[i]));
        }
        std::optional<QString> at;
        QString message;
        shown.chooseStructureFolder = [&](const QString& text, const std::optional<QString>& suggestion) {
            message = text;
            at = suggestion;
            return std::optional<QString>(target);
        };
        // Set up before the call, so the signal cannot be missed however soon it comes.
        QSignalSpy done(&shown, &OrganizePage::structureCreated);
        // True says that a folder was chosen and the work has begun. Whether it succeeded comes
        // later, as the signal's argument.
        EXPECT_TRUE(shown.createStructure(target));
        ASSERT_TRUE(waitFor([&] { return done.count() == 1; }));
        EXPECT_TRUE(done.first().first().toBool());
        // The path handed to createStructure() is offered to the panel as its suggestion; the
        // panel's answer decides where the folders go.
        EXPECT_EQ(at, std::optional<QString>(target));
        EXPECT_TRUE(message.startsWith(QStringLiteral("Wohin sollen die leeren Ordner von „")));
        ASSERT_TRUE(model->windowState().toast().has_value());
        EXPECT_EQ(model->windowState().toast()->text, item.toast);
        EXPECT_EQ(model->windowState().toast()->symbol, QStringLiteral("folder.badge.plus"));
        for (const QString& made : layout)
            EXPECT_TRUE(QFileInfo(target + QLatin1Char('/') + made).isDir()) << made.toStdString();
    }

    // Cancelled: false, no message.
    shown.chooseStructureFolder = [](const QString&, const std::optional<QString>&) {
        return std::optional<QString>();
    };
    EXPECT_FALSE(shown.createStructure(std::nullopt));
    EXPECT_EQ(shown.message(), std::nullopt);

    // A file where a folder belongs: "Anlegen ging nicht: " and the reason.
    const QString blocked = folder(QStringLiteral("Ziele/Blockiert"));
    // Looks for a folder with a parent inside the layout. For an entry like "A/B" a plain file
    // named "A" is then put in the target, so "A/B" cannot be made.
    qsizetype nested = -1;
    for (qsizetype i = 0; i < layout.size() && nested < 0; ++i)
        if (layout[i].contains(QLatin1Char('/')))
            nested = i;
    ASSERT_GE(nested, 0);
    QFile inTheWay(blocked + QLatin1Char('/') + layout[nested].section(QLatin1Char('/'), 0, 0));
    ASSERT_TRUE(inTheWay.open(QIODevice::WriteOnly));
    inTheWay.close();
    shown.chooseStructureFolder = [&](const QString&, const std::optional<QString>&) {
        return std::optional<QString>(blocked);
    };
    // A fresh spy starts at zero; the earlier ones belonged to the cases and are gone.
    QSignalSpy failed(&shown, &OrganizePage::structureCreated);
    // Still true, because a folder was chosen; the failure shows in the signal and in the message.
    EXPECT_TRUE(shown.createStructure(std::nullopt));
    ASSERT_TRUE(waitFor([&] { return failed.count() == 1; }));
    EXPECT_FALSE(failed.first().first().toBool());
    ASSERT_TRUE(shown.message().has_value());
    EXPECT_TRUE(shown.message()->startsWith(QStringLiteral("Anlegen ging nicht: ")));
    EXPECT_GT(shown.message()->size(), QStringLiteral("Anlegen ging nicht: ").size());
    ASSERT_NE(shown.messageLabel(), nullptr);
    EXPECT_EQ(shown.messageLabel()->text(), *shown.message());
    save(QStringLiteral("message"));
    // Only the next check clears it.
    shown.scan();
    // The message is gone as soon as scan() returns. The check itself is not released here and
    // ends when TearDown deletes the page.
    EXPECT_EQ(shown.message(), std::nullopt);
}

TEST_F(OrganizePageTest, WriteAccessAndTheChecklist)
{
    const QString t7 = folder(QStringLiteral("media/jana/T7"));
    const QString gone = tempPath(QStringLiteral("media/jana/Weg"));
    // This folder exists and is stored as a chosen drive, but no volume is mounted for it. The one
    // above is neither on disk nor chosen.
    const QString unplugged = folder(QStringLiteral("media/jana/Alt"));
    setVolumes({pageVolume(t7, QStringLiteral("T7"))});
    OrganizeSettings::setDrives({VolumeMonitor::standardizedPath(t7), unplugged});
    OrganizePage& shown = open();
    // One unusable path refuses the whole request, even though the drive itself would do, and the
    // message names the path that failed.
    EXPECT_EQ(shown.writeAccess({t7, t7 + QStringLiteral("/Eingang")}), std::nullopt) << "a folder that is not there";
    EXPECT_EQ(shown.message(),
              std::optional<QString>(OrganizeCleanupLog::accessMessage(t7 + QStringLiteral("/Eingang"))));
    EXPECT_EQ(shown.writeAccess({t7}), std::optional<QStringList>(QStringList{t7}));
    EXPECT_EQ(shown.writeAccess({gone}), std::nullopt);
    EXPECT_EQ(shown.writeAccess({unplugged}), std::nullopt) << "a chosen drive whose volume is gone";
    EXPECT_TRUE(shown.message()->startsWith(QStringLiteral("Zum Aufräumen braucht Quorvel Schreibrecht für „Alt“")));
    // Makes the access support report this path as not writable, so the request that was granted
    // above is now refused.
    readOnly.insert(t7);
    EXPECT_EQ(shown.writeAccess({t7}), std::nullopt);

    shown.copyToPasteboard(QStringLiteral("- [ ] Ordnen"));
    EXPECT_EQ(kelvast::platform::Clipboard::text(), QStringLiteral("- [ ] Ordnen"));
    ASSERT_TRUE(model->windowState().toast().has_value());
    EXPECT_EQ(model->windowState().toast()->text, QStringLiteral("Checkliste kopiert"));
    EXPECT_EQ(model->windowState().toast()->symbol, QStringLiteral("doc.on.clipboard"));
}

TEST_F(OrganizePageTest, TheWatchSwitchIsTheStoredSetting)
{
    OrganizePage& shown = open();
    ASSERT_NE(shown.watchSwitch(), nullptr);
    EXPECT_TRUE(shown.watchSwitch()->isChecked());
    EXPECT_TRUE(pageBarIds(*environment).contains(QStringLiteral("selbst")));
    shown.watchSwitch()->click();
    EXPECT_EQ(defaults().boolean(QStringLiteral("organizeWatch")), std::optional<bool>(false));
    // The setting also works the other way: a change from outside the page moves the switch
    // without a click.
    defaults().setBool(QStringLiteral("organizeWatch"), true);
    EXPECT_TRUE(shown.watchSwitch()->isChecked());
}

} // namespace quorvel::testing
