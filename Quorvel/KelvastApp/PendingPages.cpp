#include "Quorvel/KelvastApp/PendingPages.h"

#include "Quorvel/AdventurePage/AdventureGlimpse.h"
#include "Quorvel/AdventurePage/AdventureMergeHint.h"
#include "Quorvel/AdventurePage/HandoffStageView.h"
#include "Quorvel/AdventurePage/PublishStageView.h"
#include "Quorvel/AdventurePage/SelectStageView.h"
#include "Quorvel/AdventurePage/SecureStation.h"
#include "Quorvel/AdventurePage/SummitStation.h"
#include "Quorvel/AdventurePage/TripFactsRow.h"
#include "Quorvel/AppModel/AppModel.h"
#include "Quorvel/AssignmentViews/AssignmentBoardView.h"
#include "Quorvel/AssignmentViews/AssignmentCard.h"
#include "Quorvel/AssignmentViews/DraftInboxView.h"
#include "Quorvel/Brand/Appear.h"
#include "Quorvel/Brand/BrandMenu.h"
#include "Quorvel/Brand/Buttons.h"
#include "Quorvel/Brand/Font.h"
#include "Quorvel/Brand/QuickChip.h"
#include "Quorvel/Brand/Palette.h"
#include "Quorvel/Brand/Text.h"
#include "Quorvel/BrandService/BrandService.h"
#include "Quorvel/Components/AdventureStepper.h"
#include "Quorvel/Components/Headers.h"
#include "Quorvel/Components/MarkdownPageView.h"
#include "Quorvel/Components/PageBar.h"
#include "Quorvel/Components/PageBarEnvironment.h"
#include "Quorvel/MediaGrid/MediaPageHeader.h"
#include "Quorvel/PostEditor/PostEditor.h"
#include "Quorvel/PostViews/PostGridView.h"
#include "Quorvel/PostViews/PostPlanList.h"
#include "Quorvel/PostViews/PostWeekView.h"
#include "Quorvel/ProjectViews/ProjectMenus.h"
#include "Quorvel/Protection/Protection.h"
#include "Quorvel/SupportFile/AppNotices.h"
#include "Quorvel/Team/TeamService.h"
#include "Quorvel/TeamViews/TeamViews.h"
#include "core/GermanFormat.h"
#include "core/RunDetached.h"
#include "platform/Defaults.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QTimeZone>
#include <QVBoxLayout>

#include <algorithm>

namespace quorvel {

AdventurePage::AdventurePage(AppModel* model, kelvast::Trip trip, QWidget* parent)
    : QWidget(parent), m_model(model), m_trip(std::move(trip))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 24);
    column->setSpacing(24);
    // The adventure's best pictures over its title.
    m_mosaic = new AdventureMosaic(model, m_trip, this);
    column->addWidget(m_mosaic);
    new Arrive(m_mosaic, 0);
    auto* header = new QWidget(this);
    header->setObjectName(QStringLiteral("adventureHeader"));
    auto* headerColumn = new QVBoxLayout(header);
    headerColumn->setContentsMargins(0, 0, 0, 0);
    headerColumn->setSpacing(8);
    m_title = makeLabel(m_trip.title, kerned(Font::text(20, Font::Weight::semibold), -0.3), Palette::ink(), header);
    m_title->setObjectName(QStringLiteral("adventureTitle"));
    m_title->setAccessibleDescription(QStringLiteral("Überschrift"));
    headerColumn->addWidget(m_title);
    m_facts = new TripFactsRow(m_trip, header);
    headerColumn->addWidget(m_facts, 0, Qt::AlignLeft);
    // The steps under the title block; choosing one stores it for the
    // adventure, and the page follows the workflow store's change.
    m_stepper = new AdventureStepper({}, 0, {}, [this](qsizetype index) {
        if (m_model)
            showStage(int(index), m_trip, *m_model);
    }, header);
    m_stepper->setObjectName(QStringLiteral("adventureStepper"));
    headerColumn->addSpacing(12);
    headerColumn->addWidget(m_stepper, 0, Qt::AlignLeft);
    column->addWidget(header);
    new Arrive(header, 0);
    // Below the header: whether another adventure belongs to this one.
    m_mergeHint = new AdventureMergeHint(model, m_trip, this);
    column->addWidget(m_mergeHint);

    m_secureSection = new QWidget(this);
    m_secureSection->setObjectName(QStringLiteral("secureSection"));
    auto* secureColumn = new QVBoxLayout(m_secureSection);
    secureColumn->setContentsMargins(0, 0, 0, 0);
    m_secure = new SecureStation(model, m_trip, [this](int index, const kelvast::Trip& trip) {
        if (m_model)
            showStage(index, trip, *m_model);
    }, m_secureSection);
    secureColumn->addWidget(m_secure);
    column->addWidget(m_secureSection);
    new Arrive(m_secureSection, 1);

    // The page of the select stage, made while that stage is chosen.
    m_selectSection = new QWidget(this);
    m_selectSection->setObjectName(QStringLiteral("selectSection"));
    auto* selectColumn = new QVBoxLayout(m_selectSection);
    selectColumn->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_selectSection, 1);
    new Arrive(m_selectSection, 1);

    m_summitSection = new QWidget(this);
    m_summitSection->setObjectName(QStringLiteral("summitSection"));
    auto* summitColumn = new QVBoxLayout(m_summitSection);
    summitColumn->setContentsMargins(0, 0, 0, 0);
    m_summit = new SummitStation(model, m_trip, m_summitSection);
    summitColumn->addWidget(m_summit);
    column->addWidget(m_summitSection);
    new Arrive(m_summitSection, 1);

    // The page of the hand-off or post stage, made while that stage is chosen.
    m_stageSection = new QWidget(this);
    m_stageSection->setObjectName(QStringLiteral("stageSection"));
    auto* stageColumn = new QVBoxLayout(m_stageSection);
    stageColumn->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_stageSection);
    new Arrive(m_stageSection, 1);

    // The days, while the select stage is not shown; a day opens it.
    m_days = new AdventureDaysSection(model, m_trip, [this](int index, const kelvast::Trip& trip) {
        if (m_model)
            showStage(index, trip, *m_model);
    }, this);
    column->addWidget(m_days);
    new Arrive(m_days, 2);

    // The adventure's knowledge note, stored by the brand service under the
    // adventure's folder.
    auto* knowledge = new QWidget(this);
    knowledge->setObjectName(QStringLiteral("knowledgeSection"));
    auto* knowledgeColumn = new QVBoxLayout(knowledge);
    knowledgeColumn->setContentsMargins(0, 0, 0, 0);
    knowledgeColumn->setSpacing(10);
    QLabel* knowledgeTitle =
        makeLabel(QStringLiteral("Wissen"), Font::text(15, Font::Weight::semibold), Palette::ink(), knowledge);
    knowledgeTitle->setAccessibleDescription(QStringLiteral("Überschrift"));
    knowledgeColumn->addWidget(knowledgeTitle);
    MarkdownPageView::Page note;
    note.text = model ? model->brands().adventureNote(m_trip.folder) : QString();
    note.skeleton = QStringLiteral("## Orte\n-\n\n## Geschichten\nWas ist passiert, was bleibt hängen?\n\n## Menschen\n-");
    note.prompt = QStringLiteral("Wo warst du, was ist passiert? Zwei Sätze reichen Claude für Ideen.");
    note.minHeight = 160;
    // The note may save while it is destroyed, so the saving reads nothing
    // of the page.
    note.save = [model = m_model, folder = m_trip.folder](const QString& text) {
        if (model)
            model->brands().setAdventureNote(text, folder);
    };
    m_note = new MarkdownPageView(std::move(note), knowledge);
    knowledgeColumn->addWidget(m_note);
    column->addWidget(knowledge);
    new Arrive(knowledge, 2);
    column->addStretch();

    if (model) {
        connect(&model->library(), &LibraryStore::tripsChanged, this, &AdventurePage::refresh);
        connect(model, &AppModel::usageModeChanged, this, &AdventurePage::refresh);
        connect(&model->workflow(), &WorkflowStore::shownStageChanged, this, &AdventurePage::refresh);
        connect(&model->workflow(), &WorkflowStore::summitShownChanged, this, &AdventurePage::refresh);
        // The trail's marks follow the copies and the adventure's assignments.
        connect(&model->protection(), &Protection::copiesChanged, this, &AdventurePage::refresh);
        connect(&model->assignments(), &AssignmentService::entriesChanged, this, &AdventurePage::refresh);
        connect(&model->brands(), &BrandService::adventureNotesChanged, this,
                [this] { m_note->setText(m_model->brands().adventureNote(m_trip.folder)); });
    }
    refresh();
}

AdventurePage::~AdventurePage()
{
    // The note goes first, while the page still exists; by then the page
    // no longer follows the notes.
    if (m_model)
        disconnect(&m_model->brands(), nullptr, this, nullptr);
    delete m_note;
}

void AdventurePage::refresh()
{
    if (!m_model)
        return;
    if (const std::optional<kelvast::Trip> now = m_model->library().trip(m_trip.folder))
        m_trip = *now;
    m_title->setText(m_trip.title);
    m_facts->setTrip(m_trip);
    m_mergeHint->setTrip(m_trip);
    m_summit->setTrip(m_trip);
    m_secure->setTrip(m_trip);
    const kelvast::ModeProfile profile = kelvast::ModeProfile::forMode(m_model->usageMode());
    const QList<kelvast::WorkflowStage> shownStages = kelvast::workflowStages(profile);
    const qsizetype stages = shownStages.size();
    const int selected = stageIndex(m_trip, *m_model);
    m_stepper->setTrail(m_model->stageSummary(m_trip).trail(m_model->singleCopyCount(m_trip), profile));
    m_stepper->setSelected(selected);
    m_summitSection->setVisible(selected == stages);
    m_secureSection->setVisible(selected >= 0 && selected < stages
                                && shownStages[selected] == kelvast::WorkflowStage::secure);
    const bool selecting = selected >= 0 && selected < stages && shownStages[selected] == kelvast::WorkflowStage::select;
    m_mosaic->setTrip(m_trip);
    m_days->setTrip(m_trip);
    m_days->setHiddenByStage(selecting);
    showSelectStage(selecting);
    showStagePage(selected >= 0 && selected < stages ? std::optional(shownStages[selected]) : std::nullopt);
}

void AdventurePage::showStagePage(std::optional<kelvast::WorkflowStage> stage)
{
    // A stage left takes its page along, so its watch stops and a return
    // starts a new page.
    const bool handingOff = stage == kelvast::WorkflowStage::handoff;
    const bool publishing = stage == kelvast::WorkflowStage::publish;
    if (!handingOff && m_handoff) {
        delete m_handoff;
        m_handoff = nullptr;
    }
    if (!publishing && m_publish) {
        delete m_publish;
        m_publish = nullptr;
    }
    if (handingOff) {
        if (m_handoff) {
            m_handoff->setTrip(m_trip);
        } else {
            m_handoff = new HandoffStageView(m_model, m_trip, m_stageSection);
            m_stageSection->layout()->addWidget(m_handoff);
        }
    }
    if (publishing) {
        if (m_publish) {
            m_publish->setTrip(m_trip);
        } else {
            m_publish = new PublishStageView(m_model, m_trip, m_stageSection);
            m_stageSection->layout()->addWidget(m_publish);
        }
    }
    m_stageSection->setVisible(handingOff || publishing);
}

void AdventurePage::showSelectStage(bool selecting)
{
    // A stage left takes its page along, so its background work stops and
    // a return starts a new page.
    if (!selecting && m_select) {
        delete m_select;
        m_select = nullptr;
    }
    if (selecting) {
        if (m_select) {
            m_select->setTrip(m_trip);
        } else {
            m_select = new SelectStageView(m_model, m_trip, m_selectSection);
            m_selectSection->layout()->addWidget(m_select);
        }
    }
    m_selectSection->setVisible(selecting);
}

int AdventurePage::stageIndex(const kelvast::Trip& trip, const AppModel& model)
{
    return stageIndex(kelvast::workflowStages(kelvast::ModeProfile::forMode(model.usageMode())), trip.folder,
                      model.workflow(), model.stageSummary(trip));
}

int AdventurePage::stageIndex(const QList<kelvast::WorkflowStage>& stages, const QString& folder,
                              const WorkflowStore& workflow, const kelvast::StageSummary& summary)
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

void AdventurePage::showStage(int index, const kelvast::Trip& trip, AppModel& model)
{
    showStage(index, kelvast::workflowStages(kelvast::ModeProfile::forMode(model.usageMode())), trip.folder,
              model.workflow());
}

void AdventurePage::showStage(int index, const QList<kelvast::WorkflowStage>& stages, const QString& folder,
                              WorkflowStore& workflow)
{
    WorkflowStore::ShownStages shown = workflow.shownStage();
    QSet<QString> summit = workflow.summitShown();
    if (index >= 0 && index < stages.size()) {
        shown.insert(folder, stages[index]);
        summit.remove(folder);
    } else {
        shown.remove(folder);
        summit.insert(folder);
    }
    workflow.setShownStage(shown);
    workflow.setSummitShown(summit);
}

namespace detail_pendingpages {

/// The post editor sheet over a post, closing itself when done.
PostEditor* openPostEditor(AppModel* model, const QUuid& id, QWidget* window)
{
    auto* editor = new PostEditor(model, id, window);
    editor->setAttribute(Qt::WA_DeleteOnClose);
    editor->open();
    return editor;
}

} // namespace detail_pendingpages

template <typename View>
void PostPlanPage::openPostsOf(View* view)
{
    connect(view, &View::openPostChanged, this, [this, view] {
        if (!view->openPost() || !m_model)
            return;
        PostEditor* editor = detail_pendingpages::openPostEditor(m_model, *view->openPost(), window());
        const QPointer<View> shown = view;
        connect(editor, &QDialog::finished, this, [shown] {
            if (shown)
                shown->setOpenPost(std::nullopt);
        });
    });
}

PostPlanPage::PostPlanPage(AppModel* model, QWidget* parent) : QWidget(parent), m_model(model)
{
    // The detail column scrolls the page.
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 24);
    column->setSpacing(16);
    // The week, the list or the profile grid of the first active brand.
    auto* modes = new QHBoxLayout;
    modes->setSpacing(8);
    m_weekChip = new QuickChip(QStringLiteral("Woche"), true, true, this);
    m_weekChip->setObjectName(QStringLiteral("postPlanWeekMode"));
    m_listChip = new QuickChip(QStringLiteral("Liste"), false, true, this);
    m_listChip->setObjectName(QStringLiteral("postPlanListMode"));
    m_gridChip = new QuickChip(QStringLiteral("Raster"), false, true, this);
    m_gridChip->setObjectName(QStringLiteral("postPlanGridMode"));
    connect(m_weekChip, &QAbstractButton::clicked, this, [this] { setMode(Mode::week); });
    connect(m_listChip, &QAbstractButton::clicked, this, [this] { setMode(Mode::list); });
    connect(m_gridChip, &QAbstractButton::clicked, this, [this] { setMode(Mode::grid); });
    modes->addWidget(m_weekChip);
    modes->addWidget(m_listChip);
    modes->addWidget(m_gridChip);
    modes->addStretch(1);
    column->addLayout(modes);
    m_views = new QVBoxLayout;
    m_views->setContentsMargins(0, 0, 0, 0);
    m_views->setSpacing(16);
    column->addLayout(m_views);
    column->addStretch();
    if (model)
        connect(&model->brands(), &BrandService::brandsChanged, this, &PostPlanPage::refreshViews);
    refreshViews();
}

std::optional<kelvast::tasks::BrandProfile> PostPlanPage::shownBrand() const
{
    if (!m_model)
        return std::nullopt;
    const QList<kelvast::tasks::BrandProfile> active = m_model->brands().activeBrands();
    if (active.isEmpty())
        return std::nullopt;
    return active.first();
}

void PostPlanPage::setMode(Mode mode)
{
    m_mode = mode;
    m_weekChip->setSelected(mode == Mode::week);
    m_listChip->setSelected(mode == Mode::list);
    m_gridChip->setSelected(mode == Mode::grid);
    refreshViews();
}

void PostPlanPage::refreshViews()
{
    const std::optional<kelvast::tasks::BrandProfile> brand = shownBrand();
    if (!brand && !m_noBrand) {
        m_noBrand = new EmptyState(QStringLiteral("Noch keine Marke"),
                                   QStringLiteral("Leg unter Marken deine Marke mit ihrem Instagram-Konto an. Dann "
                                                  "plant Claude dafür."),
                                   std::nullopt, nullptr, this);
        m_views->addWidget(m_noBrand);
    } else if (brand && m_noBrand) {
        m_views->removeWidget(m_noBrand);
        m_noBrand->deleteLater();
        m_noBrand = nullptr;
    }
    const bool week = brand && m_mode == Mode::week;
    const bool list = brand && m_mode == Mode::list;
    const bool grid = brand && m_mode == Mode::grid;
    if (week && !m_week) {
        m_navigator = new PostWeekNavigator(*brand, m_weekOffset, {}, this);
        m_week = new PostWeekView(m_model.data(), *brand, m_weekOffset, this);
        connect(m_navigator, &PostWeekNavigator::weekOffsetChanged, this, [this](qint64 offset) {
            m_weekOffset = offset;
            if (m_week)
                m_week->setWeekOffset(offset);
        });
        openPostsOf(m_week);
        m_views->addWidget(m_navigator);
        m_views->addWidget(m_week);
    } else if (week) {
        m_navigator->setBrand(*brand);
        m_week->setBrand(*brand);
    }
    if (list && !m_list) {
        m_list = new PostDaysList(m_model.data(), *brand, ExportPreviewSource::of(m_model.data()), {}, this);
        openPostsOf(m_list);
        m_views->addWidget(m_list);
    } else if (list) {
        m_list->setBrand(*brand);
    }
    if (grid && !m_grid) {
        m_grid = new PostGridView(m_model.data(), *brand, this);
        openPostsOf(m_grid);
        m_views->addWidget(m_grid);
    } else if (grid) {
        m_grid->setBrand(*brand);
    }
    if (m_navigator)
        m_navigator->setVisible(week);
    if (m_week)
        m_week->setVisible(week);
    if (m_list)
        m_list->setVisible(list);
    if (m_grid)
        m_grid->setVisible(grid);
}

namespace detail_pendingpages {

/// The count of a media page's recordings as its header shows it.
PageFact recordingsFact(qint64 count, const QString& help = {})
{
    const QString text = count == 1 ? QStringLiteral("1 Aufnahme")
                                    : kelvast::GermanFormat::number(count) + QStringLiteral(" Aufnahmen");
    return {QStringLiteral("photo.on.rectangle"), text, count, Palette::inkMuted(), help};
}

/// The column of a media page: its header at the top.
MediaPageHeader* addMediaPageHeader(QWidget* page, const QString& title)
{
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(24, 20, 24, 24);
    column->setSpacing(24);
    auto* header = new MediaPageHeader(title, {}, page);
    column->addWidget(header);
    column->addStretch();
    return header;
}

} // namespace detail_pendingpages

ProjectPage::ProjectPage(AppModel* model, kelvast::CampaignProject project, bool includesSubprojects, QWidget* parent)
    : QWidget(parent), m_project(std::move(project)), m_includesSubprojects(includesSubprojects)
{
    m_header = detail_pendingpages::addMediaPageHeader(this, m_project.name);
    // The name and the count follow the store (a rename, media added).
    if (model)
        connect(&model->projects(), &ProjectStore::listChanged, this, [this, model] { refresh(model); });
    refresh(model);

    // The project's actions, read anew each time the menu opens.
    m_more = new PageBarButton(QStringLiteral("Mehr"));
    m_more->setObjectName(QStringLiteral("mehr"));
    m_more->setAccessibleName(QStringLiteral("Mehr"));
    m_more->setToolTip(QStringLiteral("Unterprojekt, Umbenennen, Verschieben, Löschen"));
    m_moreMenu = new BrandMenu(m_more);
    ProjectActions::attach(*m_moreMenu, model, m_project.id);
    QPointer<PageBarButton> button(m_more);
    QPointer<QMenu> menu(m_moreMenu);
    connect(m_more, &QAbstractButton::pressed, m_more, [button, menu] {
        if (!button || !menu)
            return;
        button->setDown(false);
        menu->popup(button->mapToGlobal(QPoint(0, button->height())));
    });
    pageBarItem(this, QStringLiteral("mehr"), m_more);
}

void ProjectPage::refresh(AppModel* model)
{
    if (model)
        if (const std::optional<kelvast::CampaignProject> live = model->projects().list().project(m_project.id))
            m_project = *live;
    m_header->setTitle(m_project.name);
    const qint64 count = model ? model->projects().list().items(m_project.id, m_includesSubprojects).size()
                               : m_project.items().size();
    m_header->setFacts({detail_pendingpages::recordingsFact(count)});
}

} // namespace quorvel
