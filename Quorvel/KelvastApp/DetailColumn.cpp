/*
 * Turns the window's selection into the page shown beside the sidebar, with its toolbar, inspector
 * and floating selection bar. DetailPage works out what to show as plain values, using the look-up
 * functions in DetailRecords, and creates no widgets. DetailColumn::refresh() compares that result
 * with the page on screen, keeps the page when kind and identity match and builds a new one
 * otherwise. It then brings the inspector, the toolbar and the selection bar in line. Signals of
 * the model lead either to refresh() or directly to one of those smaller updates.
 */
#include "Quorvel/KelvastApp/DetailColumn.h"

#include "Quorvel/AccessRequests/AccessRequests.h"
#include "Quorvel/AdventurePage/AdventurePage.h"
#include "Quorvel/AdventurePage/NewAdventureViews.h"
#include "Quorvel/AppModel/AppModel.h"
#include "Quorvel/AssignmentPages/AssignmentDetailPage.h"
#include "Quorvel/AssignmentPages/AssignmentsPage.h"
#include "Quorvel/CollectionViews/CollectionPage.h"
#include "Quorvel/Components/Headers.h"
#include "Quorvel/Components/KeyCommands.h"
#include "Quorvel/Components/WorkspaceSwitch.h"
#include "Quorvel/Design/Appear.h"
#include "Quorvel/Design/Buttons.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/StatusMark.h"
#include "Quorvel/Design/Surface.h"
#include "Quorvel/Design/Symbols.h"
#include "Quorvel/FolderViews/FolderPage.h"
#include "Quorvel/ImageInspector/ImageInspector.h"
#include "Quorvel/KelvastApp/PostSheets.h"
#include "Quorvel/LibraryViews/LibraryPartSources.h"
#include "Quorvel/OrganizePage/OrganizePage.h"
#include "Quorvel/OrganizeStores/CollectionStore.h"
#include "Quorvel/OrganizeStores/FolderStore.h"
#include "Quorvel/OrganizeStores/PlannedAdventureStore.h"
#include "Quorvel/ProjectPage/ProjectPage.h"
#include "Quorvel/ProjectStore/ProjectStore.h"
#include "Quorvel/SupportFile/AppNotices.h"
#include "Quorvel/Today/TodayView.h"

#include <QAction>
#include <QEvent>
#include <QPainter>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace quorvel {

using Case = SidebarSelection::Case;
using Kind = DetailPage::Kind;

namespace detail_detailcolumn {
constexpr int notFoundWidth = 960;
constexpr int inspectorWidth = 300;

// One fixed spelling for ids, since refresh() compares identities as strings.
QString idText(const QUuid& id)
{
    return id.toString(QUuid::WithoutBraces);
}

/// The raised card the page sits on.
class PageCard : public QWidget {
public:
    explicit PageCard(QWidget* parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("pageCard"));
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // The radius of 12 matches the page bar's corner radius and the mask that maskPage() puts
        // on the page; the three have to change together.
        paintSurface(painter, QRectF(rect()), SurfaceEdge::raised, 12, Palette::paper());
    }
};
} // namespace detail_detailcolumn

// --- Look-ups -------------------------------------------------------------

DetailRecords DetailRecords::of(AppModel& model)
{
    // The look-ups capture this guarded pointer by value, so they may outlive the model: once it
    // is gone, each of them answers with nothing.
    QPointer<AppModel> m(&model);
    DetailRecords records;
    records.trip = [m](const QString& folder) -> std::optional<kelvast::Trip> {
        return m ? m->library().trip(folder) : std::nullopt;
    };
    records.plannedAdventure = [m](const QString& folder) -> std::optional<kelvast::PlannedAdventure> {
        if (!m)
            return std::nullopt;
        // The list hands out a pointer to its own entry. Returning the entry by value gives the
        // caller a copy that stays valid when the list changes; the collection and folder look-ups
        // do the same.
        if (const auto* found = m->plannedAdventures().list().adventure(folder))
            return *found;
        return std::nullopt;
    };
    records.collection = [m](const QUuid& id) -> std::optional<kelvast::SmartCollection> {
        if (!m)
            return std::nullopt;
        if (const auto* found = m->collections().list().collection(id))
            return *found;
        return std::nullopt;
    };
    records.folder = [m](const QUuid& id) -> std::optional<kelvast::LogicalFolder> {
        if (!m)
            return std::nullopt;
        if (const auto* found = m->folders().list().folder(id))
            return *found;
        return std::nullopt;
    };
    records.project = [m](const QUuid& id) -> std::optional<kelvast::CampaignProject> {
        return m ? m->projects().list().project(id) : std::nullopt;
    };
    records.teamConnection = [m](const QUuid& id) -> std::optional<kelvast::team::TeamConnection> {
        return m ? m->team().connection(id) : std::nullopt;
    };
    records.assignment = [m](const QUuid& id) -> std::optional<AssignmentEntry> {
        return m ? m->assignments().entry(id) : std::nullopt;
    };
    return records;
}

// Fills the record that belongs to the kind it chooses, a rule makeContent() relies on when it
// dereferences that record. With no selection it describes the Today page.
DetailPage DetailPage::forSelection(const std::optional<SidebarSelection>& selection, const DetailRecords& records)
{
    DetailPage page;
    const SidebarSelection shown = selection.value_or(SidebarSelection::today());
    // Called after a case has set its identity and banner, so it takes the banner back but leaves
    // the identity. Two different missing collections therefore still count as two pages.
    auto missing = [&page](const QString& sentence) {
        page.kind = Kind::notFound;
        page.showsOfflineBanner = false;
        page.width = detail_detailcolumn::notFoundWidth;
        page.notFoundTitle = sentence;
    };
    const QString adventureGone = QStringLiteral("Dieses Abenteuer gibt es nicht mehr.");
    const QString collectionGone = QStringLiteral("Diese Sammlung gibt es nicht mehr.");
    switch (shown.which) {
    case Case::today:
        page.kind = Kind::today;
        break;
    case Case::trip:
        page.identity = shown.folder;
        page.showsOfflineBanner = true;
        // The assignment inside the condition is intended: the record is stored in the page and
        // tested in one step. The other cases with a record work the same way.
        if ((page.trip = records.trip(shown.folder)))
            page.kind = Kind::adventure;
        else
            missing(adventureGone);
        break;
    case Case::prepared:
        // The folder is the identity of both forms. When a planned adventure turns up in the
        // library, the kind changes from preparedAdventure to adventure, and that alone makes
        // refresh() build a new page.
        page.identity = shown.folder;
        page.showsOfflineBanner = true;
        // A planned adventure that has become a library adventure shows that.
        if ((page.trip = records.trip(shown.folder)))
            page.kind = Kind::adventure;
        else if ((page.plannedAdventure = records.plannedAdventure(shown.folder)))
            page.kind = Kind::preparedAdventure;
        else
            missing(adventureGone);
        break;
    case Case::collection:
        page.identity = detail_detailcolumn::idText(shown.id);
        page.showsOfflineBanner = true;
        if ((page.collection = records.collection(shown.id)))
            page.kind = Kind::collection;
        else
            missing(collectionGone);
        break;
    case Case::folder:
        page.identity = detail_detailcolumn::idText(shown.id);
        page.showsOfflineBanner = true;
        if ((page.folder = records.folder(shown.id)))
            page.kind = Kind::folder;
        else
            missing(collectionGone);
        break;
    case Case::project:
        page.identity = detail_detailcolumn::idText(shown.id);
        // A project can still be in the list and carry a deletion date; it counts as gone then,
        // although page.project is filled.
        if ((page.project = records.project(shown.id)) && !page.project->deletedAt)
            page.kind = Kind::project;
        else
            missing(QStringLiteral("Dieses Projekt gibt es nicht mehr."));
        break;
    case Case::team:
        page.identity = detail_detailcolumn::idText(shown.id);
        // Both team and assignment pages are built from this id; the team look-up above all
        // answers whether the connection exists, and its record is not kept.
        page.id = shown.id;
        if (records.teamConnection(shown.id))
            page.kind = Kind::teamAssignments;
        else
            missing(QStringLiteral("Das Team-Projekt ist nicht verbunden."));
        break;
    case Case::assignment:
        // The detail page handles a missing assignment itself.
        page.kind = Kind::assignmentDetail;
        page.identity = detail_detailcolumn::idText(shown.id);
        page.id = shown.id;
        break;
    // The pages without a record leave the identity empty, so their kind alone decides whether the
    // page is kept.
    case Case::assignments:
        page.kind = Kind::assignments;
        break;
    case Case::postPlan:
        page.kind = Kind::postPlan;
        break;
    case Case::organize:
        page.kind = Kind::organize;
        break;
    }
    return page;
}

// Does its own look-ups, apart from forSelection(), and has a general word ready for a record that
// is missing. The bar therefore has a title on a not-found page too.
PageBarContent DetailPage::barContent(const std::optional<SidebarSelection>& selection, const DetailRecords& records,
                                      const kelvast::ModeProfile::Words& words,
                                      const std::function<void()>& toAssignments)
{
    const SidebarSelection shown = selection.value_or(SidebarSelection::today());
    // Makes a crumb without a handler. The one crumb with a handler is the assignments crumb above
    // a single assignment, which is built by hand below.
    auto crumb = [](const QString& title) { return PageCrumb{title, title, {}}; };
    const QString assignmentsWord = QStringLiteral("Aufträge");
    const QString collectionsWord = QStringLiteral("Sammlungen");
    switch (shown.which) {
    case Case::today:
        return {QStringLiteral("sun.horizon"), {crumb(QStringLiteral("Heute"))}};
    case Case::team:
    case Case::assignments:
        return {QStringLiteral("rectangle.3.group"), {crumb(assignmentsWord)}};
    case Case::assignment: {
        // For an entry titled "Herbst" the crumbs are "Aufträge" and "Herbst"; without an entry
        // the second one is "Auftrag".
        const auto entry = records.assignment(shown.id);
        return {QStringLiteral("rectangle.3.group"),
                {PageCrumb{assignmentsWord, assignmentsWord, toAssignments},
                 crumb(entry ? entry->assignment.title : QStringLiteral("Auftrag"))}};
    }
    case Case::collection: {
        const auto collection = records.collection(shown.id);
        return {QStringLiteral("sparkles.rectangle.stack"),
                {crumb(collectionsWord), crumb(collection ? collection->name : QStringLiteral("Sammlung"))}};
    }
    case Case::folder: {
        const auto folder = records.folder(shown.id);
        return {QStringLiteral("rectangle.stack"),
                {crumb(collectionsWord), crumb(folder ? folder->name : QStringLiteral("Sammlung"))}};
    }
    case Case::project: {
        const auto project = records.project(shown.id);
        const bool found = project && !project->deletedAt;
        return {QStringLiteral("folder"), {crumb(found ? project->name : QStringLiteral("Projekt"))}};
    }
    case Case::postPlan:
        return {QStringLiteral("calendar.badge.clock"), {crumb(QStringLiteral("Postplan"))}};
    case Case::organize:
        return {QStringLiteral("folder.badge.gearshape"), {crumb(QStringLiteral("Ordnen"))}};
    case Case::trip:
    case Case::prepared: {
        // Starts with the general word of the usage mode. A library trip's title replaces it, else
        // that of a planned adventure, in the same precedence as in forSelection().
        QString title = words.adventure;
        if (const auto trip = records.trip(shown.folder))
            title = trip->title;
        else if (const auto planned = records.plannedAdventure(shown.folder))
            title = planned->title;
        return {QStringLiteral("mountain.2"), {crumb(words.adventures), crumb(title)}};
    }
    }
    // The switch has no default, so this return covers a value outside the listed cases and falls
    // back to the bar of the Today page.
    return {QStringLiteral("sun.horizon"), {crumb(QStringLiteral("Heute"))}};
}

// Judges by the kind of selection alone, without looking the record up, so a collection that is
// gone still counts as a page with an inspector. No selection means Today, which has none.
bool DetailPage::hasInspector(const std::optional<SidebarSelection>& selection)
{
    if (!selection)
        return false;
    switch (selection->which) {
    case Case::trip:
    case Case::prepared:
    case Case::collection:
    case Case::folder:
    case Case::project:
        return true;
    default:
        return false;
    }
}

// --- NotFound -------------------------------------------------------------

NotFound::NotFound(AppModel* model, const QString& title, QWidget* parent) : QWidget(parent), m_title(title)
{
    setObjectName(QStringLiteral("NotFound"));
    m_today = new PrimaryButton(QStringLiteral("Zu Heute"));
    QPointer<AppModel> m(model);
    // Goes through the model's requested selection, since this widget does not know the column it
    // sits in. The guarded pointer makes the click do nothing once the model is gone.
    connect(m_today, &QAbstractButton::clicked, this, [m] {
        if (m)
            m->setRequestedSelection(SidebarSelection::today());
    });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new StatusHero(MarkState::empty(), title, QString(), m_today, this));
}

// --- DetailColumn ---------------------------------------------------------

bool DetailColumn::projectIncludesSubprojects()
{
    return ProjectStore::includesSubprojects();
}

// Names what the next press will do, not the present state: while the inspector is shown, the text
// offers to hide it.
QString DetailColumn::inspectorHelp(bool shown)
{
    return KeyCommands::withKeys(shown ? QStringLiteral("Informationen ausblenden")
                                       : QStringLiteral("Informationen einblenden"),
                                 KeyCommands::toggleInspector());
}

// The model may be null only if records are passed in, because the default look-ups are made from
// the dereferenced model. The rest of the column copes with a null model by passing on empty faces
// and null pointers.
DetailColumn::DetailColumn(AppModel* model, std::optional<DetailRecords> records, QWidget* parent)
    : QWidget(parent), m_model(model), m_records(records ? std::move(*records) : DetailRecords::of(*model))
{
    setObjectName(QStringLiteral("DetailColumn"));
    auto* layout = new QVBoxLayout(this);
    // The page floats as a card on the window.
    layout->setContentsMargins(8, 2, 8, 8);
    m_split = new QSplitter(Qt::Horizontal, this);
    m_split->setObjectName(QStringLiteral("detailSplit"));
    m_split->setChildrenCollapsible(true);
    m_split->setHandleWidth(8);
    m_card = new detail_detailcolumn::PageCard(m_split);
    m_inspector = new ImageInspector(model ? model->libraryPagesFaces() : LibraryPagesFaces{},
                                     model ? &model->ratings() : nullptr, model ? &model->recordingUses() : nullptr,
                                     model ? &model->recordingCopies() : nullptr, m_split);
    m_split->addWidget(m_card);
    m_split->addWidget(m_inspector);
    // The card cannot be dragged shut, while the inspector can be dragged to zero width. By the
    // stretch factors below, extra width goes to the card.
    m_split->setCollapsible(0, false);
    m_split->setCollapsible(1, true);
    m_split->setStretchFactor(0, 1);
    m_split->setStretchFactor(1, 0);
    layout->addWidget(m_split);
    // Closing the inspector by hand is the same as the toggle.
    connect(m_split, &QSplitter::splitterMoved, this, [this] {
        // A pane dragged to zero still counts as visible, so the model's flag would remain on with
        // nothing to see, and the next toggle would seem to do nothing. Clearing the flag here
        // keeps the two in step.
        if (m_model && m_inspector->isVisible() && m_split->sizes().value(1) == 0)
            m_model->setShowsInspector(false);
    });

    // Kept hidden here until a window takes it into its toolbar area.
    m_toolbar = new QToolBar(this);
    m_toolbar->hide();
    m_toolbar->setObjectName(QStringLiteral("windowToolbar"));
    {
        QPalette palette = m_toolbar->palette();
        palette.setColor(QPalette::Window, Palette::well());
        m_toolbar->setPalette(palette);
        m_toolbar->setAutoFillBackground(true);
        m_toolbar->setStyleSheet(QStringLiteral("QToolBar { border: none; }"));
    }
    m_toolbar->setMovable(false);
    m_toolbar->setFloatable(false);
    m_toolbar->setWindowTitle(QString());
    // Hidden, and the context menu prevented below, so that the user is not offered a way to
    // switch the toolbar off.
    m_toolbar->toggleViewAction()->setVisible(false);
    m_toolbar->setContextMenuPolicy(Qt::PreventContextMenu);
    m_toolbar->setToolButtonStyle(Qt::ToolButtonIconOnly);

    m_backAction = new QAction(Symbols::icon(QStringLiteral("chevron.left"), Palette::inkMuted()),
                               QStringLiteral("Alle Aufträge"), this);
    m_backAction->setObjectName(QStringLiteral("allAssignments"));
    m_backAction->setShortcut(KeyCommands::allAssignments().keys);
    m_backAction->setShortcutContext(Qt::WindowShortcut);
    m_backAction->setToolTip(
        KeyCommands::withKeys(QStringLiteral("Zurück zu allen Aufträgen"), KeyCommands::allAssignments()));
    connect(m_backAction, &QAction::triggered, this, [this] { select(SidebarSelection::assignments()); });
    m_toolbar->addAction(m_backAction);
    // The column holds the action besides the toolbar, so the shortcut has a widget in the window
    // to work from.
    addAction(m_backAction);

    auto spacer = [this] {
        auto* space = new QWidget(m_toolbar);
        space->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        return space;
    };
    // Equal expanding spacers before and after the switch hold it between the back button and the
    // inspector button.
    m_toolbar->addWidget(spacer());
    m_switch = new WorkspaceSwitch(workspaceSwitchSource(model ? &model->workingMode() : nullptr), m_toolbar);
    // A toolbar shows and hides an embedded widget through the action it returns here, so
    // updateToolbar() works on this action and not on the switch itself. The same goes for
    // m_inspectorButton.
    m_switchAction = m_toolbar->addWidget(m_switch);
    m_toolbar->addWidget(spacer());

    m_inspectorAction = new QAction(Symbols::icon(QStringLiteral("info.circle"), Palette::inkMuted()),
                                    QStringLiteral("Informationen"), this);
    m_inspectorAction->setObjectName(QStringLiteral("toggleInspector"));
    m_inspectorAction->setShortcut(KeyCommands::toggleInspector().keys);
    m_inspectorAction->setShortcutContext(Qt::WindowShortcut);
    connect(m_inspectorAction, &QAction::triggered, this, [this] {
        // Flips the flag in the model and leaves the widgets alone; they follow in the handler of
        // showsInspectorChanged below, whoever changed the flag.
        if (m_model)
            m_model->setShowsInspector(!m_model->showsInspector());
    });
    // The one toggle of the inspector, which the main menu shows too: its
    // keys work on every page, its toolbar button shows only on the pages
    // that have the inspector.
    auto* inspectorButton = new QToolButton(m_toolbar);
    inspectorButton->setObjectName(QStringLiteral("toggleInspectorButton"));
    inspectorButton->setDefaultAction(m_inspectorAction);
    inspectorButton->setAutoRaise(true);
    inspectorButton->setToolButtonStyle(Qt::ToolButtonIconOnly);
    m_inspectorButton = m_toolbar->addWidget(inspectorButton);
    // updateToolbar() hides the action that wraps the button, not this one. Since the column holds
    // this one too, its keys still work on pages where the button is hidden.
    addAction(m_inspectorAction);

    if (m_model) {
        // Several stores lead to the same refresh(), whichever page is open. That stays cheap for
        // the page, since one with the same kind and identity is kept and gets just a new bar.
        connect(m_model, &AppModel::usageModeChanged, this, &DetailColumn::refresh);
        connect(m_model, &AppModel::showsInspectorChanged, this, [this] {
            updateInspector();
            // The toolbar is updated too because the toggle's help text depends on the flag.
            updateToolbar();
        });
        connect(&m_model->windowState(), &WindowState::selectionInfoChanged, this, &DetailColumn::updateSelectionBar);
        connect(&m_model->windowState(), &WindowState::viewerChanged, this, &DetailColumn::updateSelectionBar);
        connect(&m_model->library(), &LibraryStore::tripsChanged, this, &DetailColumn::refresh);
        connect(&m_model->team(), &quorvel::TeamService::changed, this, &DetailColumn::refresh);
        // A renamed or removed project, collection, folder or planned adventure shows at once.
        connect(&m_model->projects(), &ProjectStore::listChanged, this, &DetailColumn::refresh);
        connect(&m_model->collections(), &CollectionStore::listChanged, this, &DetailColumn::refresh);
        connect(&m_model->folders(), &FolderStore::listChanged, this, &DetailColumn::refresh);
        connect(&m_model->plannedAdventures(), &PlannedAdventureStore::listChanged, this, &DetailColumn::refresh);
    }
    // Builds the first page, so m_page exists once the constructor is done.
    refresh();
}

void DetailColumn::setSelection(const std::optional<SidebarSelection>& selection)
{
    // An unchanged selection is dropped here. Changes to the record behind it arrive through the
    // store signals, which call refresh() directly.
    if (selection == m_selection && m_hasPage)
        return;
    m_selection = selection;
    refresh();
}

// When the owner has set a callback, the request goes to it and the column's own selection stays
// as it is until setSelection() is called. Without a callback the column applies the selection
// itself.
void DetailColumn::select(const SidebarSelection& selection)
{
    if (setSelectionRequested)
        setSelectionRequested(selection);
    else
        setSelection(selection);
}

// Dereferences the record of the given kind without a test, so the page must come from
// forSelection(). With a null model the pages get empty faces and null pointers instead.
QWidget* DetailColumn::makeContent(const DetailPage& page)
{
    AppModel* model = m_model.data();
    switch (page.kind) {
    case Kind::today:
        return makeToday(model);
    case Kind::adventure:
        return new AdventurePage(model ? model->adventurePageFaces() : AdventurePageFaces{}, *page.trip);
    case Kind::preparedAdventure:
        return new PreparedAdventurePage(model ? model->adventureFaces() : AdventureFaces{},
                                         model ? &model->adventurePlans() : nullptr,
                                         model ? &model->cardRoad() : nullptr, *page.plannedAdventure);
    case Kind::collection:
        return new CollectionPage(model ? model->libraryPagesFaces() : LibraryPagesFaces{},
                                  model ? model->mediaGridFaces() : MediaGridFaces{},
                                  model ? &model->collectionFacts() : nullptr, *page.collection);
    case Kind::folder:
        return new FolderPage(model ? model->libraryPagesFaces() : LibraryPagesFaces{},
                              model ? model->mediaGridFaces() : MediaGridFaces{},
                              model ? &model->collectionFacts() : nullptr, model ? &model->folders() : nullptr,
                              *page.folder);
    case Kind::project:
        return new ProjectPage(model ? model->contentPlanFaces() : ContentPlanFaces{},
                               model ? model->mediaGridFaces() : MediaGridFaces{}, *page.project,
                               projectIncludesSubprojects());
    case Kind::teamAssignments:
        return new AssignmentsPage(model ? model->contentPlanFaces() : ContentPlanFaces{}, page.id);
    case Kind::assignments:
        return new AssignmentsPage(model ? model->contentPlanFaces() : ContentPlanFaces{}, std::nullopt);
    case Kind::assignmentDetail: {
        auto* detail = new AssignmentDetailPage(model ? model->contentPlanFaces() : ContentPlanFaces{},
                                                model ? &model->postPrep() : nullptr, page.id.value_or(QUuid()));
        // The library access is handed over after construction; without a model its source is
        // built from empty commands.
        detail->setLibraryAccess(
            libraryAccessSource(model ? model->libraryPagesFaces().access : AccessRequestCommands{}));
        return detail;
    }
    case Kind::postPlan:
        return new PostPlanPage(model ? model->contentPlanFaces() : ContentPlanFaces{},
                                model ? &model->brands() : nullptr, model ? &model->postPublishing() : nullptr,
                                model ? &model->postPublishing() : nullptr, model ? &model->postExports() : nullptr,
                                &openPostSheet);
    case Kind::organize:
        return new OrganizePage(model ? &model->organizePage() : nullptr);
    case Kind::notFound:
        return new NotFound(model, page.notFoundTitle);
    }
    // Reached for a kind outside the enumeration only, as each listed case returns; it ends in
    // Today like a missing selection.
    return makeToday(model);
}

QWidget* DetailColumn::makeToday(AppModel* model)
{
    auto* today = new TodayView(model ? model->todayFaces() : TodayFaces{}, &AppNotices::shared());
    today->setAccessRequests(new AccessRequests(model ? model->libraryPagesFaces() : LibraryPagesFaces{}));
    return today;
}

void DetailColumn::refresh()
{
    const DetailPage next = DetailPage::forSelection(m_selection, m_records);
    const kelvast::ModeProfile::Words words =
        kelvast::profile(m_model ? m_model->usageMode() : kelvast::UsageMode::solo).words;
    const PageBarContent bar =
        DetailPage::barContent(m_selection, m_records, words, [this] { select(SidebarSelection::assignments()); });
    // Renaming a folder leaves kind and identity alone, so the page stays with its state and gets
    // the new name in its bar. Deleting that folder turns the kind into notFound, and choosing
    // another one changes the identity; both lead to a new page.
    const bool keep = m_hasPage && m_page && next.kind == m_shown.kind && next.identity == m_shown.identity;
    if (keep) {
        m_page->setBarContent(bar);
    } else {
        // The old page goes before the new one is made, which also takes it out of the card's
        // layout and ends its event filter. A null pointer on the first run does no harm.
        delete m_page;
        m_page = new Page(pageLibrary(m_model ? &m_model->library() : nullptr), bar, next.showsOfflineBanner,
                          next.width, makeContent(next), m_card);
        m_page->bar()->setCornerRadius(12);
        if (m_model) {
            // A library whose disk is there but not recognised is chosen again.
            m_page->setChooseLibrary([model = m_model] {
                if (model)
                    model->windowState().setSetupSheet(SetupSheet::library());
            });
        }
        // Lets eventFilter() see the page's resizes, each of which needs a new mask.
        m_page->installEventFilter(this);
        m_card->layout()->addWidget(m_page);
        // A child created after its parent came on screen starts hidden. While the card is not
        // visible yet, the page appears together with it instead.
        if (m_card->isVisible())
            m_page->show();
        // Counts pages built, not refreshes: a kept page leaves the number as it is.
        ++m_pagesMade;
        maskPage();
    }
    // Stored for a kept page as well, so the next comparison starts from the latest result.
    m_shown = next;
    m_hasPage = true;
    updateInspector();
    updateToolbar();
    updateSelectionBar();
}

bool DetailColumn::isInspectorShown() const
{
    // Asks for the inspector's own hidden flag rather than isVisible(), which would be false as
    // long as the window is not on screen, even for an inspector that is switched on.
    return !m_inspector->isHidden();
}

void DetailColumn::updateInspector()
{
    const bool shows = m_model && m_model->showsInspector() && DetailPage::hasInspector(m_selection);
    // Returning here when nothing changes also protects the width the user has dragged, as
    // setSizes() below would set it back on every refresh.
    if (shows == isInspectorShown())
        return;
    m_inspector->setVisible(shows);
    if (shows) {
        // A split 1000 wide gives 700 for the card and 300 for the inspector. One narrower than
        // 600, for instance before the first layout, counts as 600, so the card's share cannot
        // fall below 300; the splitter then fits the two values to its real width.
        const int total = std::max(m_split->width(), detail_detailcolumn::inspectorWidth * 2);
        m_split->setSizes({total - detail_detailcolumn::inspectorWidth, detail_detailcolumn::inspectorWidth});
    }
}

void DetailColumn::updateToolbar()
{
    // With a single workspace there is nothing to switch between, so the switch is hidden.
    const bool twoWorkspaces = m_model && kelvast::profile(m_model->usageMode()).workspaces.size() >= 2;
    m_switchAction->setVisible(twoWorkspaces);
    const bool inspectorPage = DetailPage::hasInspector(m_selection);
    m_inspectorButton->setVisible(inspectorPage);
    const bool shown = m_model && m_model->showsInspector();
    m_inspectorAction->setToolTip(inspectorHelp(shown));
    // The way back and its shortcut exist only on an assignment page.
    const bool assignment = m_selection && m_selection->which == Case::assignment;
    m_backAction->setVisible(assignment);
    // Disabled as well as hidden, so the shortcut cannot trigger outside an assignment page.
    m_backAction->setEnabled(assignment);
}

// Creates the bar on first need and hides it at once. It is a child of the column, not of the card
// or a layout, so it can float over both panes and has to be placed by hand.
FloatingSelectionBar* DetailColumn::selectionBar()
{
    if (!m_selectionBar) {
        m_selectionBar = new FloatingSelectionBar(m_model ? m_model->mediaGridFaces() : MediaGridFaces{}, {}, this);
        m_selectionBar->hide();
    }
    return m_selectionBar;
}

void DetailColumn::updateSelectionBar()
{
    const bool shows = m_model && m_model->windowState().selectionInfo() && !m_model->windowState().viewer();
    // The info is passed on before the early return below, so a bar already on screen gets every
    // new count or state without coming in again.
    if (shows)
        selectionBar()->setInfo(*m_model->windowState().selectionInfo());
    if (shows == m_selectionBarWanted)
        return;
    // Set before any animation starts, because the callback given to leave() reads it when the
    // movement is over.
    m_selectionBarWanted = shows;
    // It comes in from the card's bottom edge and leaves to it while the
    // column is on screen.
    if (shows) {
        // The bar exists here because the call to selectionBar() above has created it in this same
        // case.
        m_selectionBar->show();
        placeSelectionBar();
        m_selectionBar->raise();
        // While the column is off screen there is nothing to watch, so the bar is put fully in
        // place without moving.
        if (isVisible())
            m_selectionBar->arrive();
        else
            m_selectionBar->setShownAmount(1);
    } else if (!m_selectionBar) {
        return;
    } else if (isVisible() && m_selectionBar->isVisible()) {
        // If a new selection arrives while the bar is leaving, the flag is true again when the
        // callback runs, and the returning bar is not hidden.
        m_selectionBar->leave([this] {
            if (!m_selectionBarWanted)
                m_selectionBar->hide();
        });
    } else {
        m_selectionBar->hide();
    }
}

void DetailColumn::placeSelectionBar()
{
    // The card's geometry is relative to the splitter, the bar's to the column, hence the shift.
    // With the splitter at (8, 2), a card at (0, 0) becomes a rectangle starting at (8, 2).
    if (m_selectionBar)
        m_selectionBar->place(m_card->geometry().translated(m_split->pos()));
}

void DetailColumn::maskPage()
{
    // A page not laid out yet has no size and would get an empty mask; the resize that follows
    // calls this again.
    if (!m_page || m_page->size().isEmpty())
        return;
    // The page keeps to the card's rounded corners.
    const QPainterPath shape = roundedShape(QRectF(m_page->rect()), 12);
    // The mask clips whatever the page's children paint, so square content cannot cover the card's
    // corners. It is cut for one size and does not grow with the page.
    m_page->setMask(QRegion(shape.toFillPolygon().toPolygon()));
}

bool DetailColumn::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_page && event->type() == QEvent::Resize)
        maskPage();
    // The event is passed on and not consumed, so the page still handles its own resize.
    return QWidget::eventFilter(watched, event);
}

void DetailColumn::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // No layout moves the bar, so it has to follow here. A hidden one can wait, as
    // updateSelectionBar() places it when it is shown.
    if (m_selectionBar && m_selectionBar->isVisible())
        placeSelectionBar();
}

void DetailColumn::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Paints the ground that shows around the card, in the same colour as the toolbar.
    painter.fillRect(rect(), Palette::well());
}

} // namespace quorvel
