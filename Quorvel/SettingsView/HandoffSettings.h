#pragma once

// The hand-off pane of the settings window: which program photos open in
// (videos always go to DaVinci Resolve), the Edits connection, the export
// folder, the export watch section and the appointment reminders. The
// settings live in the user defaults ("photoEditor", "remindersEnabled"),
// the export folder in the workflow store and the Edits key in the
// keychain; the pane keeps only the setup sheet it shows over the window
// (the Edits connect sheet, the export folder sheet).

#include "Quorvel/SetupSteps/SetupSheetDialog.h"
#include "Quorvel/WindowState/WindowSheets.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class QAbstractButton;
class QLabel;

namespace quorvel {

class ExportWatchSection;
class PlaceRow;
class SettingsLabeledRow;
class SettingsSection;
class SettingsSections;
class SettingsToggleRow;
class ViewSegment;

class HandoffSettings : public QWidget {
    Q_OBJECT
public:
    /// "remindersEnabled".
    static QString remindersKey();

    explicit HandoffSettings(const SetupFaces& faces, QWidget* parent = nullptr);

    SettingsSections* sections() const { return m_sections; }
    /// "Programme": the photo program, the video program and Edits.
    SettingsSection* programsSection() const { return m_programs; }
    ViewSegment* photoEditorPicker() const { return m_photoEditor; }
    /// "Fotos öffnen in", and under it, as the hand-offs say it, which of
    /// the programs this computer does not have.
    SettingsLabeledRow* photoRow() const { return m_photoRow; }
    SettingsLabeledRow* videoRow() const { return m_video; }
    PlaceRow* editsRow() const { return m_editsRow; }
    QAbstractButton* editsButton() const { return m_editsButton; }
    /// "Ordner": the export folder.
    SettingsSection* foldersSection() const { return m_folders; }
    PlaceRow* exportFolderRow() const { return m_exportFolder; }
    QAbstractButton* exportFolderButton() const { return m_exportFolderButton; }
    ExportWatchSection* exportWatchSection() const { return m_exportWatch; }
    /// "Termine".
    SettingsToggleRow* remindersRow() const { return m_reminders; }

    /// The setup sheet the pane shows; setting one opens it over the window
    /// (as in the general pane; `show` stays the widget's own).
    const std::optional<SetupSheet>& setup() const { return m_setup; }
    void setSetup(const std::optional<SetupSheet>& sheet);
    QDialog* setupDialog() const { return m_setupDialog; }

private:
    void refreshPhotoEditor();
    void refreshEdits();
    void refreshExportFolder();
    void refreshReminders();

    SetupPointer m_model;
    SettingsSections* m_sections = nullptr;
    SettingsSection* m_programs = nullptr;
    ViewSegment* m_photoEditor = nullptr;
    SettingsLabeledRow* m_photoRow = nullptr;
    SettingsLabeledRow* m_video = nullptr;
    PlaceRow* m_editsRow = nullptr;
    QAbstractButton* m_editsButton = nullptr;
    SettingsSection* m_folders = nullptr;
    PlaceRow* m_exportFolder = nullptr;
    QAbstractButton* m_exportFolderButton = nullptr;
    ExportWatchSection* m_exportWatch = nullptr;
    SettingsSection* m_appointments = nullptr;
    SettingsToggleRow* m_reminders = nullptr;
    std::optional<SetupSheet> m_setup;
    QPointer<SetupSheetDialog> m_setupDialog;
};

} // namespace quorvel
