#include "Quorvel/AdventurePage/AdventurePage.h"

#include "Quorvel/AdventurePage/AdventureGlimpse.h"
#include "Quorvel/AdventurePage/AdventureKnowledge.h"
#include "Quorvel/AdventurePage/AdventureMergeHint.h"
#include "Quorvel/AdventurePage/HandoffStageView.h"
#include "Quorvel/AdventurePage/PublishStageView.h"
#include "Quorvel/AdventurePage/SecureStation.h"
#include "Quorvel/AdventurePage/SelectStageView.h"
#include "Quorvel/AdventurePage/SummitStation.h"
#include "Quorvel/AdventurePage/TripArrangeMenu.h"
#include "Quorvel/AdventurePage/TripFactsRow.h"
#include "Quorvel/Components/AdventureStepper.h"
#include "Quorvel/Components/Illustration.h"
#include "Quorvel/Components/KeyCommands.h"
#include "Quorvel/Design/Appear.h"
#include "Quorvel/Design/Font.h"
#include "Quorvel/Design/Motion.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/Text.h"
#include "Quorvel/Protection/CopyRunModel.h"

#include <QBoxLayout>
#include <QGraphicsEffect>
#include <QGridLayout>
#include <QLayoutItem>
#include <QMenu>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace quorvel {

/// Draws a step's view at an opacity and moved sideways, without touching
/// its geometry.
class StepSlideEffect : public QGraphicsEffect {
public:
    explicit StepSlideEffect(QObject* parent = nullptr) : QGraphicsEffect(parent) {}
    void set(double opacity, double offset)
    {
        if (opacity == m_opacity && offset == m_offset)
            return;
        m_opacity = opacity;
        m_offset = offset;
        update();
    }
    double opacity() const { return m_opacity; }
    double offset() const { return m_offset; }

protected:
    void draw(QPainter* painter) override
    {
        if (m_opacity <= 0)
            return;
        QPoint origin;
        const QPixmap pixmap = sourcePixmap(Qt::LogicalCoordinates, &origin, QGraphicsEffect::NoPad);
        painter->save();
        painter->setOpacity(painter->opacity() * m_opacity);
        painter->drawPixmap(QPointF(origin) + QPointF(m_offset, 0), pixmap);
        painter->restore();
    }

private:
    double m_opacity = 1;
    double m_offset = 0;
};

AdventureTitle::AdventureTitle(const QString& text, const QFont& font, QWidget* parent)
    : ClampedText(text, font, Palette::ink(), lineLimit, parent)
{
    installPaintedAccessibility();
    setFont(font);
    adoptPaintedAccessibility(this);
}

/// The header: it decides between its two forms whenever its width changes.
class AdventureHeader : public QWidget {
public:
    AdventureHeader(AdventurePage* page, QWidget* parent) : QWidget(parent), m_page(page) {}

    /// As narrow as the narrow form, whichever form shows. The form follows
    /// the width the header is given; were the wide form's width its
    /// minimum, a page narrower than that form would widen the header to
    /// the width at which it turns wide, then narrow it again, without end.
    QSize minimumSizeHint() const override
    {
        return {m_page->narrowHeaderWidth(), QWidget::minimumSizeHint().height()};
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        m_page->placeHeader();
    }

private:
    AdventurePage* m_page;
};

namespace detail_adventurepage {

constexpr double titleSize = 30;
constexpr double titleWeight = 650;
constexpr double titleKerning = -1.2;
constexpr int illustrationSide = 72;

/// Whether the adventure has nothing to show yet.
bool isEmptyTrip(const kelvast::Trip& trip)
{
    return trip.photos.isEmpty() && trip.videos.isEmpty();
}

} // namespace detail_adventurepage

using namespace detail_adventurepage;

AdventurePage::AdventurePage(const AdventurePageFaces& model, kelvast::Trip trip, QWidget* parent)
    : QWidget(parent), m_model(model), m_trip(std::move(trip))
{
    if (m_model)
        if (const std::optional<kelvast::Trip> now = model.adventure.library->trip(m_trip.folder))
            m_trip = *now;
    const AdventureFaces faces = m_model.adventure();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 24);
    column->setSpacing(32);

    // The first group: the mosaic, the header and the merge hint.
    auto* group = new QVBoxLayout;
    group->setContentsMargins(0, 0, 0, 0);
    group->setSpacing(24);
    column->addLayout(group);
    // The mosaic and the days show one overview of the adventure.
    m_overview = new TripOverviewSource(faces, m_trip, this);
    m_mosaic = new AdventureMosaic(m_overview, this);
    group->addWidget(m_mosaic);
    new Arrive(m_mosaic, 0);

    m_header = new AdventureHeader(this, this);
    m_header->setObjectName(QStringLiteral("adventureHeader"));
    m_header->setMaximumWidth(headerWidth);
    m_header->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_header, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        QMenu* menu = makeHeaderMenu().release();
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(m_header->mapToGlobal(at));
    });
    m_headerBox = new QBoxLayout(QBoxLayout::LeftToRight, m_header);
    m_headerBox->setContentsMargins(0, 0, 0, 0);
    m_titleBlock = new QWidget(m_header);
    auto* titleRow = new QHBoxLayout(m_titleBlock);
    titleRow->setContentsMargins(0, 0, 0, 0);
    titleRow->setSpacing(20);
    m_illustration = new IllustrationView(Illustration::sichern, illustrationSide, m_titleBlock);
    titleRow->addWidget(m_illustration, 0, Qt::AlignVCenter);
    auto* titleColumn = new QVBoxLayout;
    titleColumn->setContentsMargins(0, 0, 0, 0);
    titleColumn->setSpacing(6);
    // At most two lines; a word longer than the line breaks anywhere and
    // the second line ends with "…" where the title needs more.
    m_title = new AdventureTitle(m_trip.title, kerned(Font::text(titleSize, titleWeight), titleKerning), m_titleBlock);
    m_title->setObjectName(QStringLiteral("adventureTitle"));
    titleColumn->addWidget(m_title);
    titleColumn->addSpacing(4);
    m_facts = new TripFactsRow(m_trip, m_titleBlock);
    titleColumn->addWidget(m_facts, 0, Qt::AlignLeft);
    // The facts of a large adventure come later and may widen the title
    // block.
    connect(m_facts, &TripFactsRow::itemsChanged, this, &AdventurePage::placeHeader);
    titleRow->addLayout(titleColumn, 1);
    m_headerBox->addWidget(m_titleBlock);
    m_headerBox->addStretch(1);
    // The steps; choosing one stores it for the adventure, and the page
    // follows the workflow store's change.
    m_stepper = new AdventureStepper(
        {}, 0, {}, [this](qsizetype index) { choose(int(index)); }, m_header);
    m_stepper->setObjectName(QStringLiteral("adventureStepper"));
    m_headerBox->addWidget(m_stepper);
    group->addWidget(m_header);
    new Arrive(m_header, 1);
    m_mergeHint = new AdventureMergeHint(faces, m_trip, this);
    group->addWidget(m_mergeHint);

    // The chosen step's view; during a change the leaving and the coming
    // view lie in the same cell.
    m_stepSection = new QWidget(this);
    m_stepSection->setObjectName(QStringLiteral("stepSection"));
    m_stepGrid = new QGridLayout(m_stepSection);
    m_stepGrid->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_stepSection);
    new Arrive(m_stepSection, 2);
    m_stepAnimation.setStartValue(0.0);
    m_stepAnimation.setEndValue(1.0);
    connect(&m_stepAnimation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { stepMoved(value.toDouble()); });
    connect(&m_stepAnimation, &QVariantAnimation::finished, this, &AdventurePage::endStepChange);

    // The days, while the select stage is not shown; a day opens it.
    m_daysBox = new QWidget(this);
    auto* daysColumn = new QVBoxLayout(m_daysBox);
    daysColumn->setContentsMargins(0, 0, 0, 0);
    m_days = new AdventureDaysSection(
        m_overview, [this](int index, const kelvast::Trip&) { choose(index); }, m_daysBox);
    daysColumn->addWidget(m_days);
    column->addWidget(m_daysBox);
    new Arrive(m_daysBox, 3);
    m_daysAnimation.setStartValue(0.0);
    m_daysAnimation.setEndValue(1.0);
    connect(&m_daysAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        if (m_daysFade)
            m_daysFade->setOpacity(m_hidesDays ? 1 - value.toDouble() : value.toDouble());
    });
    connect(&m_daysAnimation, &QVariantAnimation::finished, this, [this] {
        m_days->setHiddenByStage(m_hidesDays);
        m_days->setGraphicsEffect(nullptr);
        m_daysFade = nullptr;
    });

    m_knowledge = new AdventureKnowledgeSection(faces, m_trip, this);
    column->addWidget(m_knowledge);
    new Arrive(m_knowledge, 4);
    column->addStretch();

    // The stage keys (Ctrl and the stage's own number) are the main menu's
    // "Weg" items: they set the shown stage, which the page follows.

    if (m_model) {
        const auto follow = [this] { refresh(); };
        model.adventure.library->connectTripsChanges(this, follow);
        model.adventure.workingMode->connectUsageModeChanges(this, follow);
        model.adventure.workflow->connectShownStageChanges(this, follow);
        // The trail's marks follow the copies and the adventure's assignments.
        model.copyRun->connectCopiesChanges(this, follow);
        model.adventure.assignments->connectEntryChanges(this, follow);
    }
    refreshHeader(true);
    refresh();
}

AdventurePage::~AdventurePage()
{
    // The knowledge note goes first, while the page still exists.
    delete m_knowledge;
    m_knowledge = nullptr;
}

std::unique_ptr<QMenu> AdventurePage::makeHeaderMenu()
{
    auto menu = std::make_unique<QMenu>(this);
    TripArrangeMenu::addEntries(*menu, m_model.adventure(), m_trip);
    return menu;
}

SecureStation* AdventurePage::secureStation() const
{
    return qobject_cast<SecureStation*>(m_view);
}

SelectStageView* AdventurePage::selectStage() const
{
    return qobject_cast<SelectStageView*>(m_view);
}

HandoffStageView* AdventurePage::handoffStage() const
{
    return qobject_cast<HandoffStageView*>(m_view);
}

PublishStageView* AdventurePage::publishStage() const
{
    return qobject_cast<PublishStageView*>(m_view);
}

SummitStation* AdventurePage::summitStation() const
{
    return qobject_cast<SummitStation*>(m_view);
}

QList<std::optional<QString>> AdventurePage::stageShortcuts(const QList<kelvast::WorkflowStage>& stages)
{
    QList<std::optional<QString>> shortcuts;
    for (const kelvast::WorkflowStage stage : stages)
        shortcuts.append(KeyCommands::keysText(KeyCommands::stage(kelvast::rawValue(stage))));
    shortcuts.append(std::nullopt);
    return shortcuts;
}

void AdventurePage::choose(int index)
{
    if (m_model)
        showStage(index, m_trip, m_model.faces());
}

void AdventurePage::refresh()
{
    if (!m_model)
        return;
    const AdventureFaces faces = m_model.adventure();
    bool tripChanged = false;
    if (const std::optional<kelvast::Trip> now = faces.library->trip(m_trip.folder); now && !(*now == m_trip)) {
        m_trip = *now;
        tripChanged = true;
    }
    if (tripChanged) {
        refreshHeader(true);
        m_mergeHint->setTrip(m_trip);
        m_overview->setTrip(m_trip);
        m_knowledge->setTrip(m_trip);
    }
    const kelvast::ModeProfile profile = kelvast::ModeProfile::forMode(faces.workingMode->usageMode());
    const QList<kelvast::WorkflowStage> stages = kelvast::workflowStages(profile);
    // One stage summary (a pass over the adventure's files) for the step
    // and the trail.
    const kelvast::StageSummary summary = m_model->stageSummary(m_trip);
    const int selected = stageIndex(stages, m_trip.folder, *faces.workflow, summary);
    m_stepper->setTrail(summary.trail(m_model->singleCopyCount(m_trip), profile));
    m_stepper->setShortcuts(stageShortcuts(stages));
    m_stepper->setSelected(selected);
    placeHeader();
    const std::optional<kelvast::WorkflowStage> stage =
        selected >= 0 && selected < stages.size() ? std::optional(stages[selected]) : std::nullopt;
    const int index = stage ? selected : int(stages.size());
    if (!m_view || index != m_shownIndex || stage != m_viewStage) {
        changeStep(index, stage);
    } else if (tripChanged) {
        if (SecureStation* secure = secureStation())
            secure->setTrip(m_trip);
        else if (SelectStageView* select = selectStage())
            select->setTrip(m_trip);
        else if (HandoffStageView* handoff = handoffStage())
            handoff->setTrip(m_trip);
        else if (PublishStageView* publish = publishStage())
            publish->setTrip(m_trip);
        else if (SummitStation* summit = summitStation())
            summit->setTrip(m_trip);
    }
    showDays(stage != kelvast::WorkflowStage::select);
}

void AdventurePage::refreshHeader(bool tripChanged)
{
    if (!tripChanged)
        return;
    m_title->setText(m_trip.title);
    m_illustration->setVisible(isEmptyTrip(m_trip));
    m_facts->setTrip(m_trip);
    placeHeader();
}

int AdventurePage::narrowHeaderWidth() const
{
    // The narrow form stacks the title block and the stepper: the wider of
    // the two, as the header's layout measures them.
    int width = 0;
    for (QWidget* part : {m_titleBlock, static_cast<QWidget*>(m_stepper)})
        if (part)
            width = std::max(width, QWidgetItem(part).minimumSize().width());
    const QMargins margins = m_headerBox ? m_headerBox->contentsMargins() : QMargins();
    return width + margins.left() + margins.right();
}

void AdventurePage::placeHeader()
{
    // The wide form when the title block on one line and the stepper fit
    // side by side.
    const QFontMetrics metrics(m_title->font());
    int titleWidth = std::max(metrics.horizontalAdvance(m_title->text()) + 2, m_facts->sizeHint().width());
    if (isEmptyTrip(m_trip))
        titleWidth += illustrationSide + 20;
    const int wideWidth = titleWidth + 32 + m_stepper->sizeHint().width();
    const bool wide = m_header->width() <= 0 || wideWidth <= m_header->width();
    if (wide == m_wide && m_headerBox->direction() == (wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom))
        return;
    m_wide = wide;
    m_headerBox->setDirection(wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    m_headerBox->setSpacing(wide ? 32 : 20);
    // Wide: the title block's last line and the stepper share their foot.
    m_headerBox->setAlignment(m_titleBlock, wide ? Qt::AlignBottom | Qt::AlignLeft : Qt::AlignLeft);
    m_headerBox->setAlignment(m_stepper, wide ? Qt::AlignBottom | Qt::AlignRight : Qt::AlignLeft);
    m_header->updateGeometry();
}

QWidget* AdventurePage::makeStepView(std::optional<kelvast::WorkflowStage> stage)
{
    const AdventureFaces faces = m_model.adventure();
    if (!stage)
        return new SummitStation(faces, m_trip, m_stepSection);
    switch (*stage) {
    case kelvast::WorkflowStage::secure:
        return new SecureStation(
            m_model.faces(), m_trip, [this](int index, const kelvast::Trip&) { choose(index); }, m_stepSection);
    case kelvast::WorkflowStage::select:
        // Its burst switch is the stored view choice of the best of bursts.
        return new SelectStageView(m_model.mediaGrid(), faces, m_model.edited(), m_model.rejects(), m_trip,
                                   m_stepSection);
    case kelvast::WorkflowStage::handoff:
        return new HandoffStageView(faces, m_trip, m_stepSection);
    case kelvast::WorkflowStage::publish:
        return new PublishStageView(faces, m_trip, m_stepSection);
    }
    return new SummitStation(faces, m_trip, m_stepSection);
}

void AdventurePage::changeStep(int index, std::optional<kelvast::WorkflowStage> stage)
{
    endStepChange();
    QWidget* old = m_view;
    m_view = makeStepView(stage);
    m_viewStage = stage;
    m_shownIndex = index;
    m_stepGrid->addWidget(m_view, 0, 0, Qt::AlignTop);
    const bool drawn = old && isVisible();
    if (!drawn) {
        // Not on screen yet: the new view simply takes the place.
        if (old) {
            old->hide();
            old->deleteLater();
        }
        m_view->show();
        if (isVisible())
            settleStep();
        return;
    }
    // The old view fades out; the new one fades in, sliding from the side
    // of the step it comes from (a fade only under reduce motion).
    const bool reduce = ReduceMotion::isOn();
    m_entryOffset = reduce ? 0 : (m_lastIndex && index < *m_lastIndex ? -stepSlide : stepSlide);
    m_leaving = old;
    old->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_leavingEffect = new StepSlideEffect(old);
    old->setGraphicsEffect(m_leavingEffect);
    m_enteringEffect = new StepSlideEffect(m_view);
    m_enteringEffect->set(0, m_entryOffset);
    m_view->setGraphicsEffect(m_enteringEffect);
    m_view->show();
    Motion::run(m_stepAnimation, Motion::pick(Motion::stage));
    settleStep();
}

void AdventurePage::stepMoved(double progress)
{
    if (m_leavingEffect)
        m_leavingEffect->set(std::clamp(1 - progress, 0.0, 1.0), 0);
    if (m_enteringEffect)
        m_enteringEffect->set(std::clamp(progress, 0.0, 1.0), m_entryOffset * (1 - progress));
}

void AdventurePage::endStepChange()
{
    if (m_stepAnimation.state() == QAbstractAnimation::Running)
        m_stepAnimation.stop();
    if (m_leaving) {
        // It may be the sender of what changed the step: it goes later.
        m_leaving->hide();
        m_leaving->deleteLater();
        m_leaving = nullptr;
    }
    m_leavingEffect = nullptr;
    if (m_enteringEffect && m_view && m_view->graphicsEffect() == m_enteringEffect)
        m_view->setGraphicsEffect(nullptr);
    m_enteringEffect = nullptr;
}

void AdventurePage::settleStep()
{
    m_lastIndex = m_shownIndex;
    if (!m_model || m_viewStage == kelvast::WorkflowStage::select)
        return;
    WorkflowReadingsModel& workflow = *m_model.adventure().workflow;
    if (workflow.shownDay().contains(m_trip.folder)) {
        WorkflowReadingsModel::ShownDays days = workflow.shownDay();
        days.remove(m_trip.folder);
        workflow.setShownDay(days);
    }
}

void AdventurePage::showDays(bool shown)
{
    const bool hides = !shown;
    if (hides == m_hidesDays)
        return;
    m_hidesDays = hides;
    if (!isVisible()) {
        m_daysAnimation.stop();
        m_days->setGraphicsEffect(nullptr);
        m_daysFade = nullptr;
        m_days->setHiddenByStage(hides);
        return;
    }
    // Fading in starts from where a fade out stands, and the other way round.
    const double from = m_daysFade ? m_daysFade->opacity() : (hides ? 1.0 : 0.0);
    if (!m_daysFade) {
        m_daysFade = new FadeShiftEffect(m_days);
        m_days->setGraphicsEffect(m_daysFade);
    }
    m_daysFade->setOpacity(from);
    if (!hides)
        m_days->setHiddenByStage(false);
    const double progress = hides ? 1 - from : from;
    Motion::run(m_daysAnimation, Motion::pick(Motion::stage), progress, 1.0);
}

void AdventurePage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    placeHeader();
    settleStep();
}

int AdventurePage::stageIndex(const kelvast::Trip& trip, const AdventurePageFaces& model)
{
    return stageIndex(kelvast::workflowStages(kelvast::ModeProfile::forMode(model.adventure.workingMode->usageMode())),
                      trip.folder, *model.adventure.workflow, model.lists->stageSummary(trip));
}

int AdventurePage::stageIndex(const QList<kelvast::WorkflowStage>& stages, const QString& folder,
                              const WorkflowReadingsModel& workflow, const kelvast::StageSummary& summary)
{
    // A stage the profile does not show is passed over and kept for later.
    if (const auto shown = workflow.shownStage().constFind(folder); shown != workflow.shownStage().cend())
        if (const qsizetype position = stages.indexOf(*shown); position >= 0)
            return int(position);
    if (workflow.summitShown().contains(folder))
        return int(stages.size());
    const auto isDone = [&summary](kelvast::WorkflowStage stage) { return summary.done.count(stage) > 0; };
    if (std::all_of(stages.cbegin(), stages.cend(), isDone))
        return int(stages.size());
    if (const qsizetype position = stages.indexOf(summary.current); position >= 0)
        return int(position);
    return int(std::find_if_not(stages.cbegin(), stages.cend(), isDone) - stages.cbegin());
}

void AdventurePage::showStage(int index, const kelvast::Trip& trip, const AdventurePageFaces& model)
{
    showStage(index, kelvast::workflowStages(kelvast::ModeProfile::forMode(model.adventure.workingMode->usageMode())),
              trip.folder, *model.adventure.workflow);
}

void AdventurePage::showStage(int index, const QList<kelvast::WorkflowStage>& stages, const QString& folder,
                              WorkflowReadingsModel& workflow)
{
    WorkflowReadingsModel::ShownStages shown = workflow.shownStage();
    QSet<QString> summit = workflow.summitShown();
    // The field that decides is written first (a chosen stage wins over the
    // summit mark), so a page that redraws between the two writes never
    // shows a step in between.
    if (index >= 0 && index < stages.size()) {
        shown.insert(folder, stages[index]);
        summit.remove(folder);
        workflow.setShownStage(shown);
        workflow.setSummitShown(summit);
    } else {
        shown.remove(folder);
        summit.insert(folder);
        workflow.setSummitShown(summit);
        workflow.setShownStage(shown);
    }
}

} // namespace quorvel
