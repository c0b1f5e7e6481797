#pragma once

// The onboarding sheet: one window-modal dialog that leads through the setup
// journey's steps (how the user works, the maker account, the library, the
// first card, the iPhone, the export folder, a brand, Claude, the first
// post) to a summary page. Every page has the frame of OnboardingFrame.h: the
// header with "Später" and the trail, the scrolling page with illustration,
// title, body and problem line, and the footer with "Zurück", the counter,
// the spinner, "Überspringen" and the page's primary button.
//
// The steps follow the model's journey (usage mode, facts, skipped steps),
// read again whenever one of them changes; on a first run the choice on the
// welcome page decides the steps until it is confirmed. Nothing behind the
// library step is reachable without a library folder. The sheet closes only
// through `finish()`: Escape is "Später" while that button shows, and the
// window's close and `reject()` do nothing.

#include "Quorvel/AppModel/SetupModel.h"
#include "Quorvel/CardRoad/CardRoadModel.h"
#include "Quorvel/Onboarding/OnboardingFrame.h"
#include "Quorvel/Team/TeamIntent.h"
#include "Quorvel/WorkbenchBridge/PhonePairingModel.h"
#include "core/WorkSetup.h"

#include <QDialog>
#include <QPointer>
#include <QVariantAnimation>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QScrollArea;
class QVBoxLayout;
class QHBoxLayout;

namespace quorvel {

class IllustrationView;
class JourneySummaryRow;
class LinkButton;
class PrimaryButton;
class SecondaryButton;
class StatusPill;
class TeamOnboardingStep;
class TrailView;

class OnboardingView : public QDialog {
    Q_OBJECT
public:
    using Step = kelvast::SetupJourney::Step;

    /// `firstRun`: the onboarding was never finished.
    /// `cards` is the card road the card step offers the first card from,
    /// `pairing` the phone's pairing the phone step shows.
    OnboardingView(bool firstRun, const SetupFaces& faces, CardSessionModel* cards, PhonePairingModel* pairing,
                   QWidget* parent = nullptr);
    ~OnboardingView() override;

    bool firstRun() const { return m_firstRun; }
    SetupModel* model() const { return m_model; }
    /// The setup faces while the model lives, otherwise none.
    SetupFaces faces() const { return m_model.faces(); }
    /// The assistant's server's surface, while the model lives.
    AutomationServerModel* automationServer() const { return m_model.automationServer(); }
    /// The brand step's surface; null once the model is gone.
    BrandSetupModel* brandSetup() const { return m_model.brands(); }
    /// The account step's surface; null once the model is gone.
    MakerAccountModel* account() const { return m_model.account(); }
    CardSessionModel* cards() const { return m_cards; }
    PhonePairingModel* pairing() const { return m_pairing; }

    // ---- state -----------------------------------------------------------------
    /// Index of the shown page in `steps()`; `steps().size()` is the summary.
    qsizetype position() const { return m_position; }
    /// The last move went towards later steps.
    bool isForward() const { return m_forward; }
    /// How the user works, as chosen on the welcome page.
    const kelvast::WorkSetup& setup() const { return m_setup; }
    void setSetup(const kelvast::WorkSetup& setup);
    bool modeConfirmed() const { return m_modeConfirmed; }
    const std::optional<TeamIntent>& teamIntent() const { return m_teamIntent; }
    void setTeamIntent(TeamIntent intent);
    /// What the account and brand pages' fields hold while the user moves around.
    QString email;
    QString code;
    QString brandName;
    QString brandHandle;
    /// The library folder proposed on the library page (the chosen one when shown).
    const std::optional<PendingLibrary>& library() const { return m_library; }
    void setLibrary(const std::optional<PendingLibrary>& library);
    /// The export folder proposed on the export page.
    const std::optional<QString>& exportFolder() const { return m_exportFolder; }
    void setExportFolder(const std::optional<QString>& folder);
    /// A step task runs: the spinner shows and the primary button is disabled.
    bool isBusy() const { return m_busy; }
    void setBusy(bool busy);
    /// The German error under the page; cleared on every page change.
    const std::optional<QString>& problem() const { return m_problem; }
    void setProblem(const std::optional<QString>& problem);

    // ---- derived ---------------------------------------------------------------
    kelvast::SetupJourney journey() const;
    QList<Step> steps() const;
    /// The step at `position`; none on the summary page.
    std::optional<Step> currentStep() const;
    /// The primary button of the page shown.
    OnboardingAction primaryAction();
    /// Whether the footer offers "Überspringen" for `step`.
    bool showsSkip(Step step);
    bool isDone(Step step) const;

    // ---- operations ------------------------------------------------------------
    /// Moves to the page at `target` (0 … number of steps); see the library guard.
    void go(qsizetype target);
    void next();
    /// Records the step as skipped ("setupSkipped" at once) and moves on.
    void skip(Step step);
    /// Moves on; a step passed undone counts as skipped.
    void advance(Step step, bool done);
    /// Stores the chosen setup when it differs from the model's.
    void commitSetup();
    /// Ends the onboarding and closes the sheet.
    void finish();
    /// Runs `action` once the sheet has gone, `followUpDelay` ms later, in
    /// the model's context (never the sheet's).
    void afterSheetCloses(const std::function<void()>& action);
    /// Opens the sign-in or the new-team sheet after the sheet closed, as
    /// the team wish of the welcome page asks.
    void startTeamFollowUp();
    int followUpDelay() const { return m_followUpDelay; }
    void setFollowUpDelay(int milliseconds) { m_followUpDelay = milliseconds; }

    // ---- the frame -------------------------------------------------------------
    LinkButton* laterButton() const { return m_later; }
    /// The messages the application has for the user (a damaged file kept
    /// aside at the start), shown above the page while there are any.
    QLabel* noticesLabel() const { return m_notices; }
    TrailView* trailView() const { return m_trail; }
    QScrollArea* pageArea() const { return m_scroll; }
    IllustrationView* illustrationView() const { return m_illustration; }
    QLabel* titleLabel() const { return m_title; }
    StatusPill* donePill() const { return m_pill; }
    /// The page's body; null when the page has none.
    QWidget* body() const { return m_body; }
    QLabel* problemLabel() const { return m_problemLabel; }
    SecondaryButton* backButton() const { return m_back; }
    QLabel* counterLabel() const { return m_counter; }
    QWidget* spinner() const { return m_spinner; }
    LinkButton* skipButton() const { return m_skip; }
    PrimaryButton* primaryButton() const { return m_primary; }
    /// The step view inside the body of the page shown (every step but the
    /// welcome page); null otherwise.
    QWidget* stepView() const;
    /// The team question on the welcome page; null while it is not asked.
    TeamOnboardingStep* teamStep() const;
    /// The summary page's rows, one per step; empty on a step page.
    QList<JourneySummaryRow*> summaryRows() const;
    /// The last page change's transition: its duration and whether it slid.
    int lastTransitionMs() const { return m_lastTransitionMs; }
    bool lastTransitionSlides() const { return m_lastTransitionSlides; }
    bool isTransitioning() const;

    /// Reads the model again and shows it.
    void refresh();

    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void showNotices();
    void buildFrame();
    /// The sheet's steps at appearance: setup, proposals, the page to open at.
    void appear();
    void setPosition(qsizetype position);
    /// Builds the page for `position` (with the transition when `animate`).
    void showPage(bool animate);
    QWidget* makeSummaryBody(QWidget* parent);
    void fillSummaryRows();
    void refreshFrame();
    void announce();
    void runPrimary();

    bool m_firstRun;
    SetupPointer m_model;
    CardSessionModelPointer m_cards;
    PhonePairingPointer m_pairing;

    qsizetype m_position = 0;
    bool m_forward = true;
    kelvast::WorkSetup m_setup = kelvast::WorkSetup::standard();
    bool m_modeConfirmed = false;
    std::optional<TeamIntent> m_teamIntent;
    std::optional<PendingLibrary> m_library;
    std::optional<QString> m_exportFolder;
    bool m_busy = false;
    std::optional<QString> m_problem;
    int m_followUpDelay = 450;
    bool m_appeared = false;
    bool m_refreshing = false;

    /// The page shown: its step (none: summary) and its plug-in.
    bool m_pageShown = false;
    qsizetype m_shownPosition = -1;
    std::optional<Step> m_shownStep;
    std::unique_ptr<OnboardingPage> m_page;
    std::optional<kelvast::SetupJourney> m_summaryJourney;

    // Header.
    LinkButton* m_later = nullptr;
    QLabel* m_notices = nullptr;
    TrailView* m_trail = nullptr;
    QWidget* m_trailHolder = nullptr;
    // Page.
    QScrollArea* m_scroll = nullptr;
    QWidget* m_content = nullptr;
    QVBoxLayout* m_contentLayout = nullptr;
    IllustrationView* m_illustration = nullptr;
    QLabel* m_title = nullptr;
    StatusPill* m_pill = nullptr;
    QWidget* m_body = nullptr;
    QWidget* m_summaryRows = nullptr;
    QLabel* m_summaryLine = nullptr;
    QLabel* m_problemLabel = nullptr;
    // Footer.
    SecondaryButton* m_back = nullptr;
    QLabel* m_counter = nullptr;
    QWidget* m_spinner = nullptr;
    LinkButton* m_skip = nullptr;
    PrimaryButton* m_primary = nullptr;

    // The page change: the old page's picture fades out over the new one.
    QVariantAnimation m_transition;
    QLabel* m_leaving = nullptr;
    int m_lastTransitionMs = 0;
    bool m_lastTransitionSlides = false;
};

} // namespace quorvel
