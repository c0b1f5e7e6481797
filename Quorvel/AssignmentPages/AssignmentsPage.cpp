/*
 * Builds the assignments page once and then brings it up to date through refresh, which derives
 * the scope board and the shown board and hands them to the parts. View, grouping, mine and the
 * open inbox are shared choices: a setter stores the value, and followDefault reads it back and
 * refreshes, as it does for a change made elsewhere. Filter, project and week belong to this page,
 * and their setters refresh directly. Only a new view mode replaces the mode view, and refresh
 * needs that view to exist.
 */
#include "Quorvel/AssignmentPages/AssignmentsPage.h"

#include "Quorvel/AssignmentPages/AssignmentsPageBar.h"
#include "Quorvel/AssignmentViews/Board/AssignmentBoardView.h"
#include "Quorvel/AssignmentViews/Board/AssignmentCard.h"
#include "Quorvel/AssignmentViews/Calendar/AssignmentCalendarViews.h"
#include "Quorvel/AssignmentViews/List/AssignmentFilterBar.h"
#include "Quorvel/AssignmentViews/List/AssignmentListView.h"
#include "Quorvel/AssignmentViews/List/DraftInboxView.h"
#include "Quorvel/AssignmentViews/List/ShotRequestViews.h"
#include "Quorvel/Components/Headers.h"
#include "Quorvel/Components/KeyCommands.h"
#include "Quorvel/Components/Navigation.h"
#include "Quorvel/Components/PageBarEnvironment.h"
#include "Quorvel/Design/Appear.h"
#include "Quorvel/Design/Buttons.h"
#include "Quorvel/Design/Font.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/Text.h"
#include "Quorvel/PostViews/RhythmViews.h"
#include "Quorvel/Team/TeamPostsModel.h"
#include "Quorvel/TeamViews/TeamViews.h"
#include "Quorvel/WindowState/WorkingModeModel.h"
#include "tasks/ContentDraft.h"

#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QShowEvent>
#include <QVBoxLayout>

#include <algorithm>

namespace quorvel {

using kelvast::tasks::AssignmentBoard;
using kelvast::tasks::AssignmentGrouping;

// The keys come from the service, so the names followDefault compares with are the ones the
// service uses.
const QString AssignmentsPage::modeKey = AssignmentService::viewKey();
const QString AssignmentsPage::groupingKey = AssignmentService::groupingKey();
const QString AssignmentsPage::mineKey = AssignmentService::mineKey();
const QString AssignmentsPage::inboxOpenKey = AssignmentService::inboxOpenKey();

namespace detail_assignmentspage {

/// A vertical slot that holds one replaceable widget.
QVBoxLayout* slotIn(QVBoxLayout* column, QWidget* owner)
{
    // The holder keeps the slot's place in the column while its content is deleted and created
    // anew, so no caller has to work out an insert position.
    auto* holder = new QWidget(owner);
    auto* slot = new QVBoxLayout(holder);
    slot->setContentsMargins(0, 0, 0, 0);
    slot->setSpacing(0);
    column->addWidget(holder);
    return slot;
}

} // namespace detail_assignmentspage

using namespace detail_assignmentspage;

// These words are what gets stored; renaming one would make a stored choice unknown and send it
// back to the board. The return after the switch serves a value outside the enumerators.
QString toString(AssignmentViewMode mode)
{
    switch (mode) {
    case AssignmentViewMode::board:
        return QStringLiteral("board");
    case AssignmentViewMode::list:
        return QStringLiteral("list");
    case AssignmentViewMode::calendar:
        return QStringLiteral("calendar");
    }
    return QStringLiteral("board");
}

// Searches with toString instead of a second table, so both directions stay in agreement. The
// match is exact: \"list\" gives the list, \"List\" gives nothing.
std::optional<AssignmentViewMode> assignmentViewModeFromString(const QString& text)
{
    for (const AssignmentViewMode mode : allAssignmentViewModes)
        if (toString(mode) == text)
            return mode;
    return std::nullopt;
}

// The visible wording, kept apart from the stored words so that it can change without touching
// stored choices.
QString title(AssignmentViewMode mode)
{
    switch (mode) {
    case AssignmentViewMode::board:
        return QStringLiteral("Board");
    case AssignmentViewMode::list:
        return QStringLiteral("Liste");
    case AssignmentViewMode::calendar:
        return QStringLiteral("Kalender");
    }
    return QStringLiteral("Board");
}

// No choices model, nothing stored and an unknown word all end in the board.
AssignmentViewMode AssignmentsPage::storedMode() const
{
    const std::optional<QString> stored =
        m_model.assignmentChoices() ? m_model.assignmentChoices()->storedView() : std::nullopt;
    return assignmentViewModeFromString(stored.value_or(QString())).value_or(AssignmentViewMode::board);
}

// Falls back like storedMode, here to no grouping.
AssignmentGrouping AssignmentsPage::storedGrouping() const
{
    const std::optional<QString> stored =
        m_model.assignmentChoices() ? m_model.assignmentChoices()->storedGrouping() : std::nullopt;
    return kelvast::tasks::assignmentGroupingFromString(stored.value_or(QString())).value_or(AssignmentGrouping::none);
}

bool AssignmentsPage::storedMine() const
{
    return m_model.assignmentChoices() && m_model.assignmentChoices()->storedMine();
}

bool AssignmentsPage::storedInboxOpen() const
{
    return m_model.assignmentChoices() && m_model.assignmentChoices()->storedInboxOpen();
}

// m_project is copied from m_initialProject because the parameter has already been moved away;
// m_initialProject must therefore be declared before it. Without a plan the page stays bare, and
// its part pointers are not filled.
AssignmentsPage::AssignmentsPage(const ContentPlanFaces& faces, std::optional<QUuid> initialProject, QWidget* parent)
    : QWidget(parent), m_model(faces), m_drafts(faces.brandDrafts), m_initialProject(std::move(initialProject)),
      m_project(m_initialProject)
{
    setObjectName(QStringLiteral("AssignmentsPage"));
    ContentPlanModel* model = faces.plan;
    BrandsModel* brands = faces.brands;
    BrandDraftsModel* drafts = faces.brandDrafts;
    if (!model)
        return;
    // Read before the parts are built, because the grouping menu, the mode switch and the mode
    // view take their first values from these members.
    m_mode = storedMode();
    m_grouping = storedGrouping();
    m_mine = storedMine();
    m_inboxOpen = storedInboxOpen();

    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(32, 28, 32, 28);
    m_column->setSpacing(16);
    m_column->setAlignment(Qt::AlignTop);

    // 1. The project strip.
    m_stripSlot = slotIn(m_column, this);

    // 2. The header row.
    m_header = new QWidget(this);
    m_header->setObjectName(QStringLiteral("assignmentsHeader"));
    auto* header = new QHBoxLayout(m_header);
    header->setContentsMargins(0, 0, 0, 0);
    header->setSpacing(12);
    m_filterBar = new AssignmentFilterBar(faces, m_header);
    header->addWidget(m_filterBar, 1);
    // Stands in for the filter bar, with the same stretch: refresh shows exactly one of the two,
    // so the pills and the button stay at the trailing edge.
    m_spacer = new QWidget(m_header);
    m_spacer->setObjectName(QStringLiteral("headerSpacer"));
    m_spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    header->addWidget(m_spacer, 1);
    m_pills = new UrgencyPills(m_header);
    header->addWidget(m_pills, 0, Qt::AlignVCenter);
    m_newButton = new PrimaryButton(QStringLiteral("Neuer Auftrag"), m_header);
    m_newButton->setObjectName(QStringLiteral("newAssignment"));
    m_newButton->setToolTip(
        QStringLiteral("Neuer Auftrag (%1)").arg(KeyCommands::newAssignment().keys.toString(QKeySequence::NativeText)));
    header->addWidget(m_newButton, 0, Qt::AlignVCenter);
    m_column->addWidget(m_header);
    connect(m_newButton, &QAbstractButton::clicked, this, &AssignmentsPage::startNewAssignment);
    connect(m_filterBar, &AssignmentFilterBar::filterRequested, this, &AssignmentsPage::setFilter);
    connect(m_filterBar, &AssignmentFilterBar::mineRequested, this, &AssignmentsPage::setMine);
    connect(m_filterBar, &AssignmentFilterBar::projectRequested, this, &AssignmentsPage::setProject);

    // 3. The rhythm lines.
    m_rhythm = new RhythmGapLines(faces.assignments, brands, this);
    m_column->addWidget(m_rhythm);

    // 4. The drafts inbox.
    m_inbox = new DraftInboxView(faces, false, this);
    // Starts hidden; refresh decides through reveal whether it appears.
    m_inbox->setVisible(false);
    m_column->addWidget(m_inbox);

    // 5. The service's message.
    m_message = makeLabel(QString(), Font::text(12), Palette::inkMuted(), this);
    m_message->setObjectName(QStringLiteral("assignmentMessage"));
    m_message->setWordWrap(true);
    m_column->addWidget(m_message);

    // The files that could not be read, above the content: under a long
    // board the line would be out of sight, and the board then looks whole.
    m_unreadable = makeLabel(QString(), Font::text(12), Palette::alert(), this);
    m_unreadable->setObjectName(QStringLiteral("unreadableFiles"));
    m_unreadable->setWordWrap(true);
    m_column->addWidget(m_unreadable);

    // 6. The main content.
    m_nothingYet = new EmptyState(QStringLiteral("Noch kein Auftrag."),
                                  QStringLiteral("Leg einen an oder nimm einen Entwurf aus dem Eingang an."),
                                  std::nullopt, nullptr, this);
    m_nothingYet->setObjectName(QStringLiteral("nothingYet"));
    m_column->addWidget(m_nothingYet);
    m_modeSlot = slotIn(m_column, this);
    m_showAllButton = new SecondaryButton(QStringLiteral("Alle Aufträge zeigen"));
    m_noMatchMine = new EmptyState(QStringLiteral("Kein offener Auftrag für dich."),
                                   QStringLiteral("Hier steht, was dir gehört, allein und in jedem Team-Projekt."),
                                   std::nullopt, m_showAllButton, this);
    m_noMatchMine->setObjectName(QStringLiteral("noMatchMine"));
    m_column->addWidget(m_noMatchMine);
    m_resetButton = new SecondaryButton(QStringLiteral("Filter zurücksetzen"));
    m_noMatchFilter = new EmptyState(QStringLiteral("Kein Auftrag passt zum Filter."),
                                     QStringLiteral("Die Aufträge sind noch da."), std::nullopt, m_resetButton, this);
    m_noMatchFilter->setObjectName(QStringLiteral("noMatchFilter"));
    m_column->addWidget(m_noMatchFilter);
    connect(m_showAllButton, &QAbstractButton::clicked, this, &AssignmentsPage::showAllAssignments);
    connect(m_resetButton, &QAbstractButton::clicked, this, &AssignmentsPage::resetFilter);
    m_postsSlot = slotIn(m_column, this);
    m_shots = new OpenShotRequests(faces, this);
    m_column->addWidget(m_shots);

    m_column->addStretch(1);

    // The page-bar items, in their order.
    m_search = new AssignmentSearchField;
    pageBarItem(this, QStringLiteral("suche"), m_search);
    connect(m_search, &AssignmentSearchField::textEdited, this, &AssignmentsPage::setSearch);
    // One bar item holds both the grouping menu and the week navigator, and refresh shows the one
    // that fits the mode.
    m_groupingItem = new QWidget;
    m_groupingItem->setObjectName(QStringLiteral("gruppieren"));
    auto* groupingRow = new QHBoxLayout(m_groupingItem);
    groupingRow->setContentsMargins(0, 0, 0, 0);
    groupingRow->setSpacing(0);
    m_groupingMenu = new GroupingMenu(m_grouping, m_groupingItem);
    groupingRow->addWidget(m_groupingMenu);
    m_navigator = new CalendarNavigator(m_weekOffset, m_groupingItem);
    groupingRow->addWidget(m_navigator);
    pageBarItem(this, QStringLiteral("gruppieren"), m_groupingItem);
    connect(m_groupingMenu, &GroupingMenu::groupingRequested, this, &AssignmentsPage::setGrouping);
    connect(m_navigator, &CalendarNavigator::weekOffsetRequested, this, &AssignmentsPage::setWeekOffset);
    QStringList titles;
    for (const AssignmentViewMode each : allAssignmentViewModes)
        titles.append(title(each));
    // The segment's index is both the enumerator's number and its position in
    // allAssignmentViewModes, so the two orders must agree. The clamp below turns -1 into 0 and 5
    // into 2; its upper bound has to grow with a further mode.
    m_modeSwitch = new ViewSegment(titles, int(m_mode));
    m_modeSwitch->setAccessibleName(QStringLiteral("Ansicht"));
    pageBarItem(this, QStringLiteral("ansicht"), m_modeSwitch);
    connect(m_modeSwitch, &ViewSegment::selectionRequested, this,
            [this](int index) { setMode(allAssignmentViewModes.at(std::clamp(index, 0, 2))); });
    m_inboxItem = new DraftInboxBarItem(faces, brands, drafts);
    pageBarItem(this, QStringLiteral("eingang"), m_inboxItem);
    connect(m_inboxItem, &DraftInboxBarItem::isOpenRequested, this, &AssignmentsPage::setInboxOpen);

    // Every page follows the shared settings.
    m_followsChoices =
        faces.assignmentChoices->followStoredChoices(this, [this](const QString& key) { followDefault(key); });

    // The boards are derived anew whenever their sources change.
    faces.assignments->connectEntryChanges(this, [this] { refresh(); });
    faces.assignmentBoards->connectShotChanges(this, [this] { refresh(); });
    faces.assignmentBoards->connectProblemChanges(this, [this] { refresh(); });
    faces.assignments->connectMessageChanges(this, [this] { refresh(); });
    model->connectRealmChanges(this, [this] { refresh(); });
    if (faces.teamPosts)
        faces.teamPosts->connectConnectionChanges(this, [this] { refresh(); });
    if (drafts) {
        drafts->connectDraftChanges(this, [this] { refresh(); });
        drafts->connectMessageChanges(this, [this] { refresh(); });
    }

    // The order matters: refresh uses m_modeView without a null test. The view first gets a still
    // unfilled m_shown, which the refresh right after replaces.
    rebuildModeView(false);
    refresh();
}

AssignmentsPage::~AssignmentsPage()
{
    // Closing the page hides its parts, and a hidden part may still report
    // to a service (the inbox's notice ends); this page is no longer there
    // to follow.
    QObject::disconnect(m_followsChoices);
    if (m_model) {
        QObject::disconnect(m_model.assignments()->assignmentsObject(), nullptr, this, nullptr);
        if (TeamPostsModel* team = m_model.teamPosts())
            team->disconnectTeamChanges(this);
        QObject::disconnect(m_model.object(), nullptr, this, nullptr);
    }
    if (m_drafts)
        QObject::disconnect(m_drafts.object(), nullptr, this, nullptr);
}

// --- State -------------------------------------------------------------------

void AssignmentsPage::setMode(AssignmentViewMode mode)
{
    // Stores first and then takes the value by reading it back. If storing already reported the
    // change, followDefault has run once and the call below finds nothing new. Without a choices
    // model the value reads back as the board.
    if (AssignmentPageChoicesModel* choices = m_model.assignmentChoices())
        choices->storeView(toString(mode));
    followDefault(modeKey);
}

void AssignmentsPage::setGrouping(AssignmentGrouping grouping)
{
    if (AssignmentPageChoicesModel* choices = m_model.assignmentChoices())
        choices->storeGrouping(kelvast::tasks::toString(grouping));
    followDefault(groupingKey);
}

void AssignmentsPage::setMine(bool mine)
{
    if (AssignmentPageChoicesModel* choices = m_model.assignmentChoices())
        choices->storeMine(mine);
    followDefault(mineKey);
}

void AssignmentsPage::setInboxOpen(bool open)
{
    if (AssignmentPageChoicesModel* choices = m_model.assignmentChoices())
        choices->storeInboxOpen(open);
    followDefault(inboxOpenKey);
}

// An equal filter ends here, so a part that echoes the state refresh has just handed it cannot
// start another pass.
void AssignmentsPage::setFilter(const kelvast::tasks::AssignmentFilter& filter)
{
    if (filter == m_filter)
        return;
    m_filter = filter;
    refresh();
}

// Works on a copy of the current filter, so the other criteria, such as the adventure, survive
// typing.
void AssignmentsPage::setSearch(const QString& text)
{
    kelvast::tasks::AssignmentFilter changed = m_filter;
    changed.search = text;
    setFilter(changed);
}

// The calendar's own arrows and the navigator in the page bar both arrive here, and refresh then
// gives both the same week.
void AssignmentsPage::setWeekOffset(int offset)
{
    if (offset == m_weekOffset)
        return;
    m_weekOffset = offset;
    refresh();
}

void AssignmentsPage::setProject(const std::optional<QUuid>& project)
{
    if (project == m_project)
        return;
    m_project = project;
    refresh();
}

// Compares the stored value with the member and does nothing when they agree, which makes repeated
// notices for one change harmless. Keys other than these four are ignored.
void AssignmentsPage::followDefault(const QString& key)
{
    if (key == modeKey) {
        const AssignmentViewMode mode = storedMode();
        if (mode == m_mode)
            return;
        m_mode = mode;
        // The view must be replaced before refresh, which fills whichever view is there.
        rebuildModeView(true);
        refresh();
    } else if (key == groupingKey) {
        const AssignmentGrouping grouping = storedGrouping();
        if (grouping == m_grouping)
            return;
        m_grouping = grouping;
        refresh();
    } else if (key == mineKey) {
        const bool mine = storedMine();
        if (mine == m_mine)
            return;
        m_mine = mine;
        refresh();
    } else if (key == inboxOpenKey) {
        const bool open = storedInboxOpen();
        if (open == m_inboxOpen)
            return;
        m_inboxOpen = open;
        refresh();
    }
}

// --- Operations ----------------------------------------------------------------

void AssignmentsPage::applyEntryContext()
{
    if (!m_model)
        return;
    // Applied at each appearance, so a page opened for a project returns to it even if another one
    // was chosen before the page was hidden.
    if (m_initialProject)
        setProject(m_initialProject);
    AssignmentPageChoicesModel& choices = *m_model.assignmentChoices();
    if (const std::optional<QString> adventure = choices.openWithAdventure()) {
        kelvast::tasks::AssignmentFilter changed = m_filter;
        changed.adventureID = *adventure;
        // The adventure is a request for one use: it is cleared once taken, so the next appearance
        // does not set the filter again.
        choices.setOpenWithAdventure(std::nullopt);
        setFilter(changed);
    }
}

// Runs in two steps: the team posts are refreshed first, and only when that has finished are the
// assignments reloaded. Without a team posts model neither happens.
void AssignmentsPage::refreshAll()
{
    TeamPostsModel* team = m_model.teamPosts();
    if (!team)
        return;
    // The continuation runs in the context of the model's object, not of the page, so the page may
    // be gone by then and is checked first.
    const QPointer<AssignmentsPage> self(this);
    team->refreshAll().then(m_model.object(), [self] {
        if (self && self->m_model)
            self->m_model.assignmentCommands()->reloadAll();
    });
}

// Opens no form itself; it hands over a draft with a fresh id. The filtered adventure is carried
// along, so a new assignment started under that filter belongs to it.
void AssignmentsPage::startNewAssignment()
{
    if (!m_model)
        return;
    AssignmentDraft draft;
    draft.id = QUuid::createUuid();
    draft.adventureID = m_filter.adventureID;
    m_model.assignmentCommands()->setDraft(draft);
}

void AssignmentsPage::resetFilter()
{
    // Filter and project are cleared before setMine, because that call may already refresh and
    // should then see the final state. The refresh at the end covers the case where mine was off
    // and setMine changed nothing.
    m_filter = kelvast::tasks::AssignmentFilter();
    m_project = std::nullopt;
    setMine(false);
    refresh();
}

// Switching mine off is enough: the button belongs to the empty state that refresh shows only
// while the filter is empty. A chosen project stays.
void AssignmentsPage::showAllAssignments()
{
    setMine(false);
}

void AssignmentsPage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A show that comes from the window system, such as a restored window, neither applies the
    // context again nor reloads.
    if (event->spontaneous())
        return;
    applyEntryContext();
    refreshAll();
}

// --- What it shows -----------------------------------------------------------

AssignmentBoardView* AssignmentsPage::board() const
{
    // The cast picks by the real type of the one mode view, so at most one of the three accessors
    // gives a view; the others give null.
    return qobject_cast<AssignmentBoardView*>(m_modeView);
}

AssignmentListView* AssignmentsPage::listView() const
{
    return qobject_cast<AssignmentListView*>(m_modeView);
}

AssignmentCalendarView* AssignmentsPage::calendarView() const
{
    return qobject_cast<AssignmentCalendarView*>(m_modeView);
}

// Empty outside the board mode, also when the list or calendar shows assignments.
QList<AssignmentCard*> AssignmentsPage::cards() const
{
    const AssignmentBoardView* shown = board();
    return shown ? shown->cards() : QList<AssignmentCard*>();
}

EmptyState* AssignmentsPage::noMatch() const
{
    // Asks isHidden, not isVisible, because isVisible is false for each child while the page
    // itself is not on screen. The null tests serve a page built without a plan.
    if (m_noMatchMine && !m_noMatchMine->isHidden())
        return m_noMatchMine;
    if (m_noMatchFilter && !m_noMatchFilter->isHidden())
        return m_noMatchFilter;
    return nullptr;
}

SecondaryButton* AssignmentsPage::noMatchButton() const
{
    const EmptyState* shown = noMatch();
    // The extra test of shown keeps two null pointers from counting as a match.
    if (shown == m_noMatchMine && shown)
        return m_showAllButton;
    if (shown == m_noMatchFilter && shown)
        return m_resetButton;
    return nullptr;
}

// Replaces the mode view by one for m_mode, built from the current boards and choices. Filling it
// with later state is left to refresh.
void AssignmentsPage::rebuildModeView(bool animated)
{
    if (!m_model)
        return;
    delete m_modeView;
    m_modeView = nullptr;
    switch (m_mode) {
    case AssignmentViewMode::board: {
        auto* view = new AssignmentBoardView(m_model.faces(), m_model.assignments(), m_shown, m_grouping, this);
        // Column words, covers and people's names are read anew.
        if (WorkingModeModel* mode = m_model.workingMode())
            mode->connectUsageModeChanges(view, [view] { view->refresh(); });
        // The view is given as the receiver because the callback captures it and the view lives
        // only until the next change of mode.
        m_model.library()->connectFolderChanges(view, [view] { view->refresh(); });
        m_modeView = view;
        break;
    }
    case AssignmentViewMode::list:
        m_modeView = new AssignmentListView(m_model.faces(), m_shown, m_grouping, this);
        break;
    case AssignmentViewMode::calendar: {
        auto* view = new AssignmentCalendarView(m_model.faces(), m_shown, m_weekOffset, this);
        connect(view, &AssignmentCalendarView::weekOffsetRequested, this, &AssignmentsPage::setWeekOffset);
        // The chips' pictures are read anew.
        m_model.library()->connectFolderChanges(view, [view] { view->refresh(); });
        m_modeView = view;
        break;
    }
    }
    m_modeView->setObjectName(QStringLiteral("modeView"));
    m_modeSlot->addWidget(m_modeView);
    // A new mode comes in with a fade, rising 6 into place (no rise under
    // reduce motion); the first view of the page is simply there.
    m_modeRise = 0;
    if (animated) {
        auto* appear = new StaggeredAppear(m_modeView, StaggeredAppear::Steps{0, 6, false});
        m_modeRise = appear->rise();
    }
}

void AssignmentsPage::rebuildProjectParts()
{
    const std::optional<kelvast::team::TeamConnection> connection =
        m_project && m_model.teamPosts() ? m_model.teamPosts()->teamConnection(*m_project) : std::nullopt;
    // The parts are rebuilt only when the project changes or its connection appears or disappears.
    // If a project is chosen before its connection is known, the own posts are shown; once it
    // arrives, has_value turns from false to true and the strip and project posts take over.
    if (m_built && m_builtProject == m_project && m_builtWithConnection == connection.has_value())
        return;
    m_built = true;
    m_builtProject = m_project;
    m_builtWithConnection = connection.has_value();
    delete m_strip;
    m_strip = nullptr;
    delete m_projectPosts;
    m_projectPosts = nullptr;
    delete m_myPosts;
    m_myPosts = nullptr;
    // The strip and the project's posts need a connection; without one the own team posts fill the
    // same slot, so exactly one posts section exists.
    if (connection) {
        m_strip = new ProjectStrip(m_model.faces(), *connection, this);
        m_stripSlot->addWidget(m_strip);
        m_projectPosts = new ProjectPostsSection(m_model.faces(), *connection, this);
        m_postsSlot->addWidget(m_projectPosts);
    } else {
        m_myPosts = new MyTeamPostsSection(m_model.faces(), this);
        m_postsSlot->addWidget(m_myPosts);
    }
    // Hides the holder itself, since an empty but visible one would still cost the column its
    // spacing of 16.
    m_stripSlot->parentWidget()->setVisible(m_strip != nullptr);
}

// Recomputes the whole page from the model and the members, in any state, so callers need not say
// what changed. It may run often and in response to its own parts, so the steps only set values or
// compare first.
void AssignmentsPage::refresh()
{
    if (!m_model)
        return;
    const AssignmentBoardsModel& boards = *m_model.assignmentBoards();

    // The boards: scope, own, shown.
    m_scope = m_project ? boards.board(AssignmentScope::team(*m_project))
                        : boards.board(m_model->activeRealm() == kelvast::Realm::work, m_model->hasTeam());
    // Mine takes the board of the user's own assignments in place of the scope, whatever project
    // is chosen; the filter then applies to either. m_scope stays unfiltered for the parts that
    // describe the whole scope.
    m_shown = (m_mine ? boards.myBoard() : m_scope).filtered(m_filter);
    const bool anyInScope = !m_scope.assignments().isEmpty();
    // An empty project does not count as nothing yet: there the mode view stays, and one of the
    // no-match states explains the gap.
    const bool nothingYet = !anyInScope && !m_project;
    const bool anyShown = !m_shown.assignments().isEmpty();

    rebuildProjectParts();

    // The header row.
    m_filterBar->setVisible(anyInScope);
    // The spacer takes over the free width exactly when the filter bar is gone.
    m_spacer->setVisible(!anyInScope);
    m_filterBar->setState(m_filter, m_mine, m_project, m_scope);
    // The pills describe m_scope, which is not the board on show while mine is on.
    m_pills->setVisible(!m_mine);
    m_pills->setBoard(m_scope);
    m_rhythm->setVisible(!m_project);

    // The drafts inbox.
    const kelvast::tasks::DraftInbox inbox(m_drafts ? m_drafts->drafts() : QList<kelvast::tasks::ContentDraft>{});
    const bool showsOpen = m_inboxOpen && !inbox.open.isEmpty();
    // Rejected drafts or a message bring the inbox up even when it is closed. With it closed and
    // one draft rejected, showsOpen is false but showsInbox is true.
    const bool showsInbox = showsOpen || !inbox.rejected.isEmpty() || (m_drafts && m_drafts->message().has_value());
    m_inbox->setShowsOpen(showsOpen);
    // Calls reveal only when the answer changes or the widget's own state disagrees with it.
    // isVisibleTo gives that state even while the page itself is hidden.
    if (showsInbox != m_showsInbox || showsInbox != m_inbox->isVisibleTo(this)) {
        m_showsInbox = showsInbox;
        m_inbox->reveal(showsInbox);
    }

    const std::optional<QString>& message = m_model.assignments()->message();
    m_message->setText(message.value_or(QString()));
    m_message->setVisible(message.has_value());

    // The main content.
    m_nothingYet->setVisible(nothingYet);
    m_modeView->setVisible(!nothingYet);
    // Only the view that exists is filled. Grouping goes to the board and the list, the week only
    // to the calendar.
    if (AssignmentBoardView* view = board()) {
        view->setBoard(m_shown);
        view->setGrouping(m_grouping);
    } else if (AssignmentListView* view = listView()) {
        view->setBoard(m_shown);
        view->setGrouping(m_grouping);
    } else if (AssignmentCalendarView* view = calendarView()) {
        view->setBoard(m_shown);
        view->setWeekOffset(m_weekOffset);
    }
    // Decides which empty state fits. Three assignments in scope, none matching the search and
    // mine off give the filter text; mine on with an empty filter gives the mine text; mine on
    // together with a search gives the filter text, since its button clears both.
    const bool mineEmpty = m_mine && m_filter.isEmpty();
    m_noMatchMine->setVisible(!nothingYet && !anyShown && mineEmpty);
    m_noMatchFilter->setVisible(!nothingYet && !anyShown && !mineEmpty);
    m_shots->setVisible(!nothingYet);
    // The open shots follow the scope, so neither mine nor the filter makes them disappear.
    m_shots->setBoard(m_scope);

    // Taken from all boards and not from the shown one, so a filter does not hide the warning.
    const QStringList problems = boards.problems();
    m_unreadable->setText(QStringLiteral("Nicht lesbar und übersprungen: ") + problems.join(QStringLiteral(", ")));
    m_unreadable->setVisible(!problems.isEmpty());

    // The page-bar items.
    m_search->setText(m_filter.search);
    const bool calendar = m_mode == AssignmentViewMode::calendar;
    m_groupingMenu->setVisible(!calendar);
    m_groupingMenu->setGrouping(m_grouping);
    m_navigator->setVisible(calendar);
    m_navigator->setWeekOffset(m_weekOffset);
    // Set from the member, so the switch also follows a mode that another page has stored.
    m_modeSwitch->setSelection(int(m_mode));
    m_inboxItem->setIsOpen(m_inboxOpen);
    // Swapping the menu and the navigator changes the item's size, and the layout around it has to
    // be told.
    m_groupingItem->updateGeometry();
    // Comes last, so a listener finds the parts already updated; a refresh without a model ends
    // early and does not emit.
    emit refreshed();
}

} // namespace quorvel
