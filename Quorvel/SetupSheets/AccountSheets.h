#pragma once

// The work target sheet: where the work side of the backup goes, a folder in
// the work account's own OneDrive or in a document library of a SharePoint
// site. One step ("Ordner"): the place, for SharePoint the site search and
// the library, then the folder, chosen from the top folders of the drive or
// typed; then the summary, and "Als Ziel nehmen" hands the choice to the
// work cloud's targets, which own the target from then on. The sheet keeps
// nothing after it closes; each opening starts from the stored target (or
// the personal OneDrive's default folder).
//
// Every Graph request goes through the client the work account's surface
// builds for the signed-in work account; it runs off the GUI thread with the model as
// context and reaches the sheet only while it is there. An answer that no
// longer fits the sheet is dropped: a search answer that is not the newest
// search's, a library answer for a site that is no longer chosen, a folder
// listing for a drive that is no longer the sheet's.

#include "KelvastCloud/CloudAccount.h"
#include "KelvastCloud/CloudTarget.h"
#include "KelvastCloud/DriveLocation.h"
#include "KelvastCloud/OneDriveClient.h"
#include "Quorvel/AppModel/SetupModel.h"
#include "core/Trail.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>
#include <stop_token>

class QLineEdit;
class QLabel;
class QVBoxLayout;

namespace quorvel {

class QuickChip;
class SecondaryButton;
class StepperSheet;
class SuggestionChips;
class SummaryCard;

class WorkTargetSheet : public QWidget {
    Q_OBJECT
public:
    enum class Place { oneDrive, sharePoint };

    static constexpr double width = 780;
    static constexpr double height = 600;
    static QString folderStep() { return QStringLiteral("folder"); }

    WorkTargetSheet(const SetupFaces& faces, std::function<void()> dismiss, QWidget* parent = nullptr);
    ~WorkTargetSheet() override;

    StepperSheet* stepper() const { return m_stepper; }

    // ---- state ----------------------------------------------------------------------
    Place place() const { return m_place; }
    const QString& query() const { return m_query; }
    const QList<kelvast::SharePointSite>& sites() const { return m_sites; }
    const std::optional<QString>& siteID() const { return m_siteID; }
    const QList<kelvast::DriveSummary>& libraries() const { return m_libraries; }
    const std::optional<QString>& libraryID() const { return m_libraryID; }
    const QStringList& rootFolders() const { return m_rootFolders; }
    const QString& folder() const { return m_folder; }
    const std::optional<QString>& problem() const { return m_problem; }

    /// The work account's own OneDrive, or the chosen library; none while
    /// SharePoint has no library.
    std::optional<kelvast::DriveLocation> drive() const;
    /// "OneDrive", or the chosen site's and library's names joined with " · ".
    QString driveName() const;
    /// A drive is set and the folder cleans to something.
    bool isAnswered() const;
    /// The folder chips: the default folder and the drive's top folders,
    /// each once, in ascending text order.
    QStringList folderChoices() const;

    // ---- what the controls do ---------------------------------------------------------
    void setPlace(Place place);
    void setQuery(const QString& query);
    void search();
    /// Picks the first site of that name.
    void chooseSite(const QString& name);
    /// Picks the first library of that name.
    void chooseLibrary(const QString& name);
    void setFolder(const QString& folder);
    /// Stores the choice and closes; without account or drive nothing.
    void finish();

    // ---- the shown controls (null while not shown) -------------------------------------
    QuickChip* oneDriveChip() const;
    QuickChip* sharePointChip() const;
    QLineEdit* queryField() const;
    SecondaryButton* searchButton() const;
    QWidget* sharePointBox() const;
    SuggestionChips* siteChips() const;
    SuggestionChips* libraryChips() const;
    QWidget* folderBox() const;
    SuggestionChips* folderChips() const;
    QLineEdit* folderField() const;
    SummaryCard* summaryCard() const;

private:
    QWidget* makeContent(const std::optional<kelvast::StepTrail::Step>& step);
    QWidget* makeStep();
    QWidget* makeSummary();
    /// After a change of place, library or folder: the answer and the folder
    /// listing follow, then the controls.
    void changed();
    void refresh();
    void setProblem(const std::optional<QString>& problem);
    void loadLibraries();
    void listFolders();
    /// The Graph client of the work account for `drive`; null without one.
    std::shared_ptr<const kelvast::OneDriveClient> client(const kelvast::DriveLocation& drive) const;
    std::optional<kelvast::CloudAccount> workAccount() const;

    SetupPointer m_model;
    std::function<void()> m_dismiss;
    StepperSheet* m_stepper = nullptr;

    Place m_place = Place::oneDrive;
    QString m_query;
    QList<kelvast::SharePointSite> m_sites;
    std::optional<QString> m_siteID;
    QList<kelvast::DriveSummary> m_libraries;
    std::optional<QString> m_libraryID;
    QStringList m_rootFolders;
    QString m_folder;
    std::optional<QString> m_problem;
    /// The stored target the sheet opened on, when it lies in a library: its
    /// drive name stands while that library is chosen and unnamed.
    std::optional<kelvast::CloudTarget> m_stored;

    quint64 m_searchRun = 0;
    std::optional<QString> m_listedDrive;
    std::stop_source m_listingStop;

    QPointer<QuickChip> m_oneDriveChip;
    QPointer<QuickChip> m_sharePointChip;
    QPointer<QWidget> m_sharePointBox;
    QPointer<QLineEdit> m_queryField;
    QPointer<SecondaryButton> m_searchButton;
    QPointer<QVBoxLayout> m_chipsLayout;
    QPointer<SuggestionChips> m_siteChips;
    QPointer<SuggestionChips> m_libraryChips;
    QPointer<QWidget> m_folderBox;
    QPointer<QVBoxLayout> m_folderChipsLayout;
    QPointer<SuggestionChips> m_folderChips;
    QPointer<QLineEdit> m_folderField;
    QPointer<SummaryCard> m_summary;
    QStringList m_shownChips;
    QStringList m_shownFolders;
};

} // namespace quorvel
