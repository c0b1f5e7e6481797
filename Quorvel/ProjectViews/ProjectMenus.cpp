/*
 * Fills the menu of a single project and the submenu that adds media paths to a project. Both are
 * rebuilt from the current list each time they are about to open, so renamed, moved or deleted
 * projects show correctly without a listener on the store. An entry keeps a
 * `ContentPlanFacesPointer` with plain ids or paths, asks it for the needed surface when
 * triggered, and does nothing if that is null. Entries that need more input only set a request or
 * a draft on a model; moving, deleting and adding call the model directly.
 */
#include "Quorvel/ProjectViews/ProjectMenus.h"

#include "Quorvel/Assignments/AssignmentCommandsModel.h"
#include "Quorvel/ContentPlan/ContentPlanModel.h"
#include "Quorvel/Design/BrandMenu.h"
#include "Quorvel/Design/Symbols.h"
#include "Quorvel/ProjectStore/ProjectChangesModel.h"
#include "Quorvel/ProjectStore/ProjectListModel.h"
#include "Quorvel/WindowState/PlanWindowModel.h"
#include "Quorvel/WindowState/WorkingModeModel.h"
#include "core/UsageMode.h"

#include <QMenu>
#include <QPointer>

namespace quorvel {

// ---- the actions of one project ------------------------------------------------------

QList<std::pair<kelvast::CampaignProject, int>> ProjectActions::moveTargets(const kelvast::CampaignProjectList& list,
                                                                            const kelvast::CampaignProject& project)
{
    // The project itself and everything below it are left out, since moving it there would close a
    // loop in the tree. With A > B > C and a separate D, the targets for B are A and D. The
    // present parent A stays in the result; `fill` disables its entry.
    const QSet<QUuid> below = list.descendantIDs(project.id);
    QList<std::pair<kelvast::CampaignProject, int>> targets;
    for (const auto& entry : list.outline())
        if (entry.first.id != project.id && !below.contains(entry.first.id))
            targets.append(entry);
    return targets;
}

QString ProjectActions::indented(const QString& name, int depth)
{
    // Three spaces a level: depth 2 puts six before the name, and a negative depth counts as 0.
    return QStringLiteral("   ").repeated(std::max(0, depth)) + name;
}

void ProjectActions::fill(QMenu& menu, const ContentPlanFaces& faces, const QUuid& id)
{
    // Cleared before the checks, so a refill doesn't double the entries and a project that is gone
    // leaves an empty menu instead of stale commands.
    menu.clear();
    if (!faces.plan || !faces.projects)
        return;
    const kelvast::CampaignProjectList list = faces.projects->list();
    const std::optional<kelvast::CampaignProject> found = list.project(id);
    // Deleted projects stay in the list with a mark, so finding the id is not enough.
    if (!found || found->isDeleted())
        return;
    const kelvast::CampaignProject project = *found;
    // The lambdas capture this holder and not `faces`, because they run later, when the surfaces
    // may no longer exist. Its object is also the context of each connection, which ends with it.
    ContentPlanFacesPointer owner(faces);

    menu.addAction(QStringLiteral("Medien hinzufügen …"), owner.object(), [owner, id] {
        if (PlanWindowModel* window = owner.planWindow())
            window->setProjectMediaPicker(ProjectPickerRequest{id});
    });
    menu.addAction(QStringLiteral("Neuer Auftrag …"), owner.object(), [owner, id] {
        AssignmentCommandsModel* commands = owner.assignmentCommands();
        if (!commands)
            return;
        AssignmentDraft draft;
        // Made when the entry is triggered, not when the menu is filled, so each use starts a
        // draft with its own id.
        draft.id = QUuid::createUuid();
        draft.projectID = id;
        commands->setDraft(draft);
    });
    menu.addAction(QStringLiteral("Neues Unterprojekt …"), owner.object(), [owner, id] {
        if (PlanWindowModel* window = owner.planWindow())
            window->setProjectPrompt(ProjectPrompt::create(id));
    });
    menu.addSeparator();
    menu.addAction(QStringLiteral("Umbenennen …"), owner.object(), [owner, id] {
        if (PlanWindowModel* window = owner.planWindow())
            window->setProjectPrompt(ProjectPrompt::rename(id));
    });

    QMenu* move = menu.addMenu(QStringLiteral("Verschieben nach"));
    QAction* top = move->addAction(QStringLiteral("Ganz oben"), owner.object(), [owner, id] {
        if (ProjectListModel* projects = owner.projects())
            projects->move(id, std::nullopt);
    });
    // A project without a parent is already at the top, so the entry has nothing to do.
    top->setEnabled(project.parentID.has_value());
    for (const auto& [target, depth] : moveTargets(list, project)) {
        // Copied because `target` refers to an element of a temporary list that is gone after the
        // loop, while the lambda runs later.
        const QUuid targetID = target.id;
        QAction* action = move->addAction(indented(target.name, depth), owner.object(), [owner, id, targetID] {
            if (ProjectListModel* projects = owner.projects())
                projects->move(id, targetID);
        });
        // An empty `parentID` differs from every id, so for a project at the top all targets stay
        // enabled.
        action->setEnabled(project.parentID != targetID);
    }

    menu.addSeparator();
    QAction* remove = menu.addAction(QStringLiteral("Projekt löschen"), owner.object(), [owner, id] {
        // Undoable; nothing to ask.
        if (ProjectChangesModel* changes = owner.projectChanges())
            changes->deleteProject(id);
    });
    BrandMenu::setDestructive(remove);
}

void ProjectActions::attach(QMenu& menu, const ContentPlanFaces& faces, const QUuid& project)
{
    // Fills nothing yet; the entries first appear when the menu opens. The surfaces are looked up
    // again at that moment, and if they are gone `fill` leaves the menu empty.
    ContentPlanFacesPointer owner(faces);
    QPointer<QMenu> shown(&menu);
    QObject::connect(&menu, &QMenu::aboutToShow, &menu, [owner, shown, project] {
        if (shown)
            fill(*shown, owner.faces(), project);
    });
}

// ---- adding paths to a project -------------------------------------------------------

QString AddToProjectMenu::title(qsizetype paths)
{
    // 0 and 1 give the text without a number; 3 gives "3 zu Projekt hinzufügen".
    if (paths < 2)
        return QStringLiteral("Zu Projekt hinzufügen");
    return QString::number(paths) + QStringLiteral(" zu Projekt hinzufügen");
}

QMenu* AddToProjectMenu::add(QMenu& menu, const ContentPlanFaces& faces, const QStringList& paths)
{
    if (!faces.plan || !faces.workingMode)
        return nullptr;
    // A usage mode without the marketing workspace gets no submenu, so callers must expect a null
    // result.
    const QList<kelvast::Workspace> workspaces = kelvast::profile(faces.workingMode->usageMode()).workspaces;
    if (!workspaces.contains(kelvast::Workspace::marketing))
        return nullptr;
    QMenu* submenu = menu.addMenu(title(paths.size()));
    // Without paths the submenu is still added and filled, but can't be opened.
    submenu->setEnabled(!paths.isEmpty());
    ContentPlanFacesPointer owner(faces);
    QPointer<QMenu> shown(submenu);
    QObject::connect(submenu, &QMenu::aboutToShow, submenu, [owner, shown, paths] {
        if (shown)
            fill(*shown, owner.faces(), paths);
    });
    // Filled once now as well, so the entries are there before it opens
    // (for keyboard navigation and assistive technologies).
    fill(*submenu, faces, paths);
    return submenu;
}

void AddToProjectMenu::fill(QMenu& submenu, const ContentPlanFaces& faces, const QStringList& paths)
{
    submenu.clear();
    if (!faces.plan || !faces.projects)
        return;
    ContentPlanFacesPointer owner(faces);
    const QList<std::pair<kelvast::CampaignProject, int>> outline = faces.projects->list().outline();
    for (const auto& [project, depth] : outline) {
        // A set, so that checking many paths doesn't scan the project's items once for each path.
        QSet<QString> held;
        for (const kelvast::RelativePath& item : project.items())
            held.insert(item.string());
        // Exactly as the caller passed them: no normalising.
        const bool holdsAll = !paths.isEmpty()
            && std::all_of(paths.cbegin(), paths.cend(), [&held](const QString& path) { return held.contains(path); });
        const QUuid id = project.id;
        QAction* action =
            submenu.addAction(ProjectActions::indented(project.name, depth), owner.object(), [owner, paths, id] {
                if (ProjectChangesModel* changes = owner.projectChanges())
                    changes->addToProject(paths, id);
            });
        // The check mark means that nothing is left to add. For the paths a and b, a project
        // holding only a stays enabled, and one holding both is checked and disabled.
        if (holdsAll) {
            action->setCheckable(true);
            action->setChecked(true);
            action->setEnabled(false);
        }
    }
    // With no projects the entry below stands alone, without a line above it.
    if (!outline.isEmpty())
        submenu.addSeparator();
    // There is no project id to add to yet, so the paths travel with the prompt; the empty parent
    // puts the new project at the top.
    submenu.addAction(QStringLiteral("Neues Projekt …"), owner.object(), [owner, paths] {
        if (PlanWindowModel* window = owner.planWindow())
            window->setProjectPrompt(ProjectPrompt::create(std::nullopt, paths));
    });
}

} // namespace quorvel
