/*
 * Builds a campaign project's page: breadcrumb, subproject table, assignment table and media grid,
 * with two buttons for the page bar. Change signals lead to refresh(), which copies what it needs
 * out of the models, runs the static derive() on a worker and keeps the outcome in m_derived. The
 * show… methods then redraw from that one value, looking up names, open counts and label wording
 * in the models as they go. A request counter makes the newest computation win, and a pending flag
 * merges bursts of signals. Clicks change nothing on the page directly: they go to the models as a
 * selection, prompt, picker, draft or removal.
 */
#include "Quorvel/ProjectPage/ProjectPage.h"

#include "Quorvel/AssignmentViews/Board/AssignmentCard.h"
#include "Quorvel/AssignmentViews/PlatformMark.h"
#include "Quorvel/Assignments/AssignmentCommandsModel.h"
#include "Quorvel/Assignments/AssignmentReadingsModel.h"
#include "Quorvel/Assignments/AssignmentService.h"
#include "Quorvel/Components/Headers.h"
#include "Quorvel/Components/Navigation.h"
#include "Quorvel/Components/PageBar.h"
#include "Quorvel/Components/PageBarEnvironment.h"
#include "Quorvel/Components/StatusPill.h"
#include "Quorvel/Design/BrandMenu.h"
#include "Quorvel/Design/Buttons.h"
#include "Quorvel/Design/EmptyLayout.h"
#include "Quorvel/Design/Font.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/Symbols.h"
#include "Quorvel/Design/Text.h"
#include "Quorvel/LibraryStore/LibraryReadingsModel.h"
#include "Quorvel/LibraryStore/LibraryStore.h"
#include "Quorvel/MediaGrid/MediaGrid.h"
#include "Quorvel/MediaGrid/MediaGridActions.h"
#include "Quorvel/ProjectStore/ProjectChangesModel.h"
#include "Quorvel/ProjectStore/ProjectListModel.h"
#include "Quorvel/ProjectStore/ProjectStore.h"
#include "Quorvel/ProjectViews/ProjectMenus.h"
#include "Quorvel/Surfaces/DataTable.h"
#include "Quorvel/WindowState/PlanWindowModel.h"
#include "Quorvel/WindowState/SelectionRequestModel.h"
#include "Quorvel/WindowState/WorkingModeModel.h"
#include "core/GermanFormat.h"
#include "core/Json.h"
#include "core/RunDetached.h"
#include "core/UsageMode.h"
#include "tasks/Assignment.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace quorvel {

namespace detail_projectpage {

// Shared by the subproject and assignment blocks. The media block is not built with makeBlock, so
// its grid may use the page's full width.
constexpr int blockWidth = 960;

/// The ids of the project and its live descendants.
QSet<QUuid> treeOf(const kelvast::CampaignProjectList& list, const QUuid& project)
{
    // The project itself is added to its descendants because work filed directly under it counts
    // as much as work in a subproject.
    QSet<QUuid> ids = list.descendantIDs(project);
    ids.insert(project);
    return ids;
}

/// A number cell: German digits of equal width, grey for 0.
QLabel* numberCell(qint64 value, QWidget* parent)
{
    QLabel* label = makeLabel(kelvast::GermanFormat::number(value), Font::figures(13),
                              value == 0 ? Palette::inkMuted() : Palette::ink(), parent);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

/// Removes and deletes every widget of `layout`.
/// A block of the page: a column at most 960 wide.
QWidget* makeBlock(int spacing, QVBoxLayout*& column, QWidget* parent)
{
    // `column` is an out-parameter: it receives the block's own layout, so the caller can fill the
    // block without asking it for its layout.
    auto* block = new QWidget(parent);
    block->setMaximumWidth(blockWidth);
    column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    return block;
}

/// Adds a block at the leading edge: as wide as the page up to its maximum.
void addLeading(QVBoxLayout* column, QWidget* block)
{
    // The block has the stretch factor, so it grows first; once it reaches its maximum the
    // trailing spacer takes the remainder. With 1152 pixels available, the block gets 960 and 192
    // stay empty behind it.
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(block, 1);
    row->addStretch(0);
    column->addLayout(row);
}

// Gives table rows a layout of their own inside a block, so that a rebuild can empty the rows
// while the header and the other widgets of the block stay.
QVBoxLayout* stackedRows(QVBoxLayout* column)
{
    auto* rows = new QVBoxLayout;
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    column->addLayout(rows);
    return rows;
}

} // namespace detail_projectpage

// ---------------------------------------------------------------------------
// Derived values

ProjectPage::Derived ProjectPage::derive(const kelvast::CampaignProjectList& list, const QUuid& project,
                                         bool includesSubprojects, const QList<AssignmentEntry>& entries,
                                         const kelvast::CollectionContext& context,
                                         const std::optional<QString>& folder)
{
    // Works from its arguments alone, without the page or its models, which is what lets refresh()
    // call it on a worker thread. The result holds values, so nothing in it points back into the
    // arguments.
    Derived derived;
    derived.subprojects = list.children(project);
    derived.treeIDs = detail_projectpage::treeOf(list, project);

    // An assignment is listed if it belongs to the project or any live descendant, whatever the
    // state of the "Mit Unterprojekten" choice; that choice affects the media references only.
    // Archived and deleted ones are left out, and so are those without a project.
    for (const AssignmentEntry& entry : entries) {
        const kelvast::tasks::Assignment& assignment = entry.assignment;
        if (assignment.projectID && derived.treeIDs.contains(*assignment.projectID) && !assignment.archived
            && !assignment.isDeleted())
            derived.assignments.append(entry);
    }
    // Dated assignments come first, earliest due date at the top, and undated ones follow. Due
    // dates of none, 5 May and 3 May end up as 3 May, 5 May, none. Two equal dates, or two missing
    // ones, compare as equivalent, and the stable sort then keeps their incoming order.
    std::stable_sort(derived.assignments.begin(), derived.assignments.end(),
                     [](const AssignmentEntry& a, const AssignmentEntry& b) {
                         const std::optional<QDateTime>& x = a.assignment.due;
                         const std::optional<QDateTime>& y = b.assignment.due;
                         if (x && y)
                             return *x < *y;
                         return x.has_value() && !y.has_value();
                     });

    // The choice only takes effect where there are subprojects. On a project without any, the flag
    // stays false even with the choice switched on, so gridIdentity() does not change and the grid
    // is not rebuilt for nothing.
    derived.subprojectsIncluded = includesSubprojects && !derived.subprojects.isEmpty();
    derived.references = list.items(project, derived.subprojectsIncluded);

    // Without a library folder no path can be formed, so `media` stays empty and every reference
    // is counted as missing below.
    if (folder) {
        // The library's files by path, the first candidate winning.
        QHash<kelvast::RelativePath, const kelvast::CollectionHit*> files;
        // The table stores pointers into `context.candidates`, so it must not outlive the context;
        // it is gone at the end of this block, and each MediaItem is built from values before
        // that.
        files.reserve(context.candidates.size());
        // Backwards, so that the first candidate of a path is written last.
        for (auto hit = context.candidates.crbegin(); hit != context.candidates.crend(); ++hit)
            files.insert(hit->file.path, &*hit);
        // Trailing slashes are cut before exactly one is added, so a folder given with or without
        // them yields the same paths: "/a/b//" becomes "/a/b", then "/a/b/", and the reference
        // "x.jpg" gives "/a/b/x.jpg". The size check keeps a lone "/" from being cut to nothing.
        QString root = *folder;
        while (root.size() > 1 && root.endsWith(QLatin1Char('/')))
            root.chop(1);
        root += QLatin1Char('/');
        // Media follow the order of the references, not that of the library. A reference whose
        // path the library does not know is skipped here and shows up only in the `missing` count.
        derived.media.reserve(derived.references.size());
        for (const kelvast::RelativePath& path : std::as_const(derived.references)) {
            const auto found = files.constFind(path);
            if (found == files.cend())
                continue;
            // Valid because `files` points at entries of `context`, which is alive for the whole
            // call.
            const kelvast::CollectionHit& hit = **found;
            const QString& text = path.string();
            // The alert is raised for exactly one recorded copy. A path without an entry reads as
            // 0 and raises none, and neither does a context without copy counts.
            const bool alert = context.copies && context.copies->value(path, 0) == 1;
            derived.media.append(MediaItem(text, root + text, path.name(), hit.facts.kind == kelvast::MediaKind::video,
                                           hit.facts.captured, alert, text));
        }
    }
    // Five references of which three were found give 2. Since each reference appends at most one
    // item, the result is never negative.
    derived.missing = derived.references.size() - derived.media.size();
    return derived;
}

qint64 ProjectPage::openCount(const kelvast::CampaignProjectList& list, const QList<AssignmentEntry>& entries,
                              const QUuid& project)
{
    // The set is built once, before counting, so that each entry costs one lookup instead of a
    // walk through the project tree. Of four assignments in the tree, one posted and one archived,
    // two count as open.
    const QSet<QUuid> ids = detail_projectpage::treeOf(list, project);
    return std::count_if(entries.cbegin(), entries.cend(), [&ids](const AssignmentEntry& entry) {
        const kelvast::tasks::Assignment& assignment = entry.assignment;
        return assignment.projectID && ids.contains(*assignment.projectID)
            && assignment.status != kelvast::tasks::AssignmentStatus::posted && !assignment.archived;
    });
}

QString ProjectPage::missingText(qint64 count)
{
    // A count of 0 or less gives an empty text; showMedia() hides the pill in that case. 1 gives
    // the singular, 3 gives "3 Verweise ohne Datei".
    if (count <= 0)
        return {};
    if (count == 1)
        return QStringLiteral("1 Verweis ohne Datei");
    return kelvast::GermanFormat::number(count) + QStringLiteral(" Verweise ohne Datei");
}

QString ProjectPage::subprojectsText(qint64 count)
{
    // Unlike missingText() this has no empty result, so a caller that wants nothing shown for 0
    // has to check first, as showSubprojects() does.
    return count == 1 ? QStringLiteral("1 Unterprojekt")
                      : kelvast::GermanFormat::number(count) + QStringLiteral(" Unterprojekte");
}

QString ProjectPage::gridIdentity(const QUuid& project, bool subprojectsIncluded)
{
    // Two pages of the same project differ only in the ending, "-true" or "-false". showMedia()
    // compares this text to decide whether the existing grid can be kept.
    return kelvast::json::uuidText(project) + QLatin1Char('-')
        + (subprojectsIncluded ? QStringLiteral("true") : QStringLiteral("false"));
}

AssignmentDraft ProjectPage::newDraft(const QUuid& project)
{
    // Each call makes a new id, so two clicks on "Neuer Auftrag" produce two separate drafts, both
    // already filed under the project.
    AssignmentDraft draft;
    draft.id = QUuid::createUuid();
    draft.projectID = project;
    return draft;
}

// ---------------------------------------------------------------------------
// The page

ProjectPage::ProjectPage(const ContentPlanFaces& faces, const MediaGridFaces& grid, kelvast::CampaignProject project,
                         bool includesSubprojects, QWidget* parent)
    : QWidget(parent), m_model(faces), m_gridModel(grid), m_project(std::move(project)),
      m_includesSubprojects(includesSubprojects)
{
    // The constructor creates the fixed frame once: headers, row layouts, notes and buttons. The
    // breadcrumb, the table rows and the grid are not made here; the refresh at the end and those
    // after it create and replace them.
    setObjectName(QStringLiteral("ProjectPage"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(24, 20, 24, 24);
    m_column->setSpacing(32);

    // Subprojects.
    QVBoxLayout* subColumn = nullptr;
    m_subBlock = detail_projectpage::makeBlock(8, subColumn, this);
    m_subBlock->setObjectName(QStringLiteral("subprojects"));
    m_newSub = new LinkButton(QStringLiteral("Neues Unterprojekt …"));
    m_newSub->setObjectName(QStringLiteral("newSubproject"));
    // The handler reads m_project.id when clicked and tests m_model first, since the page can
    // exist without its models, as refresh() also allows for.
    connect(m_newSub, &QAbstractButton::clicked, this, [this] {
        if (m_model)
            m_model.planWindow()->setProjectPrompt(ProjectPrompt::create(m_project.id));
    });
    m_subHeader = new CampaignSectionHeader(QStringLiteral("Unterprojekte"), 0, m_newSub, m_subBlock);
    subColumn->addWidget(m_subHeader);
    m_subRowsLayout = detail_projectpage::stackedRows(subColumn);
    detail_projectpage::addLeading(m_column, m_subBlock);

    // Assignments.
    QVBoxLayout* assignColumn = nullptr;
    QWidget* assignBlock = detail_projectpage::makeBlock(8, assignColumn, this);
    assignBlock->setObjectName(QStringLiteral("assignments"));
    m_allAssignments = new LinkButton(QStringLiteral("Alle Aufträge"));
    m_allAssignments->setObjectName(QStringLiteral("allAssignments"));
    connect(m_allAssignments, &QAbstractButton::clicked, this, [this] {
        if (SelectionRequestModel* requests = m_model.selectionRequests())
            requests->setRequestedSelection(SidebarSelection::assignments());
    });
    m_assignHeader = new CampaignSectionHeader(QStringLiteral("Aufträge"), std::nullopt, m_allAssignments, assignBlock);
    assignColumn->addWidget(m_assignHeader);
    m_assignRowsLayout = detail_projectpage::stackedRows(assignColumn);
    auto* none = makeLabel(noAssignmentsText, Font::text(12), Palette::inkMuted(), assignBlock);
    none->setObjectName(QStringLiteral("noAssignments"));
    m_noAssignments = none;
    none->hide();
    assignColumn->addWidget(none);
    detail_projectpage::addLeading(m_column, assignBlock);

    // Media.
    auto* mediaBlock = new QWidget(this);
    mediaBlock->setObjectName(QStringLiteral("media"));
    m_mediaColumn = new QVBoxLayout(mediaBlock);
    m_mediaColumn->setContentsMargins(0, 0, 0, 0);
    m_mediaColumn->setSpacing(12);
    auto* trailing = new QWidget;
    auto* trailingRow = new QHBoxLayout(trailing);
    trailingRow->setContentsMargins(0, 0, 0, 0);
    trailingRow->setSpacing(16);
    m_withSubs = new QCheckBox(QStringLiteral("Mit Unterprojekten"), trailing);
    m_withSubs->setObjectName(QStringLiteral("withSubprojects"));
    m_withSubs->setFont(Font::text(12));
    // Set before the signal is connected, so restoring the initial state does not run
    // setIncludesSubprojects() and start a refresh on a half-built page.
    m_withSubs->setChecked(m_includesSubprojects);
    connect(m_withSubs, &QCheckBox::toggled, this, &ProjectPage::setIncludesSubprojects);
    trailingRow->addWidget(m_withSubs, 0, Qt::AlignVCenter);
    m_addMedia = new PrimaryButton(QStringLiteral("Medien hinzufügen …"), trailing);
    m_addMedia->setObjectName(QStringLiteral("addMedia"));
    connect(m_addMedia, &QAbstractButton::clicked, this, [this] {
        if (m_model)
            m_model.planWindow()->setProjectMediaPicker(ProjectPickerRequest{m_project.id});
    });
    trailingRow->addWidget(m_addMedia, 0, Qt::AlignVCenter);
    m_mediaHeader = new CampaignSectionHeader(QStringLiteral("Medien"), std::nullopt, trailing, mediaBlock);
    m_mediaColumn->addWidget(m_mediaHeader);
    m_missing = new StatusPill(QString(), StatusPill::Style::warn, QStringLiteral("link"), false, mediaBlock);
    m_missing->setObjectName(QStringLiteral("missing"));
    m_missing->setToolTip(missingHelp);
    m_mediaColumn->addWidget(m_missing, 0, Qt::AlignLeft);
    m_empty = new EmptyState(emptyTitle, emptyDetail, std::nullopt, nullptr, mediaBlock);
    m_empty->setObjectName(QStringLiteral("emptyState"));
    m_mediaColumn->addWidget(m_empty);
    // Nothing is claimed about the project before its values are known.
    m_subBlock->hide();
    m_withSubs->hide();
    m_missing->hide();
    m_empty->hide();
    m_column->addWidget(mediaBlock, 1);

    // The page bar: "Neuer Auftrag" and the project's actions.
    m_newAssignment = new PageBarButton(QStringLiteral("Neuer Auftrag"));
    m_newAssignment->setObjectName(QStringLiteral("auftrag"));
    m_newAssignment->setAccessibleName(QStringLiteral("Neuer Auftrag"));
    m_newAssignment->setIcon(Symbols::icon(QStringLiteral("plus"), Palette::inkMuted()));
    m_newAssignment->setToolTip(QStringLiteral("Neuer Auftrag in diesem Projekt"));
    connect(m_newAssignment, &QAbstractButton::clicked, this, [this] {
        if (AssignmentCommandsModel* commands = m_model.assignmentCommands())
            commands->setDraft(newDraft(m_project.id));
    });
    pageBarItem(this, QStringLiteral("auftrag"), m_newAssignment);

    m_more = new PageBarButton(QStringLiteral("Mehr"));
    m_more->setObjectName(QStringLiteral("mehr"));
    m_more->setAccessibleName(QStringLiteral("Mehr"));
    m_more->setToolTip(QStringLiteral("Unterprojekt, Umbenennen, Verschieben, Löschen"));
    m_moreMenu = new BrandMenu(m_more);
    ProjectActions::attach(*m_moreMenu, m_model.faces(), m_project.id);
    // Guarded pointers, because the handler can run while either widget is already gone; it then
    // does nothing.
    QPointer<PageBarButton> button(m_more);
    QPointer<QMenu> menu(m_moreMenu);
    connect(m_more, &QAbstractButton::pressed, m_more, [button, menu] {
        if (!button || !menu)
            return;
        // The menu opens on press, and an open popup takes the mouse, so the button may not see
        // the release. Raising it by hand keeps it from looking pressed while the menu is open.
        // popup() returns at once, and the menu appears at the button's lower left corner.
        button->setDown(false);
        menu->popup(button->mapToGlobal(QPoint(0, button->height())));
    });
    pageBarItem(this, QStringLiteral("mehr"), m_more);

    // Without a plan model there is nothing to follow, and the page shows only what it was handed.
    // The page is the receiver for each of these connections.
    if (ContentPlanModel* plan = m_model) {
        // A rename or a new reference shows at once; the library, copy counts
        // and assignments are told once per turn of the event loop.
        faces.projects->connectListChanges(this, [this] { refresh(); });
        plan->followCollectionFacts(this, [this] { scheduleRefresh(); });
        faces.library->connectFolderChanges(this, [this] { scheduleRefresh(); });
        faces.assignments->connectEntryChanges(this, [this] { scheduleRefresh(); });
        faces.workingMode->connectUsageModeChanges(this, [this] { scheduleRefresh(); });
    }
    // Comes last because it touches the widgets made above. With models it shows the breadcrumb
    // now and the tables and media when the computation returns; without them it fills everything
    // at once.
    refresh();
}

void ProjectPage::setIncludesSubprojects(bool includes)
{
    // This check also ends a loop: setChecked() below emits toggled, which calls this method again
    // with the same value. For that to work, the member must be set before the box.
    if (includes == m_includesSubprojects)
        return;
    m_includesSubprojects = includes;
    // Hands the choice to the project store as well, so it is not kept in this page alone.
    ProjectStore::setIncludesSubprojects(includes);
    if (m_withSubs->isChecked() != includes)
        m_withSubs->setChecked(includes);
    refresh();
}

void ProjectPage::scheduleRefresh()
{
    // The first signal in a turn of the event loop starts the timer and the rest return here, so
    // ten changes in a row cost one refresh.
    if (m_refreshPending)
        return;
    m_refreshPending = true;
    // The flag is tested again because a direct refresh() may have run in the meantime and cleared
    // it; the timer then has nothing left to do. Using the page as context drops the call if the
    // page is destroyed first.
    QTimer::singleShot(0, this, [this] {
        if (m_refreshPending)
            refresh();
    });
}

void ProjectPage::refresh()
{
    // Cleared first, so that a change arriving from here on schedules a new refresh instead of
    // being taken as covered by this one.
    m_refreshPending = false;
    if (!m_model) {
        // The list is made of this one project, with no entries and no folder. The outcome has no
        // subprojects or assignments, and counts each of the project's own references as missing.
        // It is cheap enough to compute in place.
        m_derived = derive(kelvast::CampaignProjectList({m_project}), m_project.id, m_includesSubprojects, {}, {},
                           std::nullopt);
        showBreadcrumb();
        showDerived();
        return;
    }
    const kelvast::CampaignProjectList& list = m_model.projects()->list();
    // Takes over a new name or new references. If the project has been deleted or is not in the
    // list, the last known copy stays, so the page still has a title and an id to work with.
    if (const std::optional<kelvast::CampaignProject> live = list.project(m_project.id); live && !live->isDeleted())
        m_project = *live;
    // The breadcrumb needs no computation, so a rename is visible immediately, while the tables
    // and the grid keep their previous contents until the result arrives.
    showBreadcrumb();

    // Resolving the references means indexing every file of the library:
    // that runs on the pool over copies of what it reads, and only the newest
    // request is shown. Only the files and the copy counts of the collection
    // context are read here, so the context is made of those alone.
    const quint64 request = ++m_request;
    // Stays true until the newest request has returned; the return of a superseded one does not
    // reset it.
    m_computing = true;
    // The first lambda runs on the pool and must touch only its captures, so everything is copied
    // here, on the page's thread, including the list that is only a reference above. The second
    // lambda receives the result and may use the page again.
    kelvast::runDetachedThen(
        this, kelvast::TaskPriority::userInitiated,
        [list, project = m_project.id, includes = m_includesSubprojects, entries = m_model.assignments()->entries(),
         trips = m_model.library()->trips(), copies = m_model->recordingCopies(),
         folder = m_model.library()->folder()] {
            // Must stay a local variable for the length of derive(), which keeps pointers into its
            // candidates while it resolves the references.
            const kelvast::CollectionContext context(trips, {}, {}, {}, {}, copies, std::nullopt);
            return derive(list, project, includes, entries, context, folder);
        },
        [this, request](const Derived& derived) {
            // If request 4 returns after request 5 was started, 4 no longer equals m_request and
            // its result is dropped. This holds in whichever order the two finish, so old values
            // cannot overwrite newer ones.
            if (request != m_request)
                return;
            m_derived = derived;
            m_computing = false;
            showDerived();
            emit derivedChanged();
        });
}

void ProjectPage::showDerived()
{
    showSubprojects();
    showAssignments();
    showMedia();
}

void ProjectPage::showBreadcrumb()
{
    QStringList titles;
    QList<QUuid> ids;
    if (m_model) {
        QList<kelvast::CampaignProject> path = m_model.projects()->list().path(m_project.id);
        // The last element of the path is taken to be the project itself, which is added by name
        // below without a link. For A / B / C with C on show, the titles are A, B, C and the ids
        // are those of A and B.
        if (!path.isEmpty())
            path.removeLast();
        for (const kelvast::CampaignProject& ancestor : std::as_const(path)) {
            titles.append(ancestor.name);
            ids.append(ancestor.id);
        }
    }
    titles.append(m_project.name);
    // An unchanged path keeps its widget, so the many refreshes that concern only files or
    // assignments do not replace it. The ids are compared too, because a move between two parents
    // of the same name changes the links but not the titles.
    if (m_crumb && titles == m_crumbTitles && ids == m_crumbIDs)
        return;
    m_crumbTitles = titles;
    m_crumbIDs = ids;
    QList<Breadcrumb::Link> links;
    // Runs over the ids, which are one fewer than the titles. Each link carries its position, and
    // openCrumb() looks that up in m_crumbIDs, so the ids and the breadcrumb must be replaced
    // together.
    for (int i = 0; i < ids.size(); ++i)
        links.append({QUuid::createUuid(), titles.at(i), [this, i] { openCrumb(i); }});
    auto* crumb = new Breadcrumb(links, m_project.name, this);
    crumb->setObjectName(QStringLiteral("breadcrumb"));
    if (m_crumb) {
        // replaceWidget() returns the old layout item, which the caller owns and has to delete.
        // The old widget itself remains a child of the page, so it is hidden now and deleted
        // later; a click handler still running in it can finish.
        delete m_column->replaceWidget(m_crumb, crumb);
        m_crumb->hide();
        m_crumb->deleteLater();
    } else {
        m_column->insertWidget(0, crumb);
    }
    m_crumb = crumb;
    // On a page already on screen the new breadcrumb is shown straight away; otherwise it appears
    // together with the page.
    if (isVisible())
        crumb->show();
}

void ProjectPage::openCrumb(int index)
{
    // An index outside the current ids is ignored rather than read.
    SelectionRequestModel* requests = m_model.selectionRequests();
    if (requests && index >= 0 && index < m_crumbIDs.size())
        requests->setRequestedSelection(SidebarSelection::project(m_crumbIDs.at(index)));
}

void ProjectPage::showSubprojects()
{
    const QList<kelvast::CampaignProject>& subprojects = m_derived.subprojects;
    m_subBlock->setVisible(!subprojects.isEmpty());
    m_subHeader->setCount(subprojects.size());
    // The rows are rebuilt from scratch on each call. The pointer list is cleared along with the
    // layout, so that it holds no rows that are on their way out.
    emptyLayout(m_subRowsLayout, HeldWidgets::deletedLater);
    m_subRows.clear();
    if (!m_model)
        return;
    const kelvast::CampaignProjectList& list = m_model.projects()->list();
    const QList<AssignmentEntry>& entries = m_model.assignments()->entries();
    const QList<DataColumn> columns{
        {QStringLiteral("Unterprojekt"), QStringLiteral("Unterprojekt"), std::nullopt,
         Qt::AlignLeft | Qt::AlignVCenter},
        {QStringLiteral("Medien"), QStringLiteral("Medien"), 72, Qt::AlignRight | Qt::AlignVCenter},
        {QStringLiteral("Offen"), QStringLiteral("Offen"), 72, Qt::AlignRight | Qt::AlignVCenter},
    };
    for (int index = 0; index < subprojects.size(); ++index) {
        const kelvast::CampaignProject& sub = subprojects.at(index);
        auto* nameCell = new QWidget;
        auto* nameRow = new QHBoxLayout(nameCell);
        nameRow->setContentsMargins(0, 0, 0, 0);
        nameRow->setSpacing(8);
        auto* icon = new QLabel(nameCell);
        icon->setPixmap(Symbols::icon(QStringLiteral("folder"), Palette::inkFaint(), 12).pixmap(12, 12));
        nameRow->addWidget(icon);
        QLabel* name = makeLabel(sub.name, Font::text(13, Font::Weight::medium), Palette::ink(), nameCell);
        name->setObjectName(QStringLiteral("name"));
        nameRow->addWidget(name);
        const qint64 grandchildren = list.children(sub.id).size();
        if (grandchildren > 0) {
            QLabel* more = makeLabel(subprojectsText(grandchildren), Font::text(12), Palette::inkMuted(), nameCell);
            more->setObjectName(QStringLiteral("subcount"));
            nameRow->addWidget(more);
        }
        nameRow->addStretch();
        QLabel* media = detail_projectpage::numberCell(sub.items().size(), nullptr);
        media->setObjectName(QStringLiteral("Medien"));
        // Covers the subproject's whole tree, so an open assignment two levels down is counted in
        // this row too.
        QLabel* open = detail_projectpage::numberCell(openCount(list, entries, sub.id), nullptr);
        open->setObjectName(QStringLiteral("Offen"));
        // Copied because `sub` refers into m_derived, which the next refresh replaces, while the
        // handlers of the row may run later.
        const QUuid id = sub.id;
        auto* row = new DataTableRow(
            index,
            [this, id] {
                if (SelectionRequestModel* requests = m_model.selectionRequests())
                    requests->setRequestedSelection(SidebarSelection::project(id));
            },
            {{nameCell, columns.at(0)}, {media, columns.at(1)}, {open, columns.at(2)}}, m_subBlock);
        row->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(row, &QWidget::customContextMenuRequested, row, [this, row, id](const QPoint& at) {
            // A menu is made per right click and deletes itself on closing; otherwise they would
            // pile up on the row for as long as it lives.
            auto* menu = new BrandMenu(row);
            menu->setAttribute(Qt::WA_DeleteOnClose);
            ProjectActions::attach(*menu, m_model.faces(), id);
            menu->popup(row->mapToGlobal(at));
        });
        m_subRowsLayout->addWidget(row);
        m_subRows.append(row);
    }
}

void ProjectPage::showAssignments()
{
    const QList<AssignmentEntry>& assignments = m_derived.assignments;
    // An empty list shows no number at all, and the note below the header says so in words.
    m_assignHeader->setCount(assignments.isEmpty() ? std::nullopt : std::optional<qint64>(assignments.size()));
    m_noAssignments->setVisible(assignments.isEmpty());
    emptyLayout(m_assignRowsLayout, HeldWidgets::deletedLater);
    m_assignRows.clear();
    if (!m_model)
        return;
    const kelvast::CampaignProjectList& list = m_model.projects()->list();
    const kelvast::ModeProfile profile = kelvast::ModeProfile::forMode(m_model.workingMode()->usageMode());
    const QList<DataColumn> columns{
        {QStringLiteral("Auftrag"), QStringLiteral("Auftrag"), std::nullopt, Qt::AlignLeft | Qt::AlignVCenter},
        {QStringLiteral("Termin"), QStringLiteral("Termin"), 96, Qt::AlignLeft | Qt::AlignVCenter},
        {QStringLiteral("Stand"), QStringLiteral("Stand"), 96, Qt::AlignRight | Qt::AlignVCenter},
    };
    // Taken once for the whole table, so that all due labels are measured against the same moment.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (int index = 0; index < assignments.size(); ++index) {
        const kelvast::tasks::Assignment& assignment = assignments.at(index).assignment;
        // Names the project an assignment comes from, but only if that is not the page's own. An
        // assignment filed under the subproject "Sommer" gets "in „Sommer“", one filed here gets
        // nothing.
        std::optional<QString> owner;
        if (assignment.projectID && *assignment.projectID != m_project.id)
            if (const std::optional<kelvast::CampaignProject> project = list.project(*assignment.projectID);
                project && !project->isDeleted())
                owner = project->name;

        auto* titleCell = new QWidget;
        auto* titleRow = new QHBoxLayout(titleCell);
        titleRow->setContentsMargins(0, 0, 0, 0);
        titleRow->setSpacing(8);
        if (assignment.platform) {
            auto* mark = new PlatformMark(*assignment.platform, false, titleCell);
            mark->setFixedSize(qRound(PlatformMark::width * 0.85), qRound(PlatformMark::height * 0.85));
            titleRow->addWidget(mark, 0, Qt::AlignVCenter);
        }
        auto* texts = new QVBoxLayout;
        texts->setContentsMargins(0, 0, 0, 0);
        texts->setSpacing(0);
        QLabel* title = makeLabel(assignment.title, Font::text(13, Font::Weight::medium), Palette::ink(), titleCell);
        title->setObjectName(QStringLiteral("title"));
        texts->addWidget(title);
        // Format summary and origin are joined only where present, so no separator stands alone.
        // With neither, the detail label is still added, with an empty text.
        QStringList pieces;
        if (const QString summary = assignment.formatSummary(); !summary.isEmpty())
            pieces.append(summary);
        if (owner)
            pieces.append(QStringLiteral("in „") + *owner + QStringLiteral("“"));
        QLabel* detail = makeLabel(pieces.join(QStringLiteral(" · ")), Font::text(12), Palette::inkMuted(), titleCell);
        detail->setObjectName(QStringLiteral("detail"));
        texts->addWidget(detail);
        titleRow->addLayout(texts, 1);

        auto* due = new DueLabel(assignment, now);
        const kelvast::tasks::AssignmentStatus status = assignment.status;
        // Ideas and posted assignments, the two ends of the process, get the neutral pill; any
        // other status gets the status style.
        const bool calm =
            status == kelvast::tasks::AssignmentStatus::idea || status == kelvast::tasks::AssignmentStatus::posted;
        auto* pill = new StatusPill(kelvast::tasks::label(status, assignment.format, profile),
                                    calm ? StatusPill::Style::neutral : StatusPill::Style::status, std::nullopt, false);
        pill->setObjectName(QStringLiteral("Stand"));
        const QUuid id = assignment.id;
        auto* row = new DataTableRow(
            index,
            [this, id] {
                if (SelectionRequestModel* requests = m_model.selectionRequests())
                    requests->setRequestedSelection(SidebarSelection::assignment(id));
            },
            {{titleCell, columns.at(0)}, {due, columns.at(1)}, {pill, columns.at(2)}}, this);
        m_assignRowsLayout->addWidget(row);
        m_assignRows.append(row);
    }
}

void ProjectPage::showMedia()
{
    const Derived& d = m_derived;
    const bool hasSubprojects = !d.subprojects.isEmpty();
    m_withSubs->setVisible(hasSubprojects);
    {
        // Brings the box in line with the stored choice without emitting toggled, since nobody has
        // switched it here. The block ends with these braces.
        const QSignalBlocker block(m_withSubs);
        m_withSubs->setChecked(m_includesSubprojects);
    }
    // Counts references, not files found. With five references and three files the header says 5
    // and the pill "2 Verweise ohne Datei".
    m_mediaHeader->setCount(d.references.isEmpty() ? std::nullopt : std::optional<qint64>(d.references.size()));
    m_missing->setText(missingText(d.missing));
    m_missing->setVisible(!d.references.isEmpty() && d.missing > 0);
    m_empty->setVisible(d.references.isEmpty());

    // Switching "Mit Unterprojekten" starts a fresh grid; other changes
    // update it in place.
    const QString identity = gridIdentity(m_project.id, d.subprojectsIncluded);
    // The grid's actions are fixed when it is created and depend on whether subprojects are
    // included, so a different identity needs a new grid. It also goes when no references are
    // left, because the empty state takes its place. Resetting the pointer makes the code below
    // create a fresh one.
    if (m_grid && (identity != m_gridIdentity || d.references.isEmpty())) {
        m_grid->hide();
        m_grid->deleteLater();
        m_grid = nullptr;
        m_gridIdentity.clear();
    }
    if (d.references.isEmpty())
        return;
    if (!m_grid) {
        MediaGridActions actions;
        actions.removeTitle = removeTitle;
        // Removal is offered only when the grid shows this project alone. removeMedia() takes
        // paths out of m_project, which would not remove a file that is listed because of a
        // subproject. The guarded pointer covers a call after the page is gone.
        if (!d.subprojectsIncluded)
            actions.removeFromFolder = [page = QPointer<ProjectPage>(this)](const QList<MediaItem>& media) {
                if (page)
                    page->removeMedia(media);
            };
        m_grid = new MediaGrid(m_gridModel.faces(), d.media, true, actions, false, this);
        m_grid->setObjectName(QStringLiteral("grid"));
        // Inserted just before the empty state, which keeps it below the header and the missing
        // pill whenever it is recreated.
        m_mediaColumn->insertWidget(m_mediaColumn->indexOf(m_empty), m_grid, 1);
        m_gridIdentity = identity;
    } else {
        // Reached when the project and the inclusion are unchanged, for instance after a file was
        // added; the same grid widget stays in use.
        m_grid->setItems(d.media);
    }
}

void ProjectPage::removeMedia(const QList<MediaItem>& media)
{
    // Items without a key are skipped, and if no path is left the model is not called. Nothing is
    // redrawn here: the page follows the project list and refreshes when that reports the change.
    QStringList paths;
    for (const MediaItem& item : media)
        if (const std::optional<QString> key = item.ratingKey())
            paths.append(*key);
    if (m_model && !paths.isEmpty())
        m_model.projectChanges()->removeFromProject(paths, m_project.id);
}

} // namespace quorvel
