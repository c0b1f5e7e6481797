/*
 * Builds the hand-off pane and ties its rows to the stores they show. The photo picker and the
 * reminder switch write straight to their settings, while the Edits key and the export folder are
 * changed in setup sheets opened through setSetup. Changes come back as signals, and each one
 * calls the refresh method of its row, which reads the stored state anew; so a change made
 * elsewhere shows here by the same path as one made in the pane. At the end of the constructor the
 * refresh methods run once to fill the rows.
 */
#include "Quorvel/SettingsView/HandoffSettings.h"

#include "Quorvel/AppBoot/PlaceLabel.h"
#include "Quorvel/Components/Navigation.h"
#include "Quorvel/Design/Font.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/Text.h"
#include "Quorvel/EditorApp/EditorApp.h"
#include "Quorvel/EditsBridge/EditsConnectionModel.h"
#include "Quorvel/ReminderScheduler/ReminderScheduler.h"
#include "Quorvel/SettingsChrome/SettingsRows.h"
#include "Quorvel/SettingsChrome/SettingsSections.h"
#include "Quorvel/SettingsView/ExportWatchSettings.h"
#include "Quorvel/WorkflowStore/WorkflowReadingsModel.h"
#include "core/PlatformWords.h"

#include <QLabel>
#include <QLocale>
#include <QVBoxLayout>

#include <iterator>

namespace quorvel {

namespace detail_handoffsettings {

/// The two photo programs of the picker, in its order.
constexpr EditorApp photoPrograms[] = {EditorApp::lightroomClassic, EditorApp::lightroom};

} // namespace detail_handoffsettings

QString HandoffSettings::remindersKey()
{
    return QStringLiteral("remindersEnabled");
}

HandoffSettings::HandoffSettings(const SetupFaces& faces, QWidget* parent) : QWidget(parent), m_model(faces)
{
    setObjectName(QStringLiteral("HandoffSettings"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_sections = new SettingsSections(this);
    layout->addWidget(m_sections);

    // Programme: the photo program, videos, Edits.
    m_programs = m_sections->addSection(QStringLiteral("Programme"));
    QStringList programs;
    // The segments are made from the same array that the click handler and refreshPhotoEditor
    // index, so segment 0 is the first program and segment 1 the second. A program added to the
    // array needs no change in these three places.
    for (const EditorApp app : detail_handoffsettings::photoPrograms)
        programs << label(app);
    m_photoEditor = new ViewSegment(programs);
    m_photoEditor->setObjectName(QStringLiteral("photoEditorPicker"));
    m_photoEditor->setAccessibleDescription(QStringLiteral("Fotos öffnen in"));
    // The handler just stores the program; the selection is set by refreshPhotoEditor when the
    // change is reported, so the picker follows the stored value.
    connect(m_photoEditor, &SelectionControl::selectionRequested, this, [](int index) {
        // The index is checked before it reaches the array: with two programs 0 and 1 pass, while
        // -1 and 2 are dropped and nothing is stored.
        if (index < 0 || index >= int(std::size(detail_handoffsettings::photoPrograms)))
            return;
        setPhotoEditor(detail_handoffsettings::photoPrograms[index]);
    });
    m_photoRow = new SettingsLabeledRow({QStringLiteral("Fotos öffnen in")}, m_photoEditor);
    m_programs->add(m_photoRow);
    QLabel* video = makeLabel(label(EditorApp::davinci), Font::text(14), Palette::inkMuted());
    m_video = m_programs->add(new SettingsLabeledRow({QStringLiteral("Videos öffnen in")}, video));

    auto* connectEdits = new SettingsButton(QStringLiteral("Verbinden …"));
    m_editsButton = connectEdits;
    m_editsRow = m_programs->add(new PlaceRow(QStringLiteral("Edits"), QString(), std::nullopt, connectEdits));
    connect(connectEdits, &QAbstractButton::clicked, this, [this] { setSetup(SetupSheet::edits()); });

    // Ordner: where the editing programs export to.
    m_folders = m_sections->addSection(QStringLiteral("Ordner"));
    auto* exportButton = new SettingsButton(QStringLiteral("Wählen …"));
    m_exportFolderButton = exportButton;
    m_exportFolder =
        m_folders->add(new PlaceRow(QStringLiteral("Export-Ordner"), QString(), std::nullopt, exportButton));
    connect(exportButton, &QAbstractButton::clicked, this, [this] { setSetup(SetupSheet::exportFolder()); });

    // What the export watch looks at.
    m_exportWatch = new ExportWatchSection(m_model.exportWatch());
    m_sections->addSectionWidget(m_exportWatch);

    // Termine.
    m_appointments = m_sections->addSection(QStringLiteral("Termine"));
    m_reminders = m_appointments->add(new SettingsToggleRow(
        {QStringLiteral("An Termine erinnern"), QStringLiteral("Am Vortag um 18 Uhr und am Tag um 9 Uhr")},
        ReminderScheduler::remindersEnabled()));
    connect(m_reminders, &SettingsToggleRow::toggled, this, [](bool on) {
        // refreshReminders moves the switch without blocking its signals. If another window turns
        // reminders off, setOn(false) may arrive here as a toggle, finds false already stored and
        // writes nothing, so no change chases the next.
        if (ReminderScheduler::remindersEnabled() != on)
            ReminderScheduler::setRemindersEnabled(on);
    });

    connectPhotoEditorChanges(this, [this] { refreshPhotoEditor(); });
    ReminderScheduler::connectRemindersEnabledChanges(this, [this] { refreshReminders(); });
    // Verification and a check are reported separately, yet both can alter the status, and both
    // lead to the one method that works it out. Without this model the row takes no updates.
    if (EditsConnectionModel* edits = m_model.edits()) {
        edits->connectVerifiedChanges(this, [this] { refreshEdits(); });
        edits->connectCheckChanges(this, [this] { refreshEdits(); });
    }
    if (WorkflowReadingsModel* workflow = m_model.workflow())
        workflow->connectExportFolderChanges(this, [this] { refreshExportFolder(); });
    // The connections above report later changes, so the present state is fetched here. The
    // reminder switch is left out because it received its stored value when it was made.
    refreshPhotoEditor();
    refreshEdits();
    refreshExportFolder();
}

// Opening the Edits sheet stores it and presents it; closing it comes back through the callback
// with an empty value, which differs from m_setup, is stored and leads to the Edits refresh at the
// end. A further empty value changes nothing and returns at the first test.
void HandoffSettings::setSetup(const std::optional<SetupSheet>& sheet)
{
    if (sheet == m_setup)
        return;
    m_setup = sheet;
    // Over the settings window; closed in any way, no setup sheet is open.
    presentSetupSheet(m_setupDialog, m_setup, m_model.faces(), this,
                      [this](const std::optional<SetupSheet>& next) { setSetup(next); });
    // A sheet may have stored a key, which the bridge does not announce.
    if (!m_setup)
        refreshEdits();
}

void HandoffSettings::refreshPhotoEditor()
{
    // Lightroom Classic and Lightroom have no Linux version: the row says so
    // in the words of the hand-off, whose answer would be the same.
    QStringList missing;
    // Collects the names in picker order. With both missing, the German list joins them with „und“
    // into one sentence; with none missing, the row gets an empty list of details.
    for (const EditorApp app : detail_handoffsettings::photoPrograms)
        if (!isInstalled(app))
            missing << label(app);
    QStringList details;
    if (!missing.isEmpty())
        details << QLocale(QLocale::German).createSeparatedList(missing) + QStringLiteral(" gibt es auf ")
                + kelvast::PlatformWords::word(QStringLiteral("diesem Mac")) + QStringLiteral(" nicht.");
    m_photoRow->setDetails(details);
    const EditorApp stored = storedPhotoEditor();
    // A stored program that is not in the picker's array leaves the index at 0, so the first
    // segment is marked. With the second program stored, the loop sets 1. Showing this fallback
    // stores nothing.
    int index = 0;
    for (int i = 0; i < int(std::size(detail_handoffsettings::photoPrograms)); ++i)
        if (detail_handoffsettings::photoPrograms[i] == stored)
            index = i;
    m_photoEditor->setSelection(index);
}

void HandoffSettings::refreshEdits()
{
    EditsConnectionModel* edits = m_model.edits();
    // Without the connection model the row keeps the button text from the constructor and gets no
    // status.
    if (!edits)
        return;
    // The key is read merely to see whether there is one; its text does not reach the row.
    const bool hasToken = !edits->editsToken().isEmpty();
    // The order of the tests decides: a verified connection wins over a key that is just stored. A
    // key without verification reads „Schlüssel eingetragen“, and no key and no verification reads
    // „Nicht verbunden“.
    if (edits->editsConnection().verified)
        m_editsRow->setStatus(SettingsStatus{QStringLiteral("Verbunden"), StatusPill::Style::ok});
    else if (hasToken)
        m_editsRow->setStatus(SettingsStatus{QStringLiteral("Schlüssel eingetragen"), StatusPill::Style::neutral});
    else
        m_editsRow->setStatus(SettingsStatus{QStringLiteral("Nicht verbunden"), StatusPill::Style::neutral});
    // The button goes by the key alone, not by the verification, so a stored key that was not
    // verified already offers „Neu verbinden …“.
    m_editsButton->setText(hasToken ? QStringLiteral("Neu verbinden …") : QStringLiteral("Verbinden …"));
}

void HandoffSettings::refreshExportFolder()
{
    const WorkflowReadingsModel* workflow = m_model.workflow();
    // A missing workflow model is treated like a folder not chosen yet, so detail and button
    // always agree with each other.
    const std::optional<QString> folder = workflow ? workflow->exportFolder() : std::nullopt;
    m_exportFolder->setDetail(folder ? placeLabel(*folder) : QStringLiteral("Noch nicht gewählt"));
    m_exportFolderButton->setText(folder ? QStringLiteral("Ändern …") : QStringLiteral("Wählen …"));
}

void HandoffSettings::refreshReminders()
{
    // This may raise toggled; the handler in the constructor compares with the stored value and so
    // does not write it again.
    m_reminders->setOn(ReminderScheduler::remindersEnabled());
}

} // namespace quorvel
