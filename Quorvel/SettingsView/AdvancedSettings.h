#pragma once

// The advanced pane: switching the local assistant server on and off and
// copying what Claude Code and the terminal need to reach it, renewing its
// key, choosing another port when its own cannot be had; the Unsplash developer settings; where the library, the backup
// and the export folder lie; and, in a confined run, asking for the earlier version's data to be taken over again at
// the next start.
//
// The pane holds only view state. The server, its port, key and problem
// belong to the server's surface, the folders to their stores; the pane
// follows every change of them.

#include "Quorvel/AppModel/SetupModel.h"
#include "Quorvel/AutomationService/AutomationServerModel.h"
#include "files/FirstStartPlan.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QAbstractButton;
class QLabel;
class QLineEdit;
class QMessageBox;
class QTextEdit;

namespace quorvel {

class SettingsLabeledRow;
class SettingsSection;
class SettingsSections;
class SettingsToggleRow;
class UnsplashAdvancedSection;

class AdvancedSettings : public QWidget {
    Q_OBJECT
public:
    /// What the pane asks of the process; tests give their own.
    struct Environment {
        /// The earlier version's data state (by default the application
        /// core's answer).
        std::function<kelvast::FirstStartPlan::OldData()> oldData;
    };

    /// The three folders the pane lists, in this order.
    struct Place {
        QString title;
        QString path;
        bool operator==(const Place&) const = default;
    };

    static constexpr int copiedFontSize = 12;

    AdvancedSettings(const SetupFaces& faces, QWidget* parent = nullptr, Environment environment = {});
    ~AdvancedSettings() override;

    /// The places that are set: "Bibliothek", "Backup", "Export-Ordner".
    QList<Place> places() const;

    // View state.
    /// The switch's value: the stored setting, not the server's state.
    bool automationEnabled() const { return m_enabled; }
    const std::optional<QString>& copied() const { return m_copied; }
    bool confirmsRegenerate() const;
    bool asksAgain() const { return m_asksAgain; }

    /// Copies the registration command for Claude Code ("Befehl kopieren").
    void copyCommand();
    /// Copies the terminal's connection line ("Verbindung kopieren").
    void copyConnection();
    /// Opens the confirmation of a new key ("Neuer Schlüssel …").
    void askForNewKey();
    /// Asks for the earlier data at the next start ("Beim nächsten Start
    /// übernehmen").
    void askAgainAtNextStart();
    /// Takes the port field's number ("Übernehmen", or Return in the field):
    /// stores it under "automationPort" and starts the server again, which
    /// then asks for it; anything but a number from 1024 to 65535 is refused
    /// with a line that says so.
    void choosePort();
    /// The refusal of the last port entered, while it stands.
    const std::optional<QString>& portError() const { return m_portError; }

    SettingsSections* sections() const { return m_sections; }
    SettingsSection* connectionSection() const { return m_connection; }
    SettingsToggleRow* toggleRow() const { return m_toggle; }
    /// The rows shown while the server runs.
    SettingsLabeledRow* claudeRow() const { return m_claudeRow; }
    SettingsLabeledRow* terminalRow() const { return m_terminalRow; }
    QAbstractButton* copyCommandButton() const { return m_copyCommand; }
    QAbstractButton* newKeyButton() const { return m_newKey; }
    QAbstractButton* copyConnectionButton() const { return m_copyConnection; }
    QLabel* copiedLabel() const { return m_copiedLabel; }
    QLabel* problemLabel() const { return m_problemLabel; }
    /// The port row, shown with the problem while the switch is on.
    SettingsLabeledRow* portRow() const { return m_portRow; }
    QLineEdit* portField() const { return m_portField; }
    QAbstractButton* portButton() const { return m_portButton; }
    QLabel* portErrorLabel() const { return m_portErrorLabel; }
    /// The key renewal's question while it is open.
    QMessageBox* confirmDialog() const;
    UnsplashAdvancedSection* unsplashSection() const { return m_unsplash; }
    SettingsSection* placesSection() const { return m_places; }
    /// The rows of the places section shown now, in order, and their
    /// titles and paths as they read.
    QList<QWidget*> placeRows() const;
    QList<Place> shownPlaces() const;
    SettingsSection* earlierDataSection() const { return m_earlier; }
    SettingsLabeledRow* earlierDataRow() const { return m_earlierRow; }
    QAbstractButton* takeOverButton() const { return m_takeOver; }

    /// Whether a row of a section shows (with its frame).
    static bool rowShown(const QWidget* row);

private:
    void setEnabledByUser(bool on);
    void followServer();
    void followPlaces();
    void followEarlierData();
    void setCopied(const QString& text);
    SetupPointer m_model;
    AutomationServerPointer m_server;
    Environment m_environment;
    bool m_enabled = false;
    std::optional<QString> m_copied;
    bool m_asksAgain = false;
    std::optional<QString> m_portError;
    bool m_portShown = false;

    SettingsSections* m_sections = nullptr;
    SettingsSection* m_connection = nullptr;
    SettingsToggleRow* m_toggle = nullptr;
    SettingsLabeledRow* m_claudeRow = nullptr;
    SettingsLabeledRow* m_terminalRow = nullptr;
    QAbstractButton* m_copyCommand = nullptr;
    QAbstractButton* m_newKey = nullptr;
    QAbstractButton* m_copyConnection = nullptr;
    QLabel* m_copiedLabel = nullptr;
    QLabel* m_problemLabel = nullptr;
    SettingsLabeledRow* m_portRow = nullptr;
    QLineEdit* m_portField = nullptr;
    QAbstractButton* m_portButton = nullptr;
    QLabel* m_portErrorLabel = nullptr;
    QPointer<QMessageBox> m_confirmDialog;
    UnsplashAdvancedSection* m_unsplash = nullptr;
    SettingsSection* m_places = nullptr;
    QList<QWidget*> m_placeRows;
    QList<QLabel*> m_placeTitles;
    QList<QTextEdit*> m_placePaths;
    SettingsSection* m_earlier = nullptr;
    SettingsLabeledRow* m_earlierRow = nullptr;
    QAbstractButton* m_takeOver = nullptr;
};

} // namespace quorvel
