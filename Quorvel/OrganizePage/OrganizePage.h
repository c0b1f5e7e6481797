#pragma once

// The main window's page "Ordnen": which places the read-only check reads
// (this computer, connected drives, extra folders), the check itself with its
// progress line and "Abbrechen", and what the check found, handed to the
// organize flow. Once a layout is set up and the page holds no check yet, the
// stand of that layout takes the flow's place.
//
// The page shows and changes the organize settings (`OrganizeSettings`: the
// template, this computer, the drives, the weekly check, the drive set up),
// and every view of the page follows their changes.
//
// The check runs on a pool thread with a stop token. Its progress reports are
// coalesced there (at most one waits on the GUI thread at a time) and taken
// only while that check is still the current one; "Abbrechen", a newer check
// and leaving the page stop it, and a result that arrives anyway is dropped.

#include "Quorvel/OrganizePage/OrganizeResults.h"
#include "Quorvel/OrganizeRun/OrganizePageModel.h"
#include "Quorvel/OrganizeRun/OrganizeSettings.h"
#include "Quorvel/VolumeMonitor/VolumeMonitor.h"
#include "library/OrganizeScanner.h"
#include "library/OrganizeStand.h"
#include "library/OrganizeTemplate.h"

#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <stop_token>

class QAbstractButton;
class QLabel;
class QShortcut;
class QVBoxLayout;

namespace quorvel {

class CompactHeader;
class OrganizeCloudSection;
class OrganizeFlow;
class OrganizePlaceRow;
class OrganizeStandView;
class PageBarButton;
class PageBarContribution;
class PanelCard;
class PrimaryButton;
class SettingsSwitch;

class OrganizePage : public QWidget {
    Q_OBJECT
public:
    using Survey = kelvast::OrganizeScanner::Survey;
    using Source = kelvast::OrganizeScanner::Source;
    using Progress = kelvast::OrganizeScanner::Progress;
    using TemplateID = kelvast::OrganizeTemplate::ID;
    /// The survey of one check; called on a pool thread.
    using Scanner = std::function<Survey(
        const QList<Source>& sources, const QStringList& protectedPaths, const std::optional<QString>& library,
        const kelvast::OrganizeScanner::ProgressCallback& progress, std::stop_token stop)>;
    /// One folder chosen in a folder panel (message, folder to open at); none when cancelled.
    using FolderChooser =
        std::function<std::optional<QString>(const QString& message, const std::optional<QString>& at)>;
    /// Several folders chosen in a folder panel; empty when cancelled.
    using FoldersChooser = std::function<QStringList(const QString& message)>;

    /// `model` may be null (then nothing can be read and no check starts).
    explicit OrganizePage(OrganizePageModel* model, QWidget* parent = nullptr);
    /// Stops a check still running (its result is dropped).
    ~OrganizePage() override;

    // ---- derived values --------------------------------------------------------
    /// The mounted volumes of the volume monitor without camera cards, in its order.
    QList<MountedVolume> availableDrives() const;
    /// The library folder and the backup folder, each when set.
    QStringList protectedPaths() const;
    std::optional<QString> libraryPath() const;
    std::optional<kelvast::OrganizeStand> stand() const;
    /// The Mac switched off, no drive chosen and no extra folder.
    bool nothingChosen() const;

    // ---- page state ------------------------------------------------------------
    const QStringList& extraFolders() const { return m_extraFolders; }
    const std::shared_ptr<const Survey>& survey() const { return m_survey; }
    /// Present exactly while a check runs.
    const std::optional<Progress>& progress() const { return m_progress; }
    bool isScanning() const { return m_running != nullptr; }
    OrganizeTab tab() const { return m_tab; }
    const std::optional<QString>& message() const { return m_message; }

    // ---- operations --------------------------------------------------------------
    /// Gathers the chosen places and starts the check (both scan buttons,
    /// Ctrl+Return and the flow after a cleanup).
    void scan();
    /// Starts the check of `sources` (also of none), stopping a running one.
    void startScan(const QList<Source>& sources);
    /// "Abbrechen": stops the running check; the previous survey stays.
    void cancelScan();
    /// The home folder to read as this computer; none when refused or cancelled.
    std::optional<QString> macAccess();
    /// The drive folder to read; none when refused or cancelled.
    std::optional<QString> driveAccess(const QString& url, const QString& name);
    /// The folders for `paths`, in their order, ready to be written; none when
    /// one of them is gone, not mounted any more or may not be written.
    std::optional<QStringList> writeAccess(const QStringList& paths);
    /// Asks for a folder (opened at `suggestion`) and creates the empty
    /// folders of the template there, off the GUI thread; the toast or the
    /// message follows. False when the panel was cancelled.
    bool createStructure(const std::optional<QString>& suggestion);
    /// Puts the checklist on the clipboard and says so.
    void copyToPasteboard(const QString& text);
    /// Records the layout as set up on the survey's first drive, else as "eingerichtet".
    void markSetUp(const Survey& survey);
    /// Asks for folders and adds those not listed yet.
    void addFolders();
    void toggleDrive(const QString& path);
    void removeFolder(const QString& folder);

    // ---- texts -----------------------------------------------------------------
    /// "Liest <n> Dateien … <wo>", or the texts of the two later phases.
    static QString progressText(const Progress& progress);
    /// The header's headline for a stand (or none).
    static QString headline(const std::optional<kelvast::OrganizeStand>& stand);
    /// "<used> von <total> belegt" when both counts are known, else "Laufwerk".
    static QString driveDetail(const MountedVolume& volume);
    /// A help text with its "%1" filled with the check's shortcut as this keyboard writes it.
    static QString withShortcut(const QString& help);

    // ---- hooks tests replace ---------------------------------------------------
    Scanner scanner;
    FolderChooser chooseStructureFolder;
    FoldersChooser chooseFolders;

    // ---- views -----------------------------------------------------------------
    /// Null while a survey is shown.
    CompactHeader* header() const { return m_header; }
    /// Null while a check runs or a survey is shown.
    PrimaryButton* scanButton() const { return m_scanButton; }
    QWidget* statusArea() const { return m_status; }
    /// Null while no check runs.
    QLabel* progressLabel() const { return m_progressLabel; }
    QAbstractButton* cancelButton() const { return m_cancelButton; }
    /// Null while there is no message.
    QLabel* messageLabel() const { return m_messageLabel; }
    /// Null while a stand is present.
    PanelCard* placesCard() const { return m_places; }
    const QList<OrganizePlaceRow*>& placeRows() const { return m_rows; }
    QAbstractButton* addFolderButton() const { return m_addFolder; }
    /// Null until the first survey is back.
    OrganizeFlow* flow() const { return m_flow; }
    /// Null unless a stand is shown without survey.
    OrganizeStandView* standView() const { return m_standView; }
    OrganizeCloudSection* cloudSection() const { return m_cloud; }
    /// The page bar's "Neu prüfen"; null while the item is empty.
    PageBarButton* rescanButton() const { return m_rescan; }
    SettingsSwitch* watchSwitch() const { return m_watchSwitch; }
    QShortcut* scanShortcut() const { return m_shortcut; }

signals:
    void surveyChanged();
    void progressChanged();
    void messageChanged();
    /// A folder creation ended: whether the structure is in place.
    void structureCreated(bool inPlace);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    struct Run;
    void setMessage(const std::optional<QString>& message);
    void applyProgress(const std::shared_ptr<Run>& run, const Progress& progress);
    void finish(const std::shared_ptr<Run>& run, Survey survey, std::optional<TemplateID> recommended);
    void storedChanged(OrganizeSettings::Setting setting);
    void render();
    void renderHeader();
    void renderStatus();
    void renderPlaces();
    void renderResult();
    void renderBar();
    void refreshShortcut();

    OrganizePagePointer m_model;
    QStringList m_extraFolders;
    std::shared_ptr<const Survey> m_survey;
    std::optional<Progress> m_progress;
    std::shared_ptr<Run> m_running;
    OrganizeTab m_tab = OrganizeTab::spread;
    std::optional<QString> m_message;

    QVBoxLayout* m_column = nullptr;
    CompactHeader* m_header = nullptr;
    PrimaryButton* m_scanButton = nullptr;
    QWidget* m_status = nullptr;
    QLabel* m_progressLabel = nullptr;
    QAbstractButton* m_cancelButton = nullptr;
    QLabel* m_messageLabel = nullptr;
    PanelCard* m_places = nullptr;
    QList<OrganizePlaceRow*> m_rows;
    QAbstractButton* m_addFolder = nullptr;
    QWidget* m_result = nullptr;
    QVBoxLayout* m_resultColumn = nullptr;
    OrganizeFlow* m_flow = nullptr;
    OrganizeStandView* m_standView = nullptr;
    OrganizeCloudSection* m_cloud = nullptr;
    PageBarContribution* m_bar = nullptr;
    PageBarButton* m_rescan = nullptr;
    SettingsSwitch* m_watchSwitch = nullptr;
    QShortcut* m_shortcut = nullptr;
    QString m_headerKey;
    QString m_placesKey;
    QString m_barKey;
};

} // namespace quorvel
