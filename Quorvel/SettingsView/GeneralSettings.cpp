/*
 * Builds the pane section by section and keeps its rows in step with the models behind them. The
 * constructor creates the rows, connects the change signals of the stores and then calls
 * refreshPhone and refreshPlaces once by hand. Clicks that need a setup sheet, the cloud section's
 * included, go through setSetup, which holds the one open sheet; the switches write their setting
 * straight from the toggled signal. Without a setup model just the section about the computer is
 * built, so the members of the other sections stay null and the accessors and callbacks must cope
 * with that.
 */
#include "Quorvel/SettingsView/GeneralSettings.h"

#include "Quorvel/AppBoot/PlaceLabel.h"
#include "Quorvel/AppModel/SetupPlacesModel.h"
#include "Quorvel/AppUpdates/AppUpdates.h"
#include "Quorvel/CardRoad/CardSheetSetting.h"
#include "Quorvel/LibraryStore/LibraryReadingsModel.h"
#include "Quorvel/Notifier/Notifier.h"
#include "Quorvel/PhonePairing/PhonePairingSheet.h"
#include "Quorvel/SettingsChrome/LoginItemToggle.h"
#include "Quorvel/SettingsChrome/SettingsRows.h"
#include "Quorvel/SettingsChrome/SettingsSections.h"
#include "Quorvel/SettingsView/AccountRow.h"
#include "Quorvel/SettingsView/CloudAccountsSection.h"
#include "Quorvel/SettingsView/HomeTimeRow.h"
#include "Quorvel/SettingsView/UnsplashSection.h"
#include "Quorvel/SetupSteps/SetupSheetDialog.h"
#include "Quorvel/SetupSteps/WorkSetupChoice.h"
#include "Quorvel/WindowState/SetupWindowModel.h"
#include "core/PlatformWords.h"

#include <QDialog>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <QWindow>

namespace quorvel {

namespace detail_generalsettings {

// Used for the first button text and again at each refresh, so both places speak the same words:
// false gives „Wählen …“, true gives „Ändern …“.
QString chooseOrChange(bool chosen)
{
    return chosen ? QStringLiteral("Ändern …") : QStringLiteral("Wählen …");
}

/// Shows a stored value on a switch without writing it back.
void showOn(SettingsToggleRow* row, bool on)
{
    // A null row is accepted because the hotspot switch is not built without a setup model, while
    // its change callback is connected in either case.
    if (!row || row->isOn() == on)
        return;
    // The signals of the switch stay blocked until the end of the function. A value that came from
    // the store is therefore not sent back to it as if the user had moved the switch.
    const QSignalBlocker quiet(row->switchButton());
    row->setOn(on);
}

} // namespace detail_generalsettings

bool GeneralSettings::hotspotShowsOn(const std::optional<QString>& metered)
{
    // An empty optional compares unequal to any text, so nothing stored gives false without a test
    // of its own. The comparison is exact: „urgentOnly“ gives true, „urgentonly“ gives false.
    return metered == QStringLiteral("urgentOnly") || metered == QStringLiteral("everything");
}

// The order of the calls is the order on screen. Each change signal is connected after the rows
// its callback touches exist, and the first refresh follows the connections because those report
// later changes, not the present state.
GeneralSettings::GeneralSettings(const SetupFaces& faces, PhonePairingModel* pairing, AppUpdates* updates,
                                 QWidget* parent)
    : QWidget(parent), m_model(faces), m_pairing(pairing)
{
    SetupModel* const model = faces.setup;
    setObjectName(QStringLiteral("GeneralSettings"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_sections = new SettingsSections(this);
    layout->addWidget(m_sections);

    if (model) {
        // 1. The Quorvel-Konto; its buttons open the sign-in and the deletion
        // sheet over the settings window.
        m_account = m_sections->addSection(QStringLiteral("Konto"));
        m_accountRow = new AccountRow(
            faces.account, [this] { setSetup(SetupSheet::account()); },
            [this] { setSetup(SetupSheet::deleteAccount()); });
        m_account->addBlock(m_accountRow);
        m_usageMode = m_account->add(new UsageModeRow(faces.workingMode));

        // 2. The two places every recording lives in.
        m_places = m_sections->addSection(QStringLiteral("Orte"));
        // The text false stands for is a start value; refreshPlaces, called below, sets the one
        // that fits the stored folder. The same holds for the backup button.
        m_libraryButton = new SettingsButton(detail_generalsettings::chooseOrChange(false));
        m_libraryRow =
            m_places->add(new PlaceRow(QStringLiteral("Bibliothek"), QString(), std::nullopt, m_libraryButton));
        connect(m_libraryButton, &QAbstractButton::clicked, this, [this] { setSetup(SetupSheet::library()); });
        m_backupButton = new SettingsButton(detail_generalsettings::chooseOrChange(false));
        m_backupRow = m_places->add(new PlaceRow(QStringLiteral("Backup"), QString(), std::nullopt, m_backupButton));
        connect(m_backupButton, &QAbstractButton::clicked, this, [this] { setSetup(SetupSheet::backup()); });
        if (faces.library)
            faces.library->connectFolderChanges(this, [this] { refreshPlaces(); });
        if (faces.places)
            faces.places->connectBackupChanges(this, [this] { refreshPlaces(); });
        refreshPlaces();

        // 3. The cloud accounts.
        m_cloud = new CloudAccountsSection(faces, [this](const SetupSheet& sheet) { setSetup(sheet); });
        m_sections->addSectionWidget(m_cloud);

        // 4. The Unsplash account.
        m_unsplash = new UnsplashSection(faces.workingMode, faces.account, faces.unsplash);
        m_sections->addSectionWidget(m_unsplash);

        // 5. On the road.
        m_road = m_sections->addSection(QStringLiteral("Unterwegs"));
        auto* pair = new SettingsButton(QStringLiteral("Koppeln …"));
        m_pair = pair;
        m_phone = m_road->add(new PlaceRow(QStringLiteral("iPhone"), QString(), std::nullopt, pair));
        // The context object belongs to the model, not to the pane, so the connection ends when
        // that object is destroyed and the captured model pointer is not used after it. The window
        // model is held in its own pointer type and tested before use.
        connect(pair, &QAbstractButton::clicked, model->setupModelObject(),
                [model, window = SetupWindowPointer(faces.window)] {
                    // The sheet opens over the main window, so that comes forward
                    // first, and Quorvel to the front with it.
                    model->activateApplication();
                    // Inside this block the name means the main QWindow and hides the captured
                    // window model; after the block it means the window model again, which is told
                    // to show the pairing.
                    if (QWindow* window = model->mainWindow()) {
                        window->raise();
                        window->requestActivate();
                    }
                    if (window)
                        window->setShowsPhonePairing(true);
                });
        m_homeTime = m_road->add(new HomeTimeRow);
        // Any setting but wait shows the switch on. A stored everything therefore appears as on
        // and stays stored until the user moves the switch: off then writes wait, and on writes
        // urgentOnly.
        m_hotspot =
            m_road->add(new SettingsToggleRow({QStringLiteral("Über Hotspot nur Wichtiges hochladen"),
                                               QStringLiteral("Aufträge und Bearbeitetes, der Rest wartet auf WLAN")},
                                              meteredUploadSetting() != kelvast::MeteredUploads::wait));
        connect(m_hotspot, &SettingsToggleRow::toggled, this, [](bool on) {
            setMeteredUploadSetting(on ? kelvast::MeteredUploads::urgentOnly : kelvast::MeteredUploads::wait);
        });
        if (faces.workingMode)
            faces.workingMode->connectUsageModeChanges(this, [this] { refreshPhone(); });
        // The phone row depends on two sources, the usage mode for its visibility and the pairing
        // for its last contact, so both call the same refresh.
        if (pairing)
            pairing->connectWorkbenchLastPhoneChanges(this, [this] { refreshPhone(); });
        refreshPhone();
    }

    // 6. What this computer does by itself.
    m_computer = m_sections->addSection(
        QStringLiteral("Auf ") + kelvast::PlatformWords::word(QStringLiteral("diesem Mac")),
        QStringLiteral(
            "Quorvel löscht und überschreibt nie: nicht in der Bibliothek, nicht im Backup, in keinem Konto."));
    m_card = m_computer->add(new SettingsToggleRow({QStringLiteral("„SD-Karte“ öffnen, wenn eine Karte steckt")},
                                                   CardSheetSetting::sheetOnCard()));
    connect(m_card, &SettingsToggleRow::toggled, this, [](bool on) { CardSheetSetting::setSheetOnCard(on); });
    m_notify = m_computer->add(
        new SettingsToggleRow({QStringLiteral("Mitteilungen zum Sichern"),
                               QStringLiteral("Karte steckt, Karte frei, Sichern fertig oder angehalten")},
                              Notifier::noticesEnabled()));
    connect(m_notify, &SettingsToggleRow::toggled, this, [](bool on) { Notifier::setNoticesEnabled(on); });
    m_loginItem = m_computer->add(new LoginItemToggle);

    // Without a feed neither the switch nor the check button is made, and updateRow and
    // checkButton return null.
    if (updates && updates->hasFeed()) {
        m_update = m_computer->add(
            new SettingsToggleRow({QStringLiteral("Automatisch nach Updates suchen"),
                                   QStringLiteral("Einmal am Tag, installiert wird erst nach Rückfrage")},
                                  updates->automaticallyChecks()));
        connect(m_update, &SettingsToggleRow::toggled, updates, &AppUpdates::setAutomaticallyChecks);
        auto* check = new SettingsButton(QStringLiteral("Nach Updates suchen …"));
        m_check = check;
        // Set once by hand, since canCheckChanged tells of later changes only. With the button as
        // context, the connection below ends with the button or with the updates object, whichever
        // goes first.
        check->setEnabled(updates->canCheck());
        connect(updates, &AppUpdates::canCheckChanged, check,
                [check, updates] { check->setEnabled(updates->canCheck()); });
        connect(check, &QAbstractButton::clicked, updates, &AppUpdates::checkForUpdates);
        m_computer->add(new SettingsLabeledRow({QStringLiteral("Updates")}, check));
    }

    // Another window may change the stored switches.
    CardSheetSetting::connectSheetOnCardChanges(
        this, [this] { detail_generalsettings::showOn(m_card, CardSheetSetting::sheetOnCard()); });
    Notifier::connectNoticesEnabledChanges(
        this, [this] { detail_generalsettings::showOn(m_notify, Notifier::noticesEnabled()); });
    // The callback reads the setting anew instead of taking a value along, and applies the same
    // test against wait as the constructor, so both show one state alike.
    connectMeteredUploadChanges(this, [this] {
        detail_generalsettings::showOn(m_hotspot, meteredUploadSetting() != kelvast::MeteredUploads::wait);
    });
}

SettingsSection* GeneralSettings::accountsSection() const
{
    // The conversion to the base class needs the full type, which the header merely declares; that
    // is why this accessor stands here. A null section stays null.
    return m_cloud;
}

OneDriveSettings* GeneralSettings::oneDriveRow() const
{
    // This accessor and the three below ask the cloud section, which exists only with a setup
    // model; without one they answer null instead of reaching through a null pointer.
    return m_cloud ? m_cloud->oneDriveRow() : nullptr;
}

PlaceRow* GeneralSettings::routingRow() const
{
    return m_cloud ? m_cloud->routingRow() : nullptr;
}

QAbstractButton* GeneralSettings::changeRoutingButton() const
{
    return m_cloud ? m_cloud->changeRoutingButton() : nullptr;
}

CloudTargetRows* GeneralSettings::targetRows() const
{
    return m_cloud ? m_cloud->targetRows() : nullptr;
}

void GeneralSettings::setSetup(const std::optional<SetupSheet>& sheet)
{
    // A second click for the sheet already shown ends here, and so does a repeated report that no
    // sheet is open. This keeps the callback handed over below from going round in circles.
    if (sheet == m_setup)
        return;
    // Stored before the sheet is presented, so that a call coming back through the callback is
    // compared with the new state, not the old one.
    m_setup = sheet;
    // Over the settings window; closed in any way, no setup sheet is open.
    presentSetupSheet(m_setupDialog, m_setup, m_model.faces(), this,
                      [this](const std::optional<SetupSheet>& next) { setSetup(next); });
}

void GeneralSettings::refreshPhone()
{
    WorkingModeModel* const working = m_model.workingMode();
    // Without a working mode there is nothing to decide the visibility by, and the row stays as it
    // was built, with an empty detail.
    if (!working || !m_road)
        return;
    const bool shows =
        kelvast::ModeProfile::forMode(working->usageMode()).shows(kelvast::ModeProfile::Area::assignments);
    // Hiding the row and moving the mark of the first row belong together: with assignments shown,
    // the phone row is first and setFirst gets false; without them it gets true.
    m_phone->setVisible(shows);
    // Without the iPhone row the home time row is the section's top row.
    if (auto* frame = qobject_cast<SettingsRowFrame*>(m_homeTime->parentWidget()))
        frame->setFirst(!shows);
    // A missing pairing model counts like a phone never seen. The time is passed in UTC and taken
    // at this call.
    m_phone->setDetail(PhonePairingSheet::lastContactLine(m_pairing ? m_pairing->workbenchLastPhone() : std::nullopt,
                                                          QDateTime::currentDateTimeUtc()));
}

void GeneralSettings::refreshPlaces()
{
    // Both rows exist by the first call, because the constructor builds them before it connects
    // the signals that lead here.
    if (!m_model || !m_places)
        return;
    const LibraryReadingsModel* readings = m_model.library();
    // No readings model and no chosen folder lead to the same empty value. With a library chosen
    // and no backup, for instance, the first button reads „Ändern …“ and the second „Wählen …“.
    const std::optional<QString> library = readings ? readings->folder() : std::nullopt;
    m_libraryRow->setDetail(library ? placeLabel(*library) : QStringLiteral("Noch nicht gewählt"));
    m_libraryButton->setText(detail_generalsettings::chooseOrChange(library.has_value()));
    // The two texts differ in width, so the layout is told to ask the button for its size again.
    m_libraryButton->updateGeometry();
    const SetupPlacesModel* places = m_model.places();
    const std::optional<QString> backup = places ? places->backupFolder() : std::nullopt;
    m_backupRow->setDetail(backup ? placeLabel(*backup) : QStringLiteral("Noch keins eingerichtet"));
    m_backupButton->setText(detail_generalsettings::chooseOrChange(backup.has_value()));
    m_backupButton->updateGeometry();
}

} // namespace quorvel
