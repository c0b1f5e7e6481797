#pragma once

// The page of one adventure: the cover mosaic, the header (title, facts row
// and the stepper through the steps of the current usage profile), the merge
// hint, the view of the chosen step (the back-up station, the select,
// hand-off or post stage, or the summit), the days and the knowledge
// section, each coming in staggered.
//
// The page owns the rule that picks an adventure's step and the operation
// that changes it (`stageIndex`, `showStage`); the step memory itself lives
// in the workflow store, so a step chosen elsewhere shows at once. The page
// keeps only the step it showed before (`lastIndex`), which gives a step
// change its direction, and what it built its sections from, so only a
// changed section is rebuilt.

#include "Quorvel/AppModel/AdventurePageFaces.h"
#include "library/TripCatalog.h"
#include "workflow/StageSummary.h"
#include "workflow/WorkflowStage.h"

#include "Quorvel/Design/PaintedAccessibility.h"
#include "Quorvel/Design/TextLines.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QVariantAnimation>
#include <QWidget>

#include <memory>
#include <optional>

class QBoxLayout;
class QGridLayout;
class QLabel;
class QMenu;

namespace quorvel {

class AdventureDaysSection;
class AdventureKnowledgeSection;
class AdventureMergeHint;
class AdventureMosaic;
class AdventureStepper;
class FadeShiftEffect;
class HandoffStageView;
class IllustrationView;
class MarkdownPageView;
class PublishStageView;
class SecureStation;
class SelectStageView;
class StepSlideEffect;
class SummitStation;
class TripFactsRow;
class TripOverviewSource;
class WorkflowReadingsModel;

/// The adventure's title: at most two lines, broken at word boundaries or
/// anywhere a word is too long, the last one cut with "…"; assistive
/// technology reads it as a heading.
class AdventureTitle : public ClampedText, public PaintedElements {
public:
    static constexpr int lineLimit = 2;
    AdventureTitle(const QString& text, const QFont& font, QWidget* parent = nullptr);
    QList<PaintedElement> accessibleElements() const override { return {}; }
    void pressAccessibleElement(qsizetype) override {}
    QAccessible::Role accessibleRole() const override { return QAccessible::Heading; }
};

class AdventurePage : public QWidget {
    Q_OBJECT
public:
    /// How far a new step's view slides into place.
    static constexpr double stepSlide = 16;
    /// The header's greatest width.
    static constexpr int headerWidth = 1440;

    AdventurePage(const AdventurePageFaces& model, kelvast::Trip trip, QWidget* parent = nullptr);
    ~AdventurePage() override;
    const kelvast::Trip& trip() const { return m_trip; }

    AdventureMosaic* mosaic() const { return m_mosaic; }
    QWidget* header() const { return m_header; }
    AdventureTitle* titleLabel() const { return m_title; }
    /// The "sichern" illustration before the title, shown only while the
    /// adventure has neither photos nor videos.
    IllustrationView* illustration() const { return m_illustration; }
    TripFactsRow* factsRow() const { return m_facts; }
    AdventureStepper* stepper() const { return m_stepper; }
    /// Title block and stepper on one row (true), or the stepper below.
    bool isHeaderWide() const { return m_wide; }
    /// The header's context menu: the adventure's arrange entries.
    std::unique_ptr<QMenu> makeHeaderMenu();
    AdventureMergeHint* mergeHint() const { return m_mergeHint; }

    /// The section that holds the chosen step's view.
    QWidget* stepSection() const { return m_stepSection; }
    /// The chosen step's view (the one coming in while a change is drawn).
    QWidget* stepView() const { return m_view; }
    /// The index the view stands for (the number of stages for the summit).
    int shownIndex() const { return m_shownIndex; }
    /// The chosen step's view as each kind; null while another step shows.
    SecureStation* secureStation() const;
    SelectStageView* selectStage() const;
    HandoffStageView* handoffStage() const;
    PublishStageView* publishStage() const;
    SummitStation* summitStation() const;
    /// The view still fading out during a change; null otherwise.
    QWidget* leavingView() const { return m_leaving; }
    /// Where the last new view started sliding from: −16 (from the left),
    /// +16 (from the right) or 0 (a fade only, under reduce motion).
    double stepEntryOffset() const { return m_entryOffset; }
    const QVariantAnimation& stepAnimation() const { return m_stepAnimation; }
    bool isStepChanging() const { return m_leaving != nullptr; }
    /// The step shown before the current one; none before the first show.
    std::optional<int> lastIndex() const { return m_lastIndex; }

    AdventureDaysSection* days() const { return m_days; }
    /// The days are hidden while the select stage shows (after their fade).
    bool hidesDays() const { return m_hidesDays; }
    AdventureKnowledgeSection* knowledge() const { return m_knowledge; }

    /// The help texts of the stepper: per stage of `stages` the stage's own
    /// number as Ctrl+n (so an absent stage keeps the others' numbers), none
    /// for the summit.
    static QList<std::optional<QString>> stageShortcuts(const QList<kelvast::WorkflowStage>& stages);

    /// The step the adventure's page shows, as an index into the stages of
    /// the current usage profile; the number of stages means the summit. A
    /// stage chosen for the adventure comes first (passed over while the
    /// profile does not show it), then the summit when that was chosen, then
    /// the summit when every stage is done, then the current stage, then the
    /// first stage not done.
    static int stageIndex(const kelvast::Trip& trip, const AdventurePageFaces& model);
    /// Chooses a step for the adventure: a stage index stores that stage and
    /// takes the adventure off the summit; any other index removes the stage
    /// and marks the summit. Each of the two fields tells its change once.
    static void showStage(int index, const kelvast::Trip& trip, const AdventurePageFaces& model);
    /// The same two rules over a given stage list.
    static int stageIndex(const QList<kelvast::WorkflowStage>& stages, const QString& folder,
                          const WorkflowReadingsModel& workflow, const kelvast::StageSummary& summary);
    static void showStage(int index, const QList<kelvast::WorkflowStage>& stages, const QString& folder,
                          WorkflowReadingsModel& workflow);

protected:
    void showEvent(QShowEvent* event) override;

private:
    friend class AdventureHeader;
    /// Follows the library's state of the adventure and the chosen step.
    void refresh();
    void refreshHeader(bool tripChanged);
    /// Wide or narrow, by what the header's width holds.
    void placeHeader();
    /// The header's narrowest width: that of its narrow form.
    int narrowHeaderWidth() const;
    /// Replaces the step's view (with the transition once the page shows).
    void changeStep(int index, std::optional<kelvast::WorkflowStage> stage);
    QWidget* makeStepView(std::optional<kelvast::WorkflowStage> stage);
    void stepMoved(double progress);
    /// Ends a change still being drawn: the leaving view goes at once.
    void endStepChange();
    void showDays(bool shown);
    /// After a change and on show: the index to slide from next, and the
    /// select stage's day goes once that stage no longer shows.
    void settleStep();
    void choose(int index);

    AdventurePageFacesPointer m_model;
    kelvast::Trip m_trip;
    TripOverviewSource* m_overview = nullptr;
    AdventureMosaic* m_mosaic = nullptr;
    QWidget* m_header = nullptr;
    QBoxLayout* m_headerBox = nullptr;
    QWidget* m_titleBlock = nullptr;
    IllustrationView* m_illustration = nullptr;
    AdventureTitle* m_title = nullptr;
    TripFactsRow* m_facts = nullptr;
    AdventureStepper* m_stepper = nullptr;
    bool m_wide = true;
    AdventureMergeHint* m_mergeHint = nullptr;

    QWidget* m_stepSection = nullptr;
    QGridLayout* m_stepGrid = nullptr;
    QWidget* m_view = nullptr;
    std::optional<kelvast::WorkflowStage> m_viewStage;
    int m_shownIndex = -1;
    QPointer<QWidget> m_leaving;
    StepSlideEffect* m_enteringEffect = nullptr;
    StepSlideEffect* m_leavingEffect = nullptr;
    double m_entryOffset = 0;
    QVariantAnimation m_stepAnimation;
    std::optional<int> m_lastIndex;

    QWidget* m_daysBox = nullptr;
    AdventureDaysSection* m_days = nullptr;
    bool m_hidesDays = false;
    FadeShiftEffect* m_daysFade = nullptr;
    QVariantAnimation m_daysAnimation;

    AdventureKnowledgeSection* m_knowledge = nullptr;
};

} // namespace quorvel
