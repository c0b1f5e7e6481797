// The advanced pane: the assistant switch and the server it starts and
// stops, the copied command and connection line (concealed from clipboard
// histories), the key renewal, where the folders lie, and the earlier
// version's data.

#include "Quorvel/SettingsView/AdvancedSettings.h"
#include "Quorvel/AutomationService/AutomationService.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/FolderAccess/FolderAccess.h"
#include "Quorvel/SettingsChrome/SettingsRows.h"
#include "Quorvel/SettingsChrome/SettingsSections.h"
#include "Quorvel/SettingsView/SettingsView.h"
#include "Quorvel/SettingsView/UnsplashAdvancedSection.h"
#include "Quorvel/WorkflowStore/WorkflowStore.h"
#include "Quorvel/tests/SidebarTestSupport.h"
#include "Quorvel/tests/WidgetTestSupport.h"
#include "testsupport/TestHelpers.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTest>
#include <QTextEdit>

namespace quorvel::testing {

using kelvast::FirstStartPlan::OldData;
using kelvast::testing::waitFor;

namespace advancedpane {

// Listening on port 0 lets the system pick an unused port. The probe closes when the function
// returns, so the server under test can bind the returned number.
quint16 advancedPaneFreePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

/// The sidebar's services with an automation service of our own: its
/// support folder in the test's, its instance lock as the test says.
class AdvancedPaneServices : public SidebarServices {
public:
    // holdsLock is kept as a plain pointer and not owned, so the flag must outlive these services
    // and the automation service made from them.
    AdvancedPaneServices(QString arrangementFile, QString supportFolder, bool* holdsLock)
        : SidebarServices(std::move(arrangementFile)), m_support(std::move(supportFolder)), m_holdsLock(holdsLock)
    {}
    // Builds the service with test values in place of the machine's. The lock function captures
    // the pointer and not the flag's value, so it answers with whatever the flag holds at the
    // moment it is asked. Clock and version are fixed, which keeps the results independent of the
    // day of the run.
    std::unique_ptr<AutomationService> makeAutomation() override
    {
        AutomationService::Environment environment;
        environment.supportFolder = m_support;
        environment.holdsInstanceLock = [lock = m_holdsLock] { return *lock; };
        environment.now = [] { return QDateTime(QDate(2026, 5, 4), QTime(12, 0), Qt::UTC); };
        environment.version = QStringLiteral("3.0");
        return std::make_unique<AutomationService>(environment);
    }

private:
    QString m_support;
    bool* m_holdsLock;
};

} // namespace advancedpane

using advancedpane::advancedPaneFreePort;
using advancedpane::AdvancedPaneServices;

// Fixture for the pane on top of a real AppModel. The order is: store the port and set holdsLock,
// call makeModel(), then pane(). Panes are locals of the tests, so they are gone before TearDown()
// takes away the model whose faces they were built on.
class AdvancedSettingsTest : public AppCoreTest {
protected:
    void SetUp() override
    {
        AppCoreTest::SetUp();
        // The arrangement file lies in this folder too, so it has to exist before makeModel()
        // builds the services.
        QDir().mkpath(tempPath(QStringLiteral("support")));
        // A test starts with a port that can be bound. Tests about a taken port overwrite this
        // value before they call makeModel().
        defaults().setInteger(QStringLiteral("automationPort"), advancedPaneFreePort());
    }
    void TearDown() override
    {
        // The override is set through a static call and would outlast the fixture object, so it is
        // taken back here for the tests that follow.
        FolderAccess::setSandboxedForTesting(std::nullopt);
        // The model goes first because it was given a raw pointer to the services.
        model.reset();
        services.reset();
        AppCoreTest::TearDown();
    }
    // Calling it a second time needs model.reset() beforehand: the first assignment destroys the
    // old services, and a model still alive would be left pointing at them.
    AppModel& makeModel()
    {
        services = std::make_unique<AdvancedPaneServices>(tempPath(QStringLiteral("support/arrangement.json")),
                                                          tempPath(QStringLiteral("support")), &holdsLock);
        model = std::make_unique<AppModel>(services.get());
        // Delivers what the construction queued, so that a test begins in a settled state.
        QCoreApplication::processEvents();
        return *model;
    }
    // Needs makeModel() first. The pane has no parent, so the returned pointer is its sole owner.
    // The state of the old data is injected as a fixed answer, so no real old data have to exist
    // on disk.
    std::unique_ptr<AdvancedSettings> pane(OldData oldData = OldData::none)
    {
        AdvancedSettings::Environment environment;
        environment.oldData = [oldData] { return oldData; };
        auto made = std::make_unique<AdvancedSettings>(model->setupFaces(), nullptr, environment);
        made->resize(640, 600);
        made->show();
        QCoreApplication::processEvents();
        return made;
    }
    static bool connectionRowsShown(const AdvancedSettings& view)
    {
        return AdvancedSettings::rowShown(view.claudeRow()) && AdvancedSettings::rowShown(view.terminalRow());
    }
    // Stricter than the negation of connectionRowsShown(): if just one of the two rows were
    // showing, both helpers would return false. The copied line has to be hidden as well.
    static bool noConnectionItems(const AdvancedSettings& view)
    {
        return !AdvancedSettings::rowShown(view.claudeRow()) && !AdvancedSettings::rowShown(view.terminalRow())
            && !AdvancedSettings::rowShown(view.copiedLabel());
    }
    AutomationService& automation() { return model->automation(); }

    // Read through a pointer by the automation service. Tests change it before makeModel(), so the
    // service sees the intended value from its start.
    bool holdsLock = true;
    // Declared before the model, so that member destruction, which runs in reverse order, also
    // removes the model before the services.
    std::unique_ptr<AdvancedPaneServices> services;
    std::unique_ptr<AppModel> model;
};

// Follows one pane through off, on and off again, then opens a second one. After each click the
// stored setting and hasServer() are checked at once, while isRunning() is waited for, because
// having a server object and having it listen are separate steps.
TEST_F(AdvancedSettingsTest, TheSwitchStoresTheSettingAndStartsAndStopsTheServer)
{
    registerTestFonts();
    makeModel();
    auto view = pane();
    // Shown from the stored setting (none: off); showing starts nothing.
    EXPECT_FALSE(view->toggleRow()->isOn());
    EXPECT_FALSE(automation().hasServer());
    EXPECT_TRUE(noConnectionItems(*view));
    EXPECT_FALSE(AdvancedSettings::rowShown(view->problemLabel()));
    EXPECT_EQ(view->toggleRow()->titleLabel()->text(), QStringLiteral("Claude verbinden"));
    EXPECT_EQ(view->toggleRow()->detailLines().at(0)->text(),
              QStringLiteral("Nur auf diesem Rechner, nur mit Schlüssel"));
    EXPECT_EQ(view->connectionSection()->headerLabel()->text(), QStringLiteral("Claude und Terminal"));
    saveGrab(view.get(), QStringLiteral("AdvancedSettings-stopped"));

    // Clicking the real button covers the whole way from the control through the stored setting to
    // the service.
    view->toggleRow()->switchButton()->click();
    EXPECT_TRUE(view->automationEnabled());
    EXPECT_EQ(defaults().boolean(QStringLiteral("automationEnabled")), true);
    EXPECT_TRUE(automation().hasServer());
    ASSERT_TRUE(waitFor([&] { return automation().isRunning(); }));
    EXPECT_TRUE(connectionRowsShown(*view));
    // A running server alone does not bring up the copied line; it takes a copy, made on the next
    // line.
    EXPECT_FALSE(AdvancedSettings::rowShown(view->copiedLabel()));
    view->copyCommandButton()->click();
    EXPECT_TRUE(AdvancedSettings::rowShown(view->copiedLabel()));
    saveGrab(view.get(), QStringLiteral("AdvancedSettings-running"));

    // Off: the three items go at once, before anything else happens.
    view->toggleRow()->switchButton()->click();
    // No events are processed between the click and these checks, so storing, stopping and hiding
    // must all happen within the click itself.
    EXPECT_EQ(defaults().boolean(QStringLiteral("automationEnabled")), false);
    EXPECT_FALSE(automation().hasServer());
    EXPECT_TRUE(noConnectionItems(*view));

    // A new pane reads the setting again and starts nothing by showing.
    defaults().setBool(QStringLiteral("automationEnabled"), true);
    // The setting was written straight to the defaults, past the switch. The second pane therefore
    // shows "on" while the service has no server, which proves that building and showing a pane
    // reads the setting without acting on it.
    auto again = pane();
    EXPECT_TRUE(again->toggleRow()->isOn());
    EXPECT_FALSE(automation().hasServer());
    // The first pane did copy a command, yet the new one starts with no copied text.
    EXPECT_FALSE(again->copied());
}

// Two runs with separate models: first without the instance lock, then with the lock but on an
// occupied port. The first stays silent, the second reports a problem, and neither shows the
// connection rows.
TEST_F(AdvancedSettingsTest, AnotherInstanceOrATakenPortShowNoRows)
{
    // Another instance holds the data: the setting is stored, nothing starts.
    holdsLock = false;
    makeModel();
    auto view = pane();
    view->toggleRow()->switchButton()->click();
    EXPECT_EQ(defaults().boolean(QStringLiteral("automationEnabled")), true);
    // Gives a start that was merely queued the chance to run, so that the missing server below
    // means it was refused and not just delayed.
    QCoreApplication::processEvents();
    EXPECT_FALSE(automation().hasServer());
    EXPECT_TRUE(noConnectionItems(*view));
    // A missing lock is not treated as a problem: the red line stays away although the switch is
    // on.
    EXPECT_FALSE(AdvancedSettings::rowShown(view->problemLabel()));

    // A port another program holds: the switch stays on, the red line says so.
    view.reset();
    // Has to happen before makeModel() replaces the services this model points to.
    model.reset();
    // The first half left the setting on. Without this the new pane would open switched on and the
    // click below would switch it off.
    defaults().setBool(QStringLiteral("automationEnabled"), false);
    holdsLock = true;
    // Stays in scope and keeps listening to the end of the test, so the port remains occupied
    // throughout.
    QTcpServer taken;
    ASSERT_TRUE(taken.listen(QHostAddress::LocalHost, 0));
    defaults().setInteger(QStringLiteral("automationPort"), taken.serverPort());
    makeModel();
    view = pane();
    view->toggleRow()->switchButton()->click();
    const QString expected =
        QStringLiteral("Port %1 ist belegt oder nicht erlaubt. Anderen Port wählen.").arg(taken.serverPort());
    // The failure to bind arrives after the click, hence the wait. Waiting for the exact text also
    // proves that the line names the configured port.
    ASSERT_TRUE(waitFor([&] { return view->problemLabel()->text() == expected; }));
    EXPECT_TRUE(AdvancedSettings::rowShown(view->problemLabel()));
    EXPECT_EQ(view->problemLabel()->palette().color(QPalette::WindowText), Palette::alert());
    EXPECT_TRUE(view->toggleRow()->isOn());
    EXPECT_TRUE(noConnectionItems(*view));
    // The problem line follows the service, not the switch.
    view->toggleRow()->switchButton()->click();
    // Compares the two sides instead of fixing one result: whether or not the service still has a
    // problem after the switch goes off, the line has to agree with it.
    EXPECT_EQ(AdvancedSettings::rowShown(view->problemLabel()), automation().problem().has_value());
}

// Walks the way out of an occupied port: the row appears with the problem, refuses numbers out of
// range, accepts a valid port that is occupied too, and finally a free one. The stored port
// changes on acceptance, not on typing.
TEST_F(AdvancedSettingsTest, WhereThePortIsTakenAnotherOneCanBeChosen)
{
    registerTestFonts();
    QTcpServer taken;
    ASSERT_TRUE(taken.listen(QHostAddress::LocalHost, 0));
    defaults().setInteger(QStringLiteral("automationPort"), taken.serverPort());
    makeModel();
    auto view = pane();
    // No problem, no port row.
    EXPECT_FALSE(AdvancedSettings::rowShown(view->portRow()));

    view->toggleRow()->switchButton()->click();
    // Builds the expected line for a given port, because the test meets two occupied ports and
    // must tell their messages apart.
    const auto problemFor = [](quint16 port) {
        return QStringLiteral("Port %1 ist belegt oder nicht erlaubt. Anderen Port wählen.").arg(port);
    };
    ASSERT_TRUE(waitFor([&] { return view->problemLabel()->text() == problemFor(taken.serverPort()); }));
    ASSERT_TRUE(AdvancedSettings::rowShown(view->portRow()));
    EXPECT_EQ(view->portRow()->titleLabel()->text(), QStringLiteral("Anderer Port"));
    EXPECT_EQ(view->portRow()->detailLines().at(0)->text(), QStringLiteral("Eine Zahl von 1024 bis 65535"));
    // The field is prefilled with the port that failed, so the user sees which number to change.
    EXPECT_EQ(view->portField()->text(), QString::number(taken.serverPort()));
    EXPECT_EQ(view->portButton()->text(), QStringLiteral("Übernehmen"));
    EXPECT_FALSE(AdvancedSettings::rowShown(view->portErrorLabel()));
    saveGrab(view.get(), QStringLiteral("AdvancedSettings-port-taken"));

    // What is not a port from 1024 to 65535 is refused, and nothing else changes.
    for (const QString& typed :
         {QString(), QStringLiteral("80"), QStringLiteral("1023"), QStringLiteral("65536"), QStringLiteral("99999")}) {
        // 1023 and 65536 are the first numbers outside the two ends of the range. Below the loop,
        // ports inside it get through and clear the error.
        view->portField()->setText(typed);
        view->portButton()->click();
        EXPECT_EQ(view->portError(), QStringLiteral("Der Port muss eine Zahl von 1024 bis 65535 sein."))
            << typed.toStdString();
        EXPECT_TRUE(AdvancedSettings::rowShown(view->portErrorLabel()));
        EXPECT_EQ(view->portErrorLabel()->palette().color(QPalette::WindowText), Palette::alert());
        // The refused number must not reach the defaults: the old port is still stored, and the
        // next line checks that no start was attempted.
        EXPECT_EQ(defaults().integer(QStringLiteral("automationPort")), taken.serverPort());
        EXPECT_FALSE(automation().hasServer());
    }
    // The field takes digits only.
    view->portField()->clear();
    // Sent as key events, because setText() does not pass through a filter on typing. Of "12a-b"
    // the letters and the hyphen are dropped and "12" remains.
    QTest::keyClicks(view->portField(), QStringLiteral("12a-b"));
    EXPECT_EQ(view->portField()->text(), QStringLiteral("12"));

    // Another taken port: the line names it, the row stays.
    QTcpServer alsoTaken;
    ASSERT_TRUE(alsoTaken.listen(QHostAddress::LocalHost, 0));
    view->portField()->setText(QString::number(alsoTaken.serverPort()));
    view->portButton()->click();
    // The last refused entry, 99999, left an error standing. An accepted number clears it, even
    // though this port turns out to be occupied as well: the range error and the service's problem
    // are two separate lines.
    EXPECT_FALSE(view->portError());
    EXPECT_FALSE(AdvancedSettings::rowShown(view->portErrorLabel()));
    ASSERT_TRUE(waitFor([&] { return view->problemLabel()->text() == problemFor(alsoTaken.serverPort()); }));
    EXPECT_TRUE(AdvancedSettings::rowShown(view->portRow()));

    // A free port, confirmed with Return: stored, the server listens there,
    // the problem and the row go and the connection rows come.
    const quint16 free = advancedPaneFreePort();
    // Both occupied sockets are still listening at this point, so the system cannot have handed
    // out one of their ports again.
    view->portField()->setText(QString::number(free));
    QTest::keyClick(view->portField(), Qt::Key_Return);
    // Checked without waiting: Return stores the port at once, and just the server's start takes
    // time.
    EXPECT_EQ(defaults().integer(QStringLiteral("automationPort")), free);
    ASSERT_TRUE(waitFor([&] { return automation().isRunning(); }));
    EXPECT_EQ(automation().port(), free);
    EXPECT_TRUE(connectionRowsShown(*view));
    EXPECT_FALSE(AdvancedSettings::rowShown(view->problemLabel()));
    EXPECT_FALSE(AdvancedSettings::rowShown(view->portRow()));
    view->copyConnectionButton()->click();
    // The space after the number belongs to the check: without it, port 5000 would also match a
    // copied 50001. The key that follows is left to the test of the copies.
    EXPECT_TRUE(QGuiApplication::clipboard()->text().startsWith(QStringLiteral("kelvast verbinden %1 ").arg(free)));
}

// Separates the two lines: the problem line depends on what the service reports, while the port
// row also needs the switch to be on.
TEST_F(AdvancedSettingsTest, ThePortRowGoesWithTheSwitch)
{
    QTcpServer taken;
    ASSERT_TRUE(taken.listen(QHostAddress::LocalHost, 0));
    defaults().setInteger(QStringLiteral("automationPort"), taken.serverPort());
    makeModel();
    auto view = pane();
    view->toggleRow()->switchButton()->click();
    // Waits for the row itself, since it appears once the service has reported the failed start.
    ASSERT_TRUE(waitFor([&] { return AdvancedSettings::rowShown(view->portRow()); }));
    // Off: the problem line the service keeps stays, the port row goes.
    view->toggleRow()->switchButton()->click();
    EXPECT_TRUE(AdvancedSettings::rowShown(view->problemLabel()));
    EXPECT_FALSE(AdvancedSettings::rowShown(view->portRow()));
    // A pane opened with the switch on and the problem standing offers it.
    defaults().setBool(QStringLiteral("automationEnabled"), true);
    // Nothing starts the server again here. The row comes from the problem the service still holds
    // together with the stored setting.
    auto again = pane();
    EXPECT_TRUE(AdvancedSettings::rowShown(again->portRow()));
    EXPECT_EQ(again->portField()->text(), QString::number(taken.serverPort()));
}

// Checks the exact text of both copies against the port and key the service reports, the mark on
// the clipboard data, and that the copied line and the clipboard stay as they are afterwards.
TEST_F(AdvancedSettingsTest, TheCopiesCarryTheLivePortAndKeyAndStayOutOfHistories)
{
    makeModel();
    auto view = pane();
    QClipboard* board = QGuiApplication::clipboard();
    // A known text on the clipboard, so that an unwanted copy would be noticed by its
    // disappearance.
    board->setText(QStringLiteral("vorher"));
    // Without a running server nothing is copied or shown.
    view->copyCommand();
    // Both copies are called as methods, because the connection rows are hidden while no server
    // runs.
    view->copyConnection();
    EXPECT_EQ(board->text(), QStringLiteral("vorher"));
    EXPECT_FALSE(view->copied());

    view->toggleRow()->switchButton()->click();
    ASSERT_TRUE(waitFor([&] { return automation().isRunning(); }));
    // Port and key are optionals. Reading them without a check is allowed here because the wait
    // above has established a running server.
    const QString port = QString::number(*automation().port());
    const QString key = *automation().token();
    // Exactly 43 letters, digits, hyphens or underscores. None of these needs escaping inside the
    // quoted header or as a word of its own in the connection line.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[A-Za-z0-9_-]{43}$")).match(key).hasMatch()) << key.toStdString();

    view->copyCommandButton()->click();
    EXPECT_EQ(board->text(),
              QStringLiteral("claude mcp add --transport http kelvast http://127.0.0.1:") + port
                  + QStringLiteral("/mcp --header \"Authorization: Bearer ") + key + QStringLiteral("\""));
    ASSERT_TRUE(board->mimeData());
    // Clipboard managers that honour this format leave an entry marked "secret" out of their
    // history, which matters because the copied text contains the key.
    EXPECT_EQ(board->mimeData()->data(QStringLiteral("x-kde-passwordManagerHint")), QByteArray("secret"));
    EXPECT_EQ(view->copied(), QStringLiteral("Befehl kopiert."));
    EXPECT_EQ(view->copiedLabel()->text(), QStringLiteral("Befehl kopiert."));
    EXPECT_EQ(view->copiedLabel()->palette().color(QPalette::WindowText), Palette::ink());

    // The second copy replaces the first, both on the clipboard and in the copied line. The mark
    // is checked again because it belongs to the clipboard content and has to be set with each
    // copy.
    view->copyConnectionButton()->click();
    EXPECT_EQ(board->text(), QStringLiteral("kelvast verbinden ") + port + QLatin1Char(' ') + key);
    EXPECT_EQ(board->mimeData()->data(QStringLiteral("x-kde-passwordManagerHint")), QByteArray("secret"));
    EXPECT_EQ(view->copiedLabel()->text(), QStringLiteral("Verbindung kopiert."));

    // No timer takes the line or the clipboard away.
    QTest::qWait(50);
    // qWait() keeps the event loop running for 50 ms, so a short timer would have fired by now.
    EXPECT_EQ(view->copied(), QStringLiteral("Verbindung kopiert."));
    EXPECT_EQ(board->text(), QStringLiteral("kelvast verbinden ") + port + QLatin1Char(' ') + key);
}

// Goes through the question twice: rejected, which must leave key and server alone, then
// confirmed, which must end with a running server and a different key.
TEST_F(AdvancedSettingsTest, ANewKeyOnlyAfterTheQuestion)
{
    makeModel();
    auto view = pane();
    view->toggleRow()->switchButton()->click();
    ASSERT_TRUE(waitFor([&] { return automation().isRunning(); }));
    const QString key = *automation().token();

    view->newKeyButton()->click();
    // The dialog opens without blocking: the click returns at once and the test can inspect and
    // answer the question itself.
    ASSERT_TRUE(view->confirmDialog());
    EXPECT_TRUE(view->confirmsRegenerate());
    EXPECT_EQ(view->confirmDialog()->windowTitle(), QStringLiteral("Neuen Schlüssel erzeugen?"));
    EXPECT_EQ(view->confirmDialog()->informativeText(),
              QStringLiteral("Claude und das Terminal sind dann getrennt, bis du den neuen Befehl dort einfügst."));
    view->confirmDialog()->reject();
    // Lets the dialog finish closing before the pane is asked whether a question is still open.
    QCoreApplication::processEvents();
    EXPECT_FALSE(view->confirmsRegenerate());
    // An empty optional never equals a string, so this also proves that a key is still there.
    EXPECT_EQ(automation().token(), key);
    EXPECT_TRUE(automation().isRunning());

    view->newKeyButton()->click();
    ASSERT_TRUE(view->confirmDialog());
    // The button is found by its visible title. If no button carries it, the pointer stays null
    // and the ASSERT below ends the test before the click.
    QPushButton* renew = nullptr;
    for (QAbstractButton* button : view->confirmDialog()->buttons())
        if (button->text() == QStringLiteral("Neuer Schlüssel"))
            renew = qobject_cast<QPushButton*>(button);
    ASSERT_TRUE(renew);
    EXPECT_EQ(view->confirmDialog()->buttonRole(renew), QMessageBox::DestructiveRole);
    renew->click();
    QCoreApplication::processEvents();
    EXPECT_FALSE(view->confirmsRegenerate());
    // All three conditions have to hold at the same moment, as the server may be down or the key
    // absent during the renewal. The token is tested for presence before it is dereferenced.
    ASSERT_TRUE(
        waitFor([&] { return automation().isRunning() && automation().token() && *automation().token() != key; }));
    EXPECT_TRUE(connectionRowsShown(*view));
}

// The section follows the stores while the pane is open: folders are set and removed one after
// another, and the same pane is asked again each time.
TEST_F(AdvancedSettingsTest, WhereEverythingLiesListsTheFoldersThatAreSet)
{
    makeModel();
    auto view = pane();
    // isVisibleTo() tells whether the section would show within the pane, without depending on
    // whether the window is really on screen.
    EXPECT_FALSE(view->placesSection()->isVisibleTo(view.get()));
    EXPECT_TRUE(view->shownPlaces().isEmpty());

    const QString exports = tempPath(QStringLiteral("Export für Übergabe"));
    model->workflow().setExportFolder(exports);
    QCoreApplication::processEvents();
    EXPECT_TRUE(view->placesSection()->isVisibleTo(view.get()));
    EXPECT_EQ(view->shownPlaces(), (QList<AdvancedSettings::Place>{{QStringLiteral("Export-Ordner"), exports}}));

    // Spaces, umlauts and a literal "%20" check that the path is shown as plain text. If it went
    // through URL decoding, "Sicherung%20nicht kodiert" would come out as "Sicherung nicht
    // kodiert".
    const QString library = tempPath(QStringLiteral("Bibliothek mit Leerzeichen/ÄÖÜ é"));
    const QString backup = tempPath(QStringLiteral("Sicherung%20nicht kodiert"));
    services->library->setFolder(library);
    services->protection->setBackupFolder(backup);
    QCoreApplication::processEvents();
    // The order is fixed and not that of setting: the export folder was set first and still comes
    // last.
    EXPECT_EQ(view->shownPlaces(),
              (QList<AdvancedSettings::Place>{{QStringLiteral("Bibliothek"), library},
                                              {QStringLiteral("Backup"), backup},
                                              {QStringLiteral("Export-Ordner"), exports}}));
    EXPECT_EQ(view->places(), view->shownPlaces());
    // The path wraps instead of being cut and can be selected.
    auto* path = view->placeRows().at(0)->findChild<QTextEdit*>();
    ASSERT_TRUE(path);
    EXPECT_TRUE(path->isReadOnly());
    EXPECT_TRUE(path->textInteractionFlags() & Qt::TextSelectableByMouse);
    // Text that wraps needs more height at 60 pixels than at 600, while a path cut to one line
    // would give the same height for both.
    EXPECT_GT(path->heightForWidth(60), path->heightForWidth(600));
    saveGrab(view.get(), QStringLiteral("AdvancedSettings-places"));

    services->protection->setBackupFolder(std::nullopt);
    QCoreApplication::processEvents();
    // Three places less the backup folder leave two rows, so a folder that is unset takes its row
    // with it.
    EXPECT_EQ(view->placeRows().size(), 2);
}

// The section needs both conditions: a confined run, and old data that are waiting or were
// declined. The second half presses the button and checks what it resets.
TEST_F(AdvancedSettingsTest, TheEarlierDataOnlyInAConfinedRunWhileTheyWait)
{
    makeModel();
    // The first four cases vary the state in a confined run. The last pairs the unconfined run
    // with waiting data, the state that shows the section in the first case, so there the missing
    // confinement alone hides it.
    const struct {
        std::optional<bool> sandboxed;
        OldData state;
        bool shown;
    } cases[]{
        {true, OldData::waiting, true},    {true, OldData::declined, true},  {true, OldData::none, false},
        {true, OldData::takenOver, false}, {false, OldData::waiting, false},
    };
    for (const auto& c : cases) {
        FolderAccess::setSandboxedForTesting(c.sandboxed);
        auto view = pane(c.state);
        EXPECT_EQ(view->earlierDataSection()->isVisibleTo(view.get()), c.shown) << int(c.state);
    }

    // Needed again because the last case of the table left the override at false.
    FolderAccess::setSandboxedForTesting(true);
    // Both flags start out true, so that the checks after the click prove the button cleared them.
    defaults().setBool(QStringLiteral("ersterStartErledigt"), true);
    defaults().setBool(QStringLiteral("umstiegAbgelehnt"), true);
    auto view = pane(OldData::declined);
    EXPECT_EQ(view->earlierDataRow()->titleLabel()->text(), QStringLiteral("Daten der bisherigen Fassung"));
    EXPECT_EQ(view->earlierDataRow()->detailLines().at(0)->text(), QStringLiteral("Liegen noch am alten Ort"));
    EXPECT_TRUE(view->takeOverButton()->isEnabled());
    view->takeOverButton()->click();
    EXPECT_FALSE(defaults().boolean(QStringLiteral("ersterStartErledigt")));
    EXPECT_FALSE(defaults().boolean(QStringLiteral("umstiegAbgelehnt")));
    // After the click the pane changes its text and disables the button, so the request cannot be
    // made twice from the same pane.
    EXPECT_TRUE(view->asksAgain());
    EXPECT_EQ(view->earlierDataRow()->detailLines().at(0)->text(), QStringLiteral("Quorvel fragt beim nächsten Start"));
    EXPECT_FALSE(view->takeOverButton()->isEnabled());

    // Opened again while the data still wait, it asks as before.
    auto reopened = pane(OldData::waiting);
    EXPECT_TRUE(reopened->earlierDataSection()->isVisibleTo(reopened.get()));
    EXPECT_EQ(reopened->earlierDataRow()->detailLines().at(0)->text(), QStringLiteral("Liegen noch am alten Ort"));
    // The "asks again" state belongs to the pane that was clicked. Both flags are already cleared,
    // and the new pane still offers the button.
    EXPECT_TRUE(reopened->takeOverButton()->isEnabled());
}

// Reaches the pane the way the settings window does, through the stored pane key, and checks that
// the window hands on the model's services and keeps the order of the sections.
TEST_F(AdvancedSettingsTest, TheSettingsWindowShowsItAsTheAdvancedPane)
{
    makeModel();
    // Stored before the window is built, so that it opens on this pane straight away.
    defaults().setString(SettingsView::defaultsKey(), QStringLiteral("erweitert"));
    SettingsView view(model->setupFaces(), &model->pairing(), nullptr);
    // The cast yields null if the window shows a different pane, and the ASSERT then stops the
    // test before the pointer is used.
    auto* advanced = qobject_cast<AdvancedSettings*>(view.paneWidget());
    ASSERT_TRUE(advanced);
    // The Unsplash section keeps its place second; no key is built in, so
    // it always asks for one.
    ASSERT_TRUE(advanced->unsplashSection());
    EXPECT_EQ(advanced->unsplashSection()->unsplash(), &model->unsplash());
    EXPECT_TRUE(advanced->unsplashSection()->isVisibleTo(advanced));
    EXPECT_TRUE(advanced->unsplashSection()->keyField());
    // Direct children only, so that widgets nested inside a section do not count. QObject lists
    // children in the order they were added, which stands in for the order of the sections here.
    const QList<QWidget*> order = advanced->sections()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    EXPECT_LT(order.indexOf(advanced->connectionSection()), order.indexOf(advanced->unsplashSection()));
    EXPECT_LT(order.indexOf(advanced->unsplashSection()), order.indexOf(advanced->placesSection()));
}

} // namespace quorvel::testing
