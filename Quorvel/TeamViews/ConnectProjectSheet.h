#pragma once

// The step-by-step sheet that links this computer to a team project folder
// in a shared OneDrive or SharePoint library: with which Microsoft account,
// which folder (the one an invitation link points to, an existing one, or a
// new one named here), whom to invite, then a summary. "Team verbinden"
// joins the project in that folder or creates one there, invites the people
// one after another and opens the project's page.
//
// The sheet takes the answers the team service prepared (a proposed name,
// a waiting invitation) once when it is made and clears them there. The
// look-ups behind the steps (site search, libraries of a site, the folder
// listing, the check of an invitation) run off the GUI thread through the
// service's Graph client. Each carries a generation number and a stop token;
// a result whose inputs are no longer the current ones is dropped, so the
// screen only ever shows results of what it shows. Nothing connects before
// the user presses "Team verbinden".

#include "KelvastCloud/CloudAccount.h"
#include "KelvastCloud/DriveLocation.h"
#include "KelvastCloud/OneDriveClient.h"
#include "KelvastCloud/TeamInvitation.h"
#include "Quorvel/ContentPlan/ContentPlanModel.h"
#include "Quorvel/Design/Buttons.h"
#include "Quorvel/Design/QuickChip.h"
#include "Quorvel/StepperSheet/ChoiceCards.h"
#include "Quorvel/StepperSheet/RangeInputs.h"
#include "Quorvel/Team/TeamConnectingModel.h"
#include "Quorvel/WindowState/SelectionRequestModel.h"
#include "core/Trail.h"
#include "team/TeamSetup.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QPlainTextEdit>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVBoxLayout>

#include <optional>
#include <stop_token>

namespace quorvel {

class StepperSheet;

class ConnectProjectSheet : public QDialog {
    Q_OBJECT
public:
    static constexpr int sheetWidth = 780;
    static constexpr int sheetHeight = 680;

    enum class Place { sharePoint, oneDrive };

    explicit ConnectProjectSheet(const ContentPlanFaces& faces, QWidget* parent = nullptr);
    ~ConnectProjectSheet() override;

    /// Takes over the service's prepared answers (see above); runs when the
    /// sheet is made.
    void prepare();

    // The state.
    const kelvast::StepTrail& trail() const;
    const std::optional<QString>& accountID() const { return m_accountID; }
    Place place() const { return m_place; }
    const QString& query() const { return m_query; }
    const QList<kelvast::SharePointSite>& sites() const { return m_sites; }
    const std::optional<QString>& siteID() const { return m_siteID; }
    const QList<kelvast::DriveSummary>& libraries() const { return m_libraries; }
    const std::optional<QString>& libraryID() const { return m_libraryID; }
    const QStringList& path() const { return m_path; }
    const QStringList& folders() const { return m_folders; }
    const QString& newFolder() const { return m_newFolder; }
    const QString& name() const { return m_name; }
    const std::optional<QString>& adventureID() const { return m_adventureID; }
    const QString& people() const { return m_people; }
    bool isBusy() const { return m_busy; }
    const std::optional<QString>& problem() const { return m_problem; }
    const std::optional<kelvast::TeamInvitation>& invitation() const { return m_invitation; }
    const std::optional<kelvast::DriveInfo>& invitedDrive() const { return m_invitedDrive; }
    const std::optional<QString>& invitationProblem() const { return m_invitationProblem; }

    // Derived afresh on every call.
    std::optional<kelvast::DriveLocation> location() const;
    QString targetPath() const;
    QList<kelvast::team::setup::Invite> invites() const;
    QString placeLabel() const;
    QString projectName() const;
    /// The team accounts, work accounts ahead of personal ones.
    QList<kelvast::CloudAccount> displayedAccounts() const;
    /// The status line of the project step while an invitation is followed.
    std::optional<QString> invitationLine() const;
    QString summaryTitle() const;
    QString summaryLine() const;
    QList<SummaryCard::Row> summaryRows() const;

    // What the controls do.
    void chooseAccount(const QString& id);
    void setPlace(Place place);
    void setQuery(const QString& query);
    /// One site search with the query as typed.
    void search();
    /// Picks the first site of that name.
    void chooseSite(const QString& name);
    /// Picks the first library of that name.
    void chooseLibrary(const QString& name);
    /// Opens a folder inside the one browsed.
    void openFolder(const QString& name);
    /// Cuts the browsed path down to its first `count` names.
    void cutPath(qsizetype count);
    void setNewFolder(const QString& name);
    void setPeople(const QString& people);
    void setName(const QString& name);
    /// The summary's "Team verbinden".
    void finish();

    // The parts of the step shown (empty or null on the other steps).
    StepperSheet* stepper() const { return m_stepper; }
    QList<ChoiceCard*> accountCards() const;
    QLabel* signInErrorLabel() const { return m_signInError; }
    QLabel* invitationLabel() const { return m_invitationLabel; }
    QList<QuickChip*> placeChips() const;
    QLineEdit* queryField() const { return m_queryField; }
    SecondaryButton* searchButton() const { return m_searchButton; }
    SuggestionChips* siteChips() const { return m_siteChips; }
    SuggestionChips* libraryChips() const { return m_libraryChips; }
    QWidget* folderBrowser() const { return m_browser; }
    QList<LinkButton*> breadcrumbButtons() const;
    QList<ChoiceCard*> folderCards() const;
    QLineEdit* newFolderField() const { return m_newFolderField; }
    QLabel* projectLine() const { return m_projectLine; }
    QPlainTextEdit* peopleField() const { return m_peopleField; }
    /// One chip per invite, each named by its address.
    QList<QWidget*> inviteChips() const;
    SummaryCard* summaryCard() const { return m_summary; }

private:
    /// What the answers and look-ups are computed from.
    struct Inputs {
        std::optional<QString> accountID;
        QString targetPath;
        std::optional<QString> libraryID;
        Place place = Place::sharePoint;
        QString people;
        QString listingKey;
        QString invitationKey;
        bool operator==(const Inputs&) const = default;
    };

    Inputs inputs() const;
    QString listingKey() const;
    QString invitationKey() const;
    /// Recomputes the answers whose inputs changed and restarts the
    /// look-ups whose keys changed, then shows the state.
    void changed();
    void answer(const QString& step, bool answered);
    void updateProjectAnswer();
    void listFolders();
    void checkInvitation();
    void loadLibraries();
    void accountsArrived();
    void setProblem(const std::optional<QString>& problem);
    TeamConnectingModel* team() const;

    QWidget* makeContent(const std::optional<kelvast::StepTrail::Step>& step);
    QWidget* makeAccountStep();
    QWidget* makeProjectStep();
    QWidget* makePeopleStep();
    QWidget* makeSummary();
    void refresh();
    void refreshAccounts();
    void refreshProject();
    void refreshPeople();

    TeamConnectingPointer m_team;
    SelectionRequestPointer m_requests;
    std::optional<QString> m_accountID;
    Place m_place = Place::sharePoint;
    QString m_query;
    QList<kelvast::SharePointSite> m_sites;
    std::optional<QString> m_siteID;
    QList<kelvast::DriveSummary> m_libraries;
    std::optional<QString> m_libraryID;
    QStringList m_path;
    QStringList m_folders;
    QString m_newFolder;
    QString m_name;
    std::optional<QString> m_adventureID;
    QString m_people;
    bool m_busy = false;
    std::optional<QString> m_problem;
    std::optional<kelvast::TeamInvitation> m_invitation;
    std::optional<kelvast::DriveInfo> m_invitedDrive;
    std::optional<QString> m_invitationProblem;

    /// The inputs the answers and look-ups were last computed from; none
    /// before the first computation, so that preparing counts as a change.
    std::optional<Inputs> m_seen;
    qsizetype m_accountCount = 0;
    quint64 m_listingRun = 0;
    quint64 m_invitationRun = 0;
    quint64 m_searchRun = 0;
    quint64 m_librariesRun = 0;
    std::stop_source m_listingStop;
    std::stop_source m_invitationStop;

    StepperSheet* m_stepper = nullptr;
    // Account step.
    QPointer<QWidget> m_accountGrid;
    QList<QPointer<ChoiceCard>> m_accountCards;
    QPointer<QLabel> m_signInError;
    // Project step.
    QPointer<QLabel> m_invitationLabel;
    QPointer<QuickChip> m_sharePointChip;
    QPointer<QuickChip> m_oneDriveChip;
    QPointer<QWidget> m_sharePointBox;
    QPointer<QLineEdit> m_queryField;
    QPointer<SecondaryButton> m_searchButton;
    QPointer<QVBoxLayout> m_chipsLayout;
    QPointer<SuggestionChips> m_siteChips;
    QPointer<SuggestionChips> m_libraryChips;
    QPointer<QWidget> m_browser;
    QPointer<QHBoxLayout> m_crumbsLayout;
    QList<QPointer<LinkButton>> m_crumbs;
    QPointer<QWidget> m_folderGrid;
    QList<QPointer<ChoiceCard>> m_folderCards;
    QPointer<QLineEdit> m_newFolderField;
    QPointer<QLabel> m_projectLine;
    // People step.
    QPointer<QPlainTextEdit> m_peopleField;
    QPointer<QWidget> m_inviteBox;
    QList<QPointer<QWidget>> m_inviteChips;
    // Summary.
    QPointer<SummaryCard> m_summary;
};

} // namespace quorvel
