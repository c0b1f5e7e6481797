// The general pane in its six blocks: the places, the road with the home
// time and the hotspot switch, the computer's switches, the setup sheets of
// its buttons; the personal OneDrive row against a service the test drives;
// and the home time zone's search and labels over ICU's zone database.

#include "Quorvel/SettingsView/GeneralSettings.h"
#include "KelvastCloud/OneDriveService.h"
#include "Quorvel/AppBoot/PlaceLabel.h"
#include "Quorvel/Design/BrandMenu.h"
#include "Quorvel/Design/Popover.h"
#include "Quorvel/SettingsChrome/LoginItemToggle.h"
#include "Quorvel/SettingsChrome/SettingsRows.h"
#include "Quorvel/SettingsChrome/SettingsSections.h"
#include "Quorvel/SettingsView/CloudAccountsSection.h"
#include "Quorvel/SettingsView/HomeTimeRow.h"
#include "Quorvel/SettingsView/OneDriveSettings.h"
#include "Quorvel/SettingsView/UnsplashSection.h"
#include "Quorvel/WorkCloud/OneDriveConnection.h"
#include "Quorvel/tests/SidebarTestSupport.h"
#include "Quorvel/tests/WidgetTestSupport.h"
#include "platform/DefaultsKeys.h"
#include "sync/UploadPriority.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTest>

#include <unicode/ucal.h>
#include <unicode/uenum.h>

namespace quorvel::testing {

using kelvast::OneDriveService;
using kelvast::UsageMode;

namespace detail_generalsettingstest {

// A row without detail lines yields an empty string, so first() is not called on an empty list and
// a missing line shows up as a failed comparison. When a row has several lines, the later ones are
// ignored.
QString detailOf(const SettingsRowLayout* row)
{
    return row->detailLines().isEmpty() ? QString() : row->detailLines().first()->text();
}

// Accepts a null button and answers with an empty string, so a row that lacks its button fails the
// text comparison instead of stopping the whole test run.
QString textOf(const QAbstractButton* button)
{
    return button ? button->text() : QString();
}

/// ICU's short German standard name of a zone, asked directly.
QString icuShortName(const QString& identifier)
{
    // The UTF-16 copy has to be a named local: ucal_open gets a bare pointer into it together with
    // its length, so the string must still exist during that call.
    const std::u16string zone = identifier.toStdU16String();
    // ICU calls read the status as well as write it, and return without doing anything when it
    // already holds an error. It therefore has to start as U_ZERO_ERROR.
    UErrorCode status = U_ZERO_ERROR;
    UCalendar* calendar =
        ucal_open(reinterpret_cast<const UChar*>(zone.data()), int32_t(zone.size()), "de_DE", UCAL_GREGORIAN, &status);
    UChar buffer[64];
    // The standard name is requested rather than the daylight one, so the result does not depend
    // on the day the test runs: Europe/Berlin gives "MEZ" in July too. The text is written to the
    // local buffer, which is why the calendar can be closed before the string is built.
    const int32_t length = ucal_getTimeZoneDisplayName(calendar, UCAL_SHORT_STANDARD, "de_DE", buffer, 64, &status);
    ucal_close(calendar);
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(buffer), length);
}

/// The location zones as ICU lists them, for the order.
QStringList icuLocationZones()
{
    QStringList list;
    UErrorCode status = U_ZERO_ERROR;
    // The two null pointers leave region and raw offset unfiltered, so the enumeration covers the
    // canonical location zones of the whole world.
    UEnumeration* all = ucal_openTimeZoneIDEnumeration(UCAL_ZONE_TYPE_CANONICAL_LOCATION, nullptr, nullptr, &status);
    int32_t length = 0;
    // uenum_unext returns null at the end, which stops the loop. The returned characters belong to
    // the enumeration and hold only until its next step, so each identifier is copied into a
    // QString at once.
    while (const UChar* id = uenum_unext(all, &length, &status))
        list << QString::fromUtf16(reinterpret_cast<const char16_t*>(id), length);
    uenum_close(all);
    return list;
}

// Finds a button by its role, so the tests depend neither on its caption nor on the button order,
// which differs between platforms. The first match wins, and null means the box has no button with
// that role.
QAbstractButton* buttonOf(QMessageBox* box, QMessageBox::ButtonRole role)
{
    for (QAbstractButton* button : box->buttons())
        if (box->buttonRole(button) == role)
            return button;
    return nullptr;
}

/// A OneDrive the test puts into each state.
class DrivenOneDrive : public OneDriveService {
public:
    using OneDriveService::setAccount;
    using OneDriveService::setExpired;
    using OneDriveService::setLastError;
    using OneDriveService::setRootFolders;
    using OneDriveService::setState;
    // Goes up by one for each run of the onSignedOut callback set in the constructor. Tests can
    // thus tell a cancelled sign-out (0) from a single one (1) and from one carried out twice.
    int signOuts = 0;
    /// Forgets the chosen folder without telling anyone, so that a call
    /// handing the same folder over again shows.
    void forgetChoiceQuietly() { m_chosenFolder.reset(); }
    DrivenOneDrive()
    {
        onSignedOut = [this] { ++signOuts; };
    }
};

class GeneralSettingsTest : public SidebarModelTest {
protected:
    // Each call builds a new pane on the same model, so what is set on the model beforehand tests
    // the first display and what is set afterwards tests the updates. The pane has to be shown,
    // because isVisible() is false for any child of a window that is not. The caller owns the
    // pane.
    std::unique_ptr<GeneralSettings> makePane()
    {
        auto pane = std::make_unique<GeneralSettings>(model->setupFaces(), &model->pairing(), nullptr);
        pane->resize(640, 1400);
        pane->show();
        return pane;
    }
};

TEST_F(GeneralSettingsTest, TheSixBlocksInOrder)
{
    auto pane = makePane();
    QStringList headers;
    // Looks at direct children only, so sections nested inside a block do not add headers of their
    // own. The list comes in child order, which is what the comparison below checks. Sections
    // without a header label are passed over.
    for (QWidget* child : pane->sections()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        auto* section = qobject_cast<SettingsSection*>(child);
        if (section && section->headerLabel())
            headers << section->headerLabel()->text();
        else if (qobject_cast<UnsplashSection*>(child))
            headers << QStringLiteral("Unsplash");
    }
    // "Unsplash" is the loop's own marker for a block recognised by its type. This line therefore
    // proves that block's position, not the heading it displays.
    EXPECT_EQ(headers, (QStringList{"Konto", "Orte", "Konten", "Unsplash", "Unterwegs", "Auf diesem Rechner"}));
    // The label is a pointer that may be null. ASSERT ends the test here, whereas EXPECT would go
    // on and dereference it in the next line.
    ASSERT_TRUE(pane->computerSection()->footerLabel());
    EXPECT_EQ(pane->computerSection()->footerLabel()->text(),
              QStringLiteral(
                  "Quorvel löscht und überschreibt nie: nicht in der Bibliothek, nicht im Backup, in keinem Konto."));
    // The computer's rows: card sheet, notifications, start at login.
    EXPECT_EQ(pane->cardRow()->titleLabel()->text(), QStringLiteral("„SD-Karte“ öffnen, wenn eine Karte steckt"));
    EXPECT_EQ(pane->notifyRow()->titleLabel()->text(), QStringLiteral("Mitteilungen zum Sichern"));
    EXPECT_EQ(detailOf(pane->notifyRow()), QStringLiteral("Karte steckt, Karte frei, Sichern fertig oder angehalten"));
    ASSERT_TRUE(pane->loginItem());
    // No autostart entry in the test's configuration folder: off, no note.
    EXPECT_EQ(pane->loginItem()->state(), LoginItemToggle::State::off);
    EXPECT_FALSE(pane->loginItem()->failed());
    EXPECT_TRUE(pane->loginItem()->note().isEmpty());
    EXPECT_FALSE(pane->loginItem()->isHidden());
    // "Konten": the personal OneDrive first, then the work account, then what
    // goes where (not offered without a work side), then the targets.
    CloudAccountsSection* accounts = pane->cloudAccounts();
    ASSERT_TRUE(accounts);
    // The count includes the routing row although it is hidden, as checked further down. Hiding a
    // row does not take its frame out of rowFrames().
    ASSERT_EQ(accounts->rowFrames().size(), 3);
    EXPECT_EQ(accounts->rowFrames().at(0)->row(), accounts->oneDriveRow());
    EXPECT_EQ(accounts->rowFrames().at(1)->row(), accounts->workRow());
    EXPECT_EQ(accounts->rowFrames().at(2)->row(), pane->routingRow());
    // isHidden() asks whether the row itself was hidden. It would stay false if merely a parent
    // were out of sight, so this is stricter than a negated isVisible().
    EXPECT_TRUE(pane->routingRow()->isHidden());
    EXPECT_EQ(pane->oneDriveRow()->titleLabel()->text(), QStringLiteral("Privat"));
    // Compares addresses: the section has to work on the model's own object, not on a second one
    // whose state could drift apart from it.
    EXPECT_EQ(pane->unsplashSection()->unsplash(), &model->unsplash());
    EXPECT_FALSE(pane->unsplashSection()->confirmsDisconnect());
    EXPECT_FALSE(pane->unsplashSection()->confirmsSignOut());
    saveGrab(pane.get(), QStringLiteral("GeneralSettings-pane"), QSize(560, pane->sizeHint().height()));
}

TEST_F(GeneralSettingsTest, ThePlacesAndTheRoadFollowModeFoldersAndPhone)
{
    const QString library = tempPath(QStringLiteral("Bibliothek"));
    const QString backup = tempPath(QStringLiteral("Sicherung"));
    // One minute in the past and in UTC. The text shown for it depends on the current time, so the
    // checks below compare just the beginning of the line.
    const QDateTime contact = QDateTime::currentDateTimeUtc().addSecs(-60);
    // Covers each flag both set and unset across five modes. For example solo with library and
    // phone but no backup expects the library's label with "Ändern …", "Noch keins eingerichtet"
    // with "Wählen …", a visible phone row and a line starting with "Zuletzt vom iPhone: ".
    const struct {
        UsageMode mode;
        bool library;
        bool backup;
        bool phone;
    } cases[]{
        {UsageMode::backupOnly, false, false, false}, {UsageMode::solo, true, false, true},
        {UsageMode::team, false, true, false},        {UsageMode::soloClients, true, true, true},
        {UsageMode::teamClients, false, false, true},
    };
    for (const auto& c : cases) {
        // Labels the failure message with the mode's number and the flags that are set, such as
        // "<number> library phone", since the expectations are the same lines for each case.
        const std::string name = std::to_string(int(c.mode)) + (c.library ? " library" : "")
            + (c.backup ? " backup" : "") + (c.phone ? " phone" : "");
        model->setUsageMode(c.mode);
        // Both branches write, so a case without a folder clears what the case before it had set.
        // The model and its services live on through the whole loop.
        services->library->setFolder(c.library ? std::optional<QString>(library) : std::nullopt);
        services->protection->setBackupFolder(c.backup ? std::optional<QString>(backup) : std::nullopt);
        model->pairing().setWorkbenchLastPhone(c.phone ? std::optional<QDateTime>(contact) : std::nullopt);
        auto pane = makePane();
        // The expected text goes through placeLabel as well, since the temporary folder's path
        // differs from run to run and cannot be written down as a fixed string.
        EXPECT_EQ(detailOf(pane->libraryRow()), c.library ? placeLabel(library) : QStringLiteral("Noch nicht gewählt"))
            << name;
        EXPECT_EQ(textOf(pane->libraryButton()), c.library ? QStringLiteral("Ändern …") : QStringLiteral("Wählen …"))
            << name;
        EXPECT_EQ(detailOf(pane->backupRow()),
                  c.backup ? placeLabel(backup) : QStringLiteral("Noch keins eingerichtet"))
            << name;
        EXPECT_EQ(textOf(pane->backupButton()), c.backup ? QStringLiteral("Ändern …") : QStringLiteral("Wählen …"))
            << name;
        // Backup only shows no assignments: the road starts with the home time.
        const bool phoneShown = c.mode != UsageMode::backupOnly;
        EXPECT_TRUE(pane->roadSection()->isVisible()) << name;
        EXPECT_EQ(pane->phoneRow()->isVisible(), phoneShown) << name;
        // The frame around the row has to disappear together with it. With just the row hidden, an
        // empty frame would remain at the top of the block.
        EXPECT_EQ(pane->phoneRow()->parentWidget()->isVisible(), phoneShown) << name;
        const auto* homeFrame = qobject_cast<SettingsRowFrame*>(pane->homeTimeRow()->parentWidget());
        ASSERT_TRUE(homeFrame);
        // The hairline separates the home time from the phone row above it. In backupOnly the home
        // time is the first row, so there is nothing to separate and no line may be drawn.
        EXPECT_EQ(homeFrame->drawsHairline(), phoneShown) << name;
        // Runs for backupOnly too, where the row is hidden: its text is kept up to date
        // regardless, so it is already right when a change of mode brings the row back.
        if (c.phone)
            EXPECT_TRUE(detailOf(pane->phoneRow()).startsWith(QStringLiteral("Zuletzt vom iPhone: "))) << name;
        else
            EXPECT_EQ(detailOf(pane->phoneRow()), QStringLiteral("Noch nichts vom iPhone")) << name;
    }
    // Choosing a folder later turns the row over while it is shown.
    services->library->setFolder(std::nullopt);
    // This pane starts in the mode the last case left behind, teamClients, in which the phone row
    // is visible. The switch to backupOnly at the end relies on that to show that the row goes
    // away.
    auto pane = makePane();
    // Set after the pane was built, so from here on the row can only be right if it listens for
    // changes. The loop above would pass with a pane that reads its values once.
    services->library->setFolder(library);
    EXPECT_EQ(detailOf(pane->libraryRow()), placeLabel(library));
    EXPECT_EQ(textOf(pane->libraryButton()), QStringLiteral("Ändern …"));
    services->protection->setBackupFolder(backup);
    EXPECT_EQ(textOf(pane->backupButton()), QStringLiteral("Ändern …"));
    model->setUsageMode(UsageMode::backupOnly);
    EXPECT_FALSE(pane->phoneRow()->isVisible());
}

TEST_F(GeneralSettingsTest, PairingWithTheMainWindowClosedOpensItAndThePairingSheet)
{
    // Stands in for the main window and stays unshown at first. It is a plain widget, since the
    // test only needs to see whether it gets opened.
    QWidget mainWindow;
    mainWindow.resize(400, 300);
    int opened = 0;
    model->openMainWindow = [&] {
        ++opened;
        mainWindow.show();
    };
    // windowHandle() is null until the widget has a native window. Before openMainWindow runs, the
    // model is thus told that there is no main window at all.
    model->attention.mainWindow = [&]() -> QWindow* { return mainWindow.windowHandle(); };
    model->setUsageMode(UsageMode::solo);
    auto pane = makePane();
    // Guards the starting point: were the window already visible, the checks after the click would
    // prove nothing about opening it.
    ASSERT_FALSE(mainWindow.isVisible());
    EXPECT_EQ(textOf(pane->pairButton()), QStringLiteral("Koppeln …"));
    pane->pairButton()->click();
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(mainWindow.isVisible());
    // The pairing request ends up in the model's window state, where the main window can pick it
    // up. The settings pane does not hold it as one of its own setup sheets.
    EXPECT_TRUE(model->windowState().showsPhonePairing());
}

TEST_F(GeneralSettingsTest, TheHotspotSwitchStoresUrgentOnlyOrWait)
{
    const QString key = kelvast::meteredUploads::defaultsKey;
    {
        // Nothing stored: off; on and off again leaves "wait", not the empty value.
        auto pane = makePane();
        EXPECT_FALSE(pane->hotspotRow()->isOn());
        EXPECT_EQ(pane->hotspotRow()->titleLabel()->text(), QStringLiteral("Über Hotspot nur Wichtiges hochladen"));
        EXPECT_EQ(detailOf(pane->hotspotRow()), QStringLiteral("Aufträge und Bearbeitetes, der Rest wartet auf WLAN"));
        // The first click turns the switch on and stores "urgentOnly", the second turns it off and
        // stores "wait". Switching off writes a value rather than removing the key, so a
        // deliberate "off" stays distinguishable from a key that was not set.
        pane->hotspotRow()->switchButton()->click();
        EXPECT_EQ(defaults().string(key), QStringLiteral("urgentOnly"));
        pane->hotspotRow()->switchButton()->click();
        EXPECT_EQ(defaults().string(key), QStringLiteral("wait"));
    }
    {
        // "everything" shows on; off and on again stores "urgentOnly".
        defaults().setString(key, QStringLiteral("everything"));
        auto pane = makePane();
        EXPECT_TRUE(pane->hotspotRow()->isOn());
        // Going off and on does not bring "everything" back: the switch has two positions for
        // three stored values, and its "on" writes "urgentOnly".
        pane->hotspotRow()->switchButton()->click();
        EXPECT_EQ(defaults().string(key), QStringLiteral("wait"));
        pane->hotspotRow()->switchButton()->click();
        EXPECT_EQ(defaults().string(key), QStringLiteral("urgentOnly"));
        // Changed elsewhere, the switch follows without writing.
        defaults().setString(key, QStringLiteral("everything"));
        // The pane reacts to the changed default by moving its switch. If that movement counted as
        // a click, it would write "urgentOnly" over "everything", which the next line rules out.
        EXPECT_TRUE(pane->hotspotRow()->isOn());
        EXPECT_EQ(defaults().string(key), QStringLiteral("everything"));
        // A value the switch does not know shows as off and is left in place. Displaying a setting
        // must not alter it.
        defaults().setString(key, QStringLiteral("sometimes"));
        EXPECT_FALSE(pane->hotspotRow()->isOn());
        EXPECT_EQ(defaults().string(key), QStringLiteral("sometimes"));
    }
    // The comparison is exact and case-sensitive: "urgentOnly" and "everything" are on, while
    // "Everything" with a capital letter and the empty string are off, like "wait".
    for (const auto& [stored, on] :
         {std::pair{"wait", false}, std::pair{"urgentOnly", true}, std::pair{"everything", true}, std::pair{"", false},
          std::pair{"Everything", false}})
        EXPECT_EQ(GeneralSettings::hotspotShowsOn(QString::fromUtf8(stored)), on) << stored;
    EXPECT_FALSE(GeneralSettings::hotspotShowsOn(std::nullopt));
    EXPECT_TRUE(kelvast::platform::DefaultsKeys::isKnown(key));
}

TEST_F(GeneralSettingsTest, BothCardSwitchesAreOnForANewUserAndWriteAtOnce)
{
    auto pane = makePane();
    // Nothing has been stored at this point, so both values come from the built-in default, which
    // is on. The first click on each switch below therefore turns it off and stores false.
    EXPECT_TRUE(pane->cardRow()->isOn());
    EXPECT_TRUE(pane->notifyRow()->isOn());
    pane->notifyRow()->switchButton()->click();
    EXPECT_EQ(defaults().boolean(QStringLiteral("notifyOnCard")), false);
    pane->cardRow()->switchButton()->click();
    EXPECT_EQ(defaults().boolean(QStringLiteral("wizardOnCard")), false);
    // Written past the pane while it is open, so the notification switch has to follow the stored
    // value. It also sets up the second pane, which must find one switch on and the other off.
    defaults().setBool(QStringLiteral("notifyOnCard"), true);
    EXPECT_TRUE(pane->notifyRow()->isOn());
    // A second pane reads what the first one wrote.
    auto second = makePane();
    EXPECT_FALSE(second->cardRow()->isOn());
    EXPECT_TRUE(second->notifyRow()->isOn());
}

TEST_F(GeneralSettingsTest, EachButtonOpensItsSetupSheetAndClosingClearsIt)
{
    // The pane is created as a child of this window and is deleted with it, hence the raw pointer
    // without a delete. The press functions below may keep that pointer as long as the window
    // exists.
    QWidget window;
    window.resize(700, 1400);
    auto* pane = new GeneralSettings(model->setupFaces(), &model->pairing(), nullptr, &window);
    pane->resize(700, 1400);
    window.show();
    const struct {
        const char* name;
        std::function<void()> press;
        SetupSheet sheet;
    } cases[]{
        {"library", [pane] { pane->libraryButton()->click(); }, SetupSheet::library()},
        {"backup", [pane] { pane->backupButton()->click(); }, SetupSheet::backup()},
        {"onedrive", [pane] { pane->oneDriveRow()->connectButton()->click(); }, SetupSheet::oneDrive()},
        {"routing", [pane] { pane->changeRoutingButton()->click(); }, SetupSheet::routing()},
    };
    for (const auto& c : cases) {
        // click() works on a button that is out of sight as long as it is enabled. The call has to
        // return while the sheet is open, otherwise the checks below would not be reached.
        c.press();
        EXPECT_EQ(pane->setup(), c.sheet) << c.name;
        // A QPointer turns null when the dialog is deleted, so the later lambda cannot hold a
        // stale address if the pane drops the dialog early.
        QPointer<QDialog> dialog = pane->setupDialog();
        ASSERT_TRUE(dialog) << c.name;
        EXPECT_EQ(dialog->windowModality(), Qt::WindowModal) << c.name;
        EXPECT_EQ(dialog->parentWidget()->window(), &window) << c.name;
        ASSERT_TRUE(waitFor([&] { return dialog->isVisible(); })) << c.name;
        dialog->reject();
        // Closing finishes through the event loop, so the test waits until the dialog is gone. The
        // same pane serves all four cases, and the next button must start with no sheet open.
        ASSERT_TRUE(waitFor([&] { return !pane->setupDialog(); })) << c.name;
        EXPECT_EQ(pane->setup(), std::nullopt) << c.name;
    }
}

// ---- the personal OneDrive row ------------------------------------------------

class OneDriveSettingsTest : public AppCoreTest {
protected:
    void SetUp() override
    {
        AppCoreTest::SetUp();
        window = std::make_unique<QWidget>();
        window->resize(560, 120);
        // The window owns the row. The callback merely counts, so a click on the connect button
        // can be tested without a real sign-in.
        row = new OneDriveSettings(
            &connection, [this] { ++connects; }, window.get());
        row->resize(560, 60);
        window->show();
    }
    // Sets the account before the state, so the address is already there when the row hears that
    // the service is connected.
    void connect(const std::optional<QString>& email)
    {
        drive.setAccount(kelvast::OneDriveAccount{QStringLiteral("Mara"), email});
        drive.setState(OneDriveService::State::connected);
    }
    // Fills the menu directly instead of opening it, as an open menu would wait for input. Filling
    // replaces the earlier entries, so calling this twice does not list them twice. A separator
    // without text becomes "—", one with text is listed by its title.
    QStringList menuEntries()
    {
        row->fillMenu(row->changeMenu());
        QStringList entries;
        for (QAction* action : row->changeMenu()->actions())
            entries << (action->isSeparator() && action->text().isEmpty() ? QStringLiteral("—") : action->text());
        return entries;
    }
    // Refills the menu first, so the entry fits the service's present folders. Use the returned
    // action right away, because the next call fills the menu anew. Null means there is no entry
    // with exactly this text.
    QAction* entry(const QString& text)
    {
        row->fillMenu(row->changeMenu());
        for (QAction* action : row->changeMenu()->actions())
            if (action->text() == text)
                return action;
        return nullptr;
    }

    // The declaration order matters: the connection is built on the service and the row on the
    // connection. Members are destroyed in reverse, so the window and its row go first and the
    // service last.
    DrivenOneDrive drive;
    OneDriveConnection connection{drive};
    std::unique_ptr<QWidget> window;
    OneDriveSettings* row = nullptr;
    int connects = 0;
};

TEST_F(OneDriveSettingsTest, SignedOutOffersToConnectAndShowsTheError)
{
    EXPECT_EQ(row->titleLabel()->text(), QStringLiteral("Privat"));
    EXPECT_EQ(detailOf(row), QStringLiteral("OneDrive"));
    ASSERT_TRUE(row->statusPill());
    EXPECT_EQ(row->statusPill()->text(), QStringLiteral("Nicht verbunden"));
    EXPECT_EQ(row->statusPill()->style(), StatusPill::Style::neutral);
    EXPECT_TRUE(row->connectButton()->isVisible());
    EXPECT_FALSE(row->changeButton()->isVisible());
    EXPECT_EQ(row->connectButton()->text(), QStringLiteral("Verbinden …"));
    row->connectButton()->click();
    EXPECT_EQ(connects, 1);
    saveGrab(window.get(), QStringLiteral("OneDriveSettings-signedOut"), QSize(560, 64));

    // The error takes the place of the usual "OneDrive" line, so the row keeps its one line of
    // detail.
    drive.setLastError(QStringLiteral("Anmeldung nicht möglich: keine Verbindung"));
    EXPECT_EQ(detailOf(row), QStringLiteral("Anmeldung nicht möglich: keine Verbindung"));
    drive.setExpired(true);
    EXPECT_EQ(row->connectButton()->text(), QStringLiteral("Neu anmelden …"));
    // While signing in the whole row rests.
    drive.setState(OneDriveService::State::signingIn);
    EXPECT_FALSE(row->isEnabled());
    // The button needs no call of its own: in Qt a child of a disabled widget counts as disabled
    // too.
    EXPECT_FALSE(row->connectButton()->isEnabled());
    drive.setState(OneDriveService::State::signedOut);
    EXPECT_TRUE(row->isEnabled());
}

TEST_F(OneDriveSettingsTest, ConnectedNamesAccountAndFolderAndOffersTheFolders)
{
    connect(QStringLiteral("mara@example.com"));
    drive.setDefaultFolder(QStringLiteral("Fotos"));
    // No folder has been chosen yet, so the line names the default folder, "Fotos". Once one is
    // chosen, that one appears instead, as the folder question's test shows.
    EXPECT_EQ(detailOf(row), QStringLiteral("mara@example.com · OneDrive · Ordner „Fotos“"));
    EXPECT_EQ(row->statusPill()->text(), QStringLiteral("Verbunden"));
    EXPECT_EQ(row->statusPill()->style(), StatusPill::Style::ok);
    EXPECT_TRUE(row->changeButton()->isVisible());
    EXPECT_FALSE(row->connectButton()->isVisible());
    EXPECT_EQ(row->changeButton()->text(), QStringLiteral("Ändern …"));
    EXPECT_EQ(row->contextMenuPolicy(), Qt::CustomContextMenu);
    // No root folders: the default folder and the sign-out only.
    EXPECT_EQ(menuEntries(), (QStringList{"Ordner in OneDrive", "Wie die Bibliothek: Fotos", "—", "Abmelden …"}));
    // Handed over out of alphabetical order on purpose of the check: the menu must list "Zeta"
    // before "Alpha", keeping the service's order.
    drive.setRootFolders({QStringLiteral("Zeta"), QStringLiteral("Alpha")});
    EXPECT_EQ(menuEntries(),
              (QStringList{"Ordner in OneDrive", "Wie die Bibliothek: Fotos", "Ordner „Zeta“", "Ordner „Alpha“", "—",
                           "Abmelden …"}));
    EXPECT_TRUE(BrandMenu::isDestructive(entry(QStringLiteral("Abmelden …"))));
    saveGrab(window.get(), QStringLiteral("OneDriveSettings-connected"), QSize(560, 64));

    // Without an address the folder alone.
    drive.setAccount(kelvast::OneDriveAccount{QStringLiteral("Mara"), std::nullopt});
    EXPECT_EQ(detailOf(row), QStringLiteral("OneDrive · Ordner „Fotos“"));
}

TEST_F(OneDriveSettingsTest, TheFolderQuestionHandsTheFolderOverOnlyWhenConfirmed)
{
    connect(QStringLiteral("mara@example.com"));
    drive.setDefaultFolder(QStringLiteral("Fotos"));
    drive.setRootFolders({QStringLiteral("Archiv")});

    // Cancelled: nothing chosen, the pick is gone.
    entry(QStringLiteral("Ordner „Archiv“"))->trigger();
    // The picked folder is held by the row while the question is open. The service does not learn
    // of it until the answer is given.
    EXPECT_EQ(row->newFolder(), QStringLiteral("Archiv"));
    QMessageBox* box = row->folderQuestion();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->windowModality(), Qt::WindowModal);
    EXPECT_EQ(box->text(), QStringLiteral("In „Archiv“ sichern?"));
    EXPECT_EQ(box->informativeText(),
              QStringLiteral("Quorvel lädt dann die ganze Bibliothek noch einmal in diesen Ordner hoch."));
    saveGrab(box, QStringLiteral("OneDriveSettings-folderQuestion"));
    box->reject();
    // The box goes away through the event loop, not within reject(), so the test has to wait
    // before it looks at what the row has kept.
    ASSERT_TRUE(waitFor([&] { return !row->folderQuestion(); }));
    EXPECT_EQ(row->newFolder(), std::nullopt);
    // Still empty rather than "Fotos": the default folder is a fallback and does not count as a
    // choice.
    EXPECT_EQ(drive.chosenFolder(), std::nullopt);

    // Confirmed: the folder goes to the service and the row names it.
    entry(QStringLiteral("Ordner „Archiv“"))->trigger();
    box = row->folderQuestion();
    ASSERT_TRUE(box);
    QAbstractButton* change = buttonOf(box, QMessageBox::AcceptRole);
    ASSERT_TRUE(change);
    EXPECT_EQ(change->text(), QStringLiteral("Ordner wechseln"));
    change->click();
    ASSERT_TRUE(waitFor([&] { return drive.chosenFolder() == QStringLiteral("Archiv"); }));
    EXPECT_EQ(row->newFolder(), std::nullopt);
    // The chosen folder now outranks the default one: the same row that would name "Fotos" after
    // connecting names "Archiv".
    EXPECT_EQ(detailOf(row), QStringLiteral("mara@example.com · OneDrive · Ordner „Archiv“"));

    // The folder in use still asks, and is handed over again.
    entry(QStringLiteral("Ordner „Archiv“"))->trigger();
    box = row->folderQuestion();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->text(), QStringLiteral("In „Archiv“ sichern?"));
    drive.forgetChoiceQuietly();
    // Created after the choice was cleared and before the button is pressed, so it counts just the
    // signal caused by this confirmation.
    QSignalSpy chosen(&drive, &OneDriveService::chosenFolderChanged);
    buttonOf(box, QMessageBox::AcceptRole)->click();
    ASSERT_TRUE(waitFor([&] { return !row->folderQuestion(); }));
    EXPECT_EQ(chosen.count(), 1);
    EXPECT_EQ(drive.chosenFolder(), QStringLiteral("Archiv"));

    // The default entry picks the default folder.
    entry(QStringLiteral("Wie die Bibliothek: Fotos"))->trigger();
    // The entry stands for the default folder by its name. Confirming it stores "Fotos" as an
    // explicit choice instead of resetting the choice to none.
    EXPECT_EQ(row->newFolder(), QStringLiteral("Fotos"));
    buttonOf(row->folderQuestion(), QMessageBox::AcceptRole)->click();
    ASSERT_TRUE(waitFor([&] { return drive.chosenFolder() == QStringLiteral("Fotos"); }));
}

TEST_F(OneDriveSettingsTest, SigningOutAsksAndCallsTheServiceOnce)
{
    connect(QStringLiteral("mara@example.com"));
    entry(QStringLiteral("Abmelden …"))->trigger();
    EXPECT_TRUE(row->confirmsSignOut());
    QMessageBox* box = row->signOutQuestion();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->text(), QStringLiteral("Von OneDrive abmelden?"));
    EXPECT_EQ(box->informativeText(),
              QStringLiteral("Uploads halten an, und keine Karte wird mehr frei, bis du dich wieder anmeldest."));
    saveGrab(box, QStringLiteral("OneDriveSettings-signOutQuestion"));
    // Cancelled: still connected.
    box->reject();
    ASSERT_TRUE(waitFor([&] { return !row->signOutQuestion(); }));
    EXPECT_FALSE(row->confirmsSignOut());
    // Merely asking must not reach the service. The counter stays at 0 until the destructive
    // button is pressed, and then has to be exactly 1.
    EXPECT_EQ(drive.signOuts, 0);
    EXPECT_TRUE(drive.isConnected());

    entry(QStringLiteral("Abmelden …"))->trigger();
    QAbstractButton* signOut = buttonOf(row->signOutQuestion(), QMessageBox::DestructiveRole);
    ASSERT_TRUE(signOut);
    EXPECT_EQ(signOut->text(), QStringLiteral("Abmelden"));
    signOut->click();
    ASSERT_TRUE(waitFor([&] { return !row->signOutQuestion(); }));
    EXPECT_EQ(drive.signOuts, 1);
    // The row turns into its signed-out form.
    EXPECT_EQ(row->statusPill()->text(), QStringLiteral("Nicht verbunden"));
    EXPECT_TRUE(row->connectButton()->isVisible());
}

// ---- the home time zone ---------------------------------------------------------

class HomeTimeRowTest : public AppCoreTest {};

TEST_F(HomeTimeRowTest, TheLabelNamesTheCityAndTheGermanShortName)
{
    // Checks the helper itself against a known name first, because the table below builds some of
    // its expected labels with it.
    EXPECT_EQ(icuShortName(QStringLiteral("Europe/Berlin")), QStringLiteral("MEZ"));
    // The label takes the last non-empty part of the identifier and turns underscores into spaces:
    // "America/Argentina/Buenos_Aires" becomes "Buenos Aires". Short names other than MEZ are
    // asked from ICU, since they depend on its data. "Europe/Atlantis//" skips its empty ends and
    // gives "Atlantis", while "///" has no part left and gives an empty label.
    const struct {
        const char* identifier;
        QString label;
    } cases[]{
        {"Europe/Berlin", QStringLiteral("Berlin (MEZ)")},
        {"America/New_York", QStringLiteral("New York (") + icuShortName(QStringLiteral("America/New_York")) + ")"},
        {"America/Argentina/Buenos_Aires",
         QStringLiteral("Buenos Aires (") + icuShortName(QStringLiteral("America/Argentina/Buenos_Aires")) + ")"},
        // Unknown to ICU: the last part alone.
        {"Mars/Olympus_Mons", QStringLiteral("Olympus Mons")},
        {"Europe/Atlantis//", QStringLiteral("Atlantis")},
        {"", QString()},
        {"///", QString()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HomeTimeRow::homeTimeLabel(QString::fromUtf8(c.identifier)), c.label) << c.identifier;
}

TEST_F(HomeTimeRowTest, TheMatchesOfAQuery)
{
    // Empty: the first 40 "Europe/" zones in ICU's order.
    QStringList europe;
    // Builds the expected list from ICU at run time, so an update of its zone data changes both
    // sides of the comparison alike.
    for (const QString& zone : icuLocationZones())
        if (zone.startsWith(QStringLiteral("Europe/")) && europe.size() < 40)
            europe << zone;
    EXPECT_EQ(HomeTimeRow::matches(QString()), europe);
    EXPECT_EQ(HomeTimeRow::matches(QStringLiteral("york")), QStringList{QStringLiteral("America/New_York")});
    EXPECT_EQ(HomeTimeRow::matches(QStringLiteral("YORK")), QStringList{QStringLiteral("America/New_York")});
    // The search runs over the raw identifier, not over the label. "new_york" is part of
    // "America/New_York", whereas "new york" with a space occurs in no identifier and finds
    // nothing.
    EXPECT_EQ(HomeTimeRow::matches(QStringLiteral("new_york")), QStringList{QStringLiteral("America/New_York")});
    EXPECT_TRUE(HomeTimeRow::matches(QStringLiteral("new york")).isEmpty());
    EXPECT_TRUE(HomeTimeRow::matches(QStringLiteral("Atlantis")).isEmpty());
    // Other zones may contain these letters, so the list need not be empty. It must merely be free
    // of the "Etc/" group.
    for (const QString& zone : HomeTimeRow::matches(QStringLiteral("etc")))
        EXPECT_FALSE(zone.startsWith(QStringLiteral("Etc/"))) << zone.toStdString();
    EXPECT_TRUE(HomeTimeRow::matches(QStringLiteral("utc")).isEmpty());
    EXPECT_TRUE(HomeTimeRow::matches(QStringLiteral("gmt")).isEmpty());
    const QStringList a = HomeTimeRow::matches(QStringLiteral("a"));
    EXPECT_EQ(a.size(), 40);
    // In ICU's order.
    QStringList withA;
    // Repeats the search's rules independently: the identifier has a slash, does not belong to
    // "Etc/", and contains the letter in either case. The region counts as well, so each "Africa/"
    // zone matches "a" whatever its city is called.
    for (const QString& zone : icuLocationZones())
        if (zone.contains(u'/') && !zone.startsWith(QStringLiteral("Etc/")) && zone.contains(u'a', Qt::CaseInsensitive))
            withA << zone;
    EXPECT_EQ(a, withA.mid(0, 40));
}

TEST_F(HomeTimeRowTest, ThePopoverFindsACityAndStoresIt)
{
    QWidget window;
    window.resize(560, 400);
    auto* row = new HomeTimeRow(&window);
    row->resize(540, 50);
    window.show();
    // A new user: Berlin.
    EXPECT_EQ(row->titleLabel()->text(), QStringLiteral("Heimatzeit"));
    EXPECT_EQ(detailOf(row), QStringLiteral("Berlin (MEZ)"));
    EXPECT_EQ(textOf(row->changeButton()), QStringLiteral("Ändern …"));

    row->changeButton()->click();
    // The picking state is set within the click, while the popover may appear a moment later. That
    // is why the first is asserted at once and the second is waited for.
    ASSERT_TRUE(row->isPicking());
    ASSERT_TRUE(waitFor([&] { return row->popover()->isVisible(); }));
    EXPECT_EQ(row->searchField()->placeholderText(), QStringLiteral("Stadt suchen"));
    EXPECT_EQ(row->matchList()->height(), HomeTimeRow::listHeight);
    EXPECT_EQ(row->matchList()->count(), HomeTimeRow::matches(QString()).size());
    // Sends real key presses, so the list has to narrow through the field's own change signal,
    // just as it does when somebody types.
    QTest::keyClicks(row->searchField(), QStringLiteral("york"));
    EXPECT_EQ(row->query(), QStringLiteral("york"));
    ASSERT_EQ(row->matchList()->count(), 1);
    const QString newYork = HomeTimeRow::homeTimeLabel(QStringLiteral("America/New_York"));
    // The expected label comes from the code under test. This line makes sure it is a sensible one
    // before the list entry is compared with it.
    EXPECT_TRUE(newYork.startsWith(QStringLiteral("New York (")));
    EXPECT_EQ(row->matchList()->item(0)->text(), newYork);
    saveGrab(row->popover(), QStringLiteral("HomeTimeRow-popover"));

    // Choosing stores at once and closes; the search text stays.
    QListWidgetItem* item = row->matchList()->item(0);
    // Item views receive mouse events on their viewport, and visualItemRect() uses the viewport's
    // coordinates. A click sent to the list itself would miss the item.
    QTest::mouseClick(row->matchList()->viewport(), Qt::LeftButton, {},
                      row->matchList()->visualItemRect(item).center());
    ASSERT_TRUE(waitFor([&] { return !row->isPicking(); }));
    // What is stored is the zone's identifier, not the label, because "New York (…)" could not be
    // turned back into a zone.
    EXPECT_EQ(defaults().string(HomeTimeRow::defaultsKey()), QStringLiteral("America/New_York"));
    EXPECT_EQ(detailOf(row), newYork);
    row->changeButton()->click();
    ASSERT_TRUE(row->isPicking());
    EXPECT_EQ(row->searchField()->text(), QStringLiteral("york"));
    // No match: an empty list.
    row->searchField()->setText(QStringLiteral("new york"));
    EXPECT_EQ(row->matchList()->count(), 0);
    // A click outside (dismissal) changes nothing.
    row->popover()->close();
    ASSERT_TRUE(waitFor([&] { return !row->isPicking(); }));
    EXPECT_EQ(defaults().string(HomeTimeRow::defaultsKey()), QStringLiteral("America/New_York"));
    // Dismissing keeps the search text just as choosing does, so the query outlives the popover in
    // both cases.
    EXPECT_EQ(row->query(), QStringLiteral("new york"));
}

TEST_F(HomeTimeRowTest, AnUnknownStoredZoneShowsItsLastPartAndIsKept)
{
    defaults().setString(HomeTimeRow::defaultsKey(), QStringLiteral("Mars/Olympus_Mons"));
    // Built after the value was stored, so its constructor meets the unknown zone. The check below
    // shows that it does not replace it with Berlin, the default for a new user.
    HomeTimeRow row;
    EXPECT_EQ(detailOf(&row), QStringLiteral("Olympus Mons"));
    EXPECT_EQ(defaults().string(HomeTimeRow::defaultsKey()), QStringLiteral("Mars/Olympus_Mons"));
    // Changed elsewhere, the row follows.
    defaults().setString(HomeTimeRow::defaultsKey(), QStringLiteral("Europe/Berlin"));
    EXPECT_EQ(detailOf(&row), QStringLiteral("Berlin (MEZ)"));
}

} // namespace detail_generalsettingstest

} // namespace quorvel::testing
