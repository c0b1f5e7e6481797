#pragma once
// Neutral placeholders for the pages of the detail column until their parts of the program are built: each takes what
// its page will take and shows nothing it cannot know.

#include "Quorvel/Assignments/AssignmentEntry.h"
#include "Quorvel/OrganizePage/OrganizeResults.h"
#include "Quorvel/OrganizePage/OrganizeWizard.h"
#include "Quorvel/Team/TeamService.h"
#include "Quorvel/Services/InterfaceTypes.h"
#include "tasks/AssignmentBoard.h"
#include "tasks/Brand.h"
#include "library/AdventurePlanner.h"
#include "library/LogicalFolder.h"
#include "library/OrganizeStand.h"
#include "library/SmartCollection.h"
#include "library/TripCatalog.h"
#include "workflow/StageSummary.h"
#include "workflow/WorkflowStage.h"

#include <QFutureWatcher>
#include <QPointer>
#include <QUuid>
#include <QWidget>

#include <memory>
#include <stop_token>

class QLabel;

#include <optional>

class QLabel;
class QMenu;
class QVBoxLayout;

namespace quorvel {

class AppModel;
class AssignmentBoardView;
class AssignmentCard;
class DraftInboxBarItem;
class OrganizeStandView;
class OrganizeFlow;
class DraftInboxView;
class EmptyState;
class OrganizeCloudSection;
class OrganizeResults;
class MyTeamPostsSection;
class PrimaryButton;
class ProjectPostsSection;
class ProjectStrip;
class PageBarButton;

/// Until the organize page is built: one button surveys the drive of the
/// library folder on a pool thread, and the results page shows that survey.
/// The template chosen there is held here for the session. Once a survey
/// is back, "Ordnen einrichten …" opens the organize wizard on it.
class OrganizePage : public QWidget {
    Q_OBJECT
public:
    explicit OrganizePage(AppModel* model, QWidget* parent = nullptr);
    /// Stops a survey still running (its result is dropped).
    ~OrganizePage() override;
    /// The place surveyed for a library folder: the drive it lies on, or,
    /// on the system disk, the folder that holds it. Reads the mount table.
    static kelvast::OrganizeScanner::Source librarySource(const QString& libraryFolder);
    /// "Liest <n> Dateien … <wo>", or the texts of the two later phases.
    static QString progressText(const kelvast::OrganizeScanner::Progress& progress);

    PrimaryButton* scanButton() const { return m_scan; }
    QLabel* progressLine() const { return m_progress; }
    /// The flow below the stand; null until the first survey has come back.
    OrganizeFlow* flow() const { return m_flow; }
    /// The full results under the flow's "Alle Einzelheiten"; null until
    /// they are opened.
    OrganizeResults* results() const;
    /// The OneDrive card, under the header.
    OrganizeCloudSection* cloudSection() const { return m_cloud; }
    /// The organize stand at the top; null while nothing was set up and no
    /// cleanup ran.
    OrganizeStandView* standView() const { return m_stand; }
    /// The stand of the stored set-up and the history; absent when there is
    /// none.
    std::optional<kelvast::OrganizeStand> stand() const;
    bool isSurveying() const { return m_stop != nullptr; }
    kelvast::OrganizeTemplate::ID templateID() const { return m_templateID; }
    /// Starts the survey (the button's action).
    void scan();
    /// The wizard the flow opened; null while none shows.
    OrganizeWizard* wizard() const;
    /// Whether the stored "organizeSetUp" names a set-up drive.
    static bool isSetUp();

private:
    void showSurvey(kelvast::OrganizeScanner::Survey survey);
    void showProgress(const kelvast::OrganizeScanner::Progress& progress);
    void refreshButton();
    void refreshStand();
    /// Stores the set-up drive and its template (the flow's wizard finished).
    void markSetUp();
    /// Shows the page's OneDrive section unless the flow's monitor has its own.
    void refreshCloud();

    QPointer<AppModel> m_model;
    kelvast::OrganizeTemplate::ID m_templateID = kelvast::OrganizeTemplate::ID::ssd;
    OrganizeTab m_tab = OrganizeTab::spread;
    std::shared_ptr<std::stop_source> m_stop;
    QVBoxLayout* m_column = nullptr;
    PrimaryButton* m_scan = nullptr;
    QLabel* m_progress = nullptr;
    OrganizeFlow* m_flow = nullptr;
    OrganizeCloudSection* m_cloud = nullptr;
    OrganizeStandView* m_stand = nullptr;
    std::shared_ptr<const kelvast::OrganizeScanner::Survey> m_survey;
};

} // namespace quorvel
