#pragma once

// The step-by-step organize screen shown once a read-only survey exists: the
// head (the summary with "Einrichten und aufräumen …", or the monitor once
// the drive is set up), the target card with the template menu, the
// numbered step cards with their done count, the habit hint, the guide
// before set-up, and "Alle Einzelheiten" with the full results.
//
// The strategy, the layout, the junk categories and the proposals are
// worked out once per survey, template and protected paths, on a pool
// thread, and every card reads them from there. The done marks and the open
// step are a provisional checklist of this screen: a survey with a new
// `finished` date clears them. Setting up and cleaning up happen in the
// organize wizard, which the flow opens as a window-modal sheet at a step.

#include "Quorvel/OrganizePage/OrganizeResults.h"
#include "Quorvel/OrganizePage/OrganizeWizard.h"
#include "Quorvel/OrganizeRun/OrganizePageModel.h"
#include "Quorvel/OrganizeStores/OrganizeCleanupLog.h"
#include "library/OrganizeCleanup.h"
#include "library/OrganizeGuide.h"
#include "library/OrganizeLayout.h"

#include <QPointer>
#include <QSet>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QVBoxLayout;

namespace quorvel {

class OrganizeMonitor;
class OrganizeStepCard;
class OrganizeSummary;
class OrganizeTargetCard;
class PageBarButton;
class PageBarContribution;
class PrimaryButton;

class OrganizeFlow : public QWidget {
    Q_OBJECT
public:
    using Survey = kelvast::OrganizeScanner::Survey;
    using TemplateID = kelvast::OrganizeTemplate::ID;
    using Step = kelvast::OrganizeStrategy::Step;

    struct Inputs {
        std::shared_ptr<const Survey> survey;
        TemplateID templateID = TemplateID::kelvast;
        OrganizeTab detailTab = OrganizeTab::spread;
        /// Creates the template's empty folders on a drive.
        std::function<void(const std::optional<QString>&)> onCreateStructure;
        /// Puts a text on the clipboard and confirms it.
        std::function<void(const QString&)> onCopy;
        OrganizeCleanupLog::Access access;
        /// A cleanup or an undo changed the disks.
        std::function<void()> onCleaned;
        QStringList protectedPaths;
        std::optional<QString> library;
        bool isSetUp = false;
        /// Marks the drive as set up.
        std::function<void()> onSetUp;
    };

    /// The derived values of one survey: the results' values and the guide.
    struct Derived {
        OrganizeResults::Derived values;
        /// The strategy's steps without the advice.
        QList<Step> steps;
        QStringList catalogNames;
        kelvast::OrganizeGuide guide;
    };

    /// `model` may be null (tests): then no monitor sources, no undo.
    OrganizeFlow(OrganizePageModel* model, Inputs inputs, QWidget* parent = nullptr);
    ~OrganizeFlow() override;

    // ---- inputs ---------------------------------------------------------------
    void setSurvey(std::shared_ptr<const Survey> survey);
    void setTemplateID(TemplateID id);
    void setProtectedPaths(const QStringList& paths);
    void setLibrary(const std::optional<QString>& library);
    void setSetUp(bool isSetUp);
    const Inputs& inputs() const { return m_inputs; }

    // ---- derived values (pure) ------------------------------------------------
    static Derived derive(const Survey& survey, TemplateID templateId, const QStringList& protectedPaths,
                          const std::optional<QString>& library);
    /// "Fast sauber." from a score of 85 with at least one step, else the strategy's headline.
    static QString headline(const kelvast::OrganizeStrategy& strategy, qsizetype steps);
    /// The first protected path on the drive, relative to its root; none
    /// when none lies on it (the drive path must be followed by "/", but
    /// for the file system's root "/" itself).
    static std::optional<QString> protectedFolder(const QStringList& protectedPaths, const QString& drive);
    /// A folder relative to the drive's root as the page names it: as it
    /// is, on the file system's root from its "/" on.
    static QString shownOnDrive(const QString& folder, const QString& drive);
    /// The layout's example tree on the drive, the library's line named as
    /// `shownOnDrive` does.
    static QStringList targetTree(const kelvast::OrganizeLayout& layout, const QString& drive);
    /// The folder below "Lightroom/Katalog", else the catalog's first name.
    static std::optional<QString> catalogName(const kelvast::OrganizeCatalog& catalog);
    /// The first step whose identifier is not done.
    static std::optional<QString> firstOpen(const QList<Step>& steps, const QSet<QString>& done);

    // ---- state ----------------------------------------------------------------
    /// Null until the derived values of the current survey are there.
    const Derived* derived() const { return m_derived.get(); }
    bool isCurrent() const { return m_derived && m_shownGeneration == m_generation; }
    const QSet<QString>& done() const { return m_done; }
    /// None: the first open step is open; the empty text: all closed.
    const std::optional<QString>& open() const { return m_open; }
    /// The identifier of the step shown open, if any.
    std::optional<QString> shownOpen() const;
    const std::optional<QString>& undoMessage() const { return m_undoMessage; }
    const std::optional<kelvast::OrganizeCleanup::Outcome>& lastCleanup() const { return m_lastCleanup; }
    bool showsDetails() const { return m_showsDetails; }

    // ---- operations -----------------------------------------------------------
    void toggleOpen(const QString& id);
    void markDone(const QString& id);
    void reopen(const QString& id);
    void copyChecklist();
    void undoLastCleanup();
    void wizardFinished();
    void resetProgress();
    void setShowsDetails(bool shows);
    /// Opens the wizard as a sheet at `start`.
    void openWizard(OrganizeWizard::Step start);
    /// Tests: the held cleanup outcome.
    void setLastCleanup(std::optional<kelvast::OrganizeCleanup::Outcome> outcome);

    // ---- views ----------------------------------------------------------------
    OrganizeSummary* summary() const { return m_summary; }
    PrimaryButton* setUpButton() const { return m_setUpButton; }
    OrganizeMonitor* monitor() const { return m_monitor; }
    OrganizeTargetCard* targetCard() const { return m_target; }
    QList<OrganizeStepCard*> stepCards() const { return m_cards; }
    /// "<n> von <m> erledigt"; null while nothing is done.
    QLabel* doneCount() const { return m_doneCount; }
    QLabel* habitHint() const { return m_habit; }
    QWidget* guideView() const { return m_guide; }
    QLabel* undoLabel() const { return m_undoLabel; }
    /// Null until "Alle Einzelheiten" is opened.
    OrganizeResults* results() const { return m_results; }
    QAbstractButton* detailsButton() const { return m_detailsButton; }
    /// The "checkliste" and "rueckgaengig" page-bar buttons; null while empty.
    PageBarButton* checklistButton() const { return m_checklistButton; }
    PageBarButton* undoButton() const { return m_undoButton; }
    OrganizeWizard* wizard() const { return m_wizard; }

signals:
    void templateIDChanged(kelvast::OrganizeTemplate::ID id);
    void detailTabChanged(OrganizeTab tab);
    /// New derived values are shown.
    void derivedChanged();

private:
    void recompute();
    void take(std::shared_ptr<const Derived> derived, quint64 generation);
    void render();
    QWidget* buildHead(QWidget* parent);
    QWidget* buildSteps(QWidget* parent);
    void refreshBar();
    void loadLastCleanup();
    void chooseTemplate(TemplateID id);

    OrganizePagePointer m_model;
    Inputs m_inputs;
    std::shared_ptr<const Derived> m_derived;
    quint64 m_generation = 0;
    quint64 m_shownGeneration = 0;
    QDateTime m_finished;

    QSet<QString> m_done;
    std::optional<QString> m_open;
    std::optional<kelvast::OrganizeCleanup::Outcome> m_lastCleanup;
    std::optional<QString> m_undoMessage;
    bool m_showsDetails = false;
    bool m_undoing = false;

    QVBoxLayout* m_column = nullptr;
    QWidget* m_body = nullptr;
    QLabel* m_waiting = nullptr;
    OrganizeSummary* m_summary = nullptr;
    PrimaryButton* m_setUpButton = nullptr;
    OrganizeMonitor* m_monitor = nullptr;
    OrganizeTargetCard* m_target = nullptr;
    QList<OrganizeStepCard*> m_cards;
    QLabel* m_doneCount = nullptr;
    QLabel* m_habit = nullptr;
    QWidget* m_guide = nullptr;
    QLabel* m_undoLabel = nullptr;
    QWidget* m_details = nullptr;
    QAbstractButton* m_detailsButton = nullptr;
    QWidget* m_detailsChevron = nullptr;
    OrganizeResults* m_results = nullptr;
    PageBarContribution* m_bar = nullptr;
    PageBarButton* m_checklistButton = nullptr;
    PageBarButton* m_undoButton = nullptr;
    QPointer<OrganizeWizard> m_wizard;
};

} // namespace quorvel
