#include "Quorvel/ProjectViews/ProjectMenus.h"

#include "Quorvel/ContentPlan/ContentPlanModel.h"
#include "Quorvel/Design/BrandMenu.h"
#include "Quorvel/Design/Symbols.h"
#include "core/UsageMode.h"

#include <QMenu>
#include <QPointer>

namespace quorvel {

// ---- the actions of one project ------------------------------------------------------

QList<std::pair<kelvast::CampaignProject, int>> ProjectActions::moveTargets(const kelvast::CampaignProjectList& list,
                                                                            const kelvast::CampaignProject& project)
{
    const QSet<QUuid> below = list.descendantIDs(project.id);
    QList<std::pair<kelvast::CampaignProject, int>> targets;
    for (const auto& entry : list.outline())
        if (entry.first.id != project.id && !below.contains(entry.first.id))
            targets.append(entry);
    return targets;
}

QString ProjectActions::indented(const QString& name, int depth)
{
    return QStringLiteral("   ").repeated(std::max(0, depth)) + name;
}

void ProjectActions::fill(QMenu& menu, ContentPlanModel* model, const QUuid& id)
{
    menu.clear();
    if (!model)
        return;
    const kelvast::CampaignProjectList list = model->projects().list();
    const std::optional<kelvast::CampaignProject> found = list.project(id);
    if (!found || found->isDeleted())
        return;
    const kelvast::CampaignProject project = *found;
    ContentPlanPointer owner(model);

    menu.addAction(QStringLiteral("Medien hinzufügen …"), owner.object(), [owner, id] {
        if (owner)
            owner->windowState().setProjectMediaPicker(ProjectPickerRequest{id});
    });
    menu.addAction(QStringLiteral("Neuer Auftrag …"), owner.object(), [owner, id] {
        if (!owner)
            return;
        AssignmentDraft draft;
        draft.id = QUuid::createUuid();
        draft.projectID = id;
        owner->assignments().setDraft(draft);
    });
    menu.addAction(QStringLiteral("Neues Unterprojekt …"), owner.object(), [owner, id] {
        if (owner)
            owner->windowState().setProjectPrompt(ProjectPrompt::create(id));
    });
    menu.addSeparator();
    menu.addAction(QStringLiteral("Umbenennen …"), owner.object(), [owner, id] {
        if (owner)
            owner->windowState().setProjectPrompt(ProjectPrompt::rename(id));
    });

    QMenu* move = menu.addMenu(QStringLiteral("Verschieben nach"));
    QAction* top = move->addAction(QStringLiteral("Ganz oben"), owner.object(), [owner, id] {
        if (owner)
            owner->projects().move(id, std::nullopt);
    });
    top->setEnabled(project.parentID.has_value());
    for (const auto& [target, depth] : moveTargets(list, project)) {
        const QUuid targetID = target.id;
        QAction* action = move->addAction(indented(target.name, depth), owner.object(), [owner, id, targetID] {
            if (owner)
                owner->projects().move(id, targetID);
        });
        action->setEnabled(project.parentID != targetID);
    }

    menu.addSeparator();
    QAction* remove = menu.addAction(QStringLiteral("Projekt löschen"), owner.object(), [owner, id] {
        // Undoable; nothing to ask.
        if (owner)
            owner->deleteProject(id);
    });
    BrandMenu::setDestructive(remove);
}

void ProjectActions::attach(QMenu& menu, ContentPlanModel* model, const QUuid& project)
{
    ContentPlanPointer owner(model);
    QPointer<QMenu> shown(&menu);
    QObject::connect(&menu, &QMenu::aboutToShow, &menu, [owner, shown, project] {
        if (shown)
            fill(*shown, owner, project);
    });
}

// ---- adding paths to a project -------------------------------------------------------

QString AddToProjectMenu::title(qsizetype paths)
{
    if (paths < 2)
        return QStringLiteral("Zu Projekt hinzufügen");
    return QString::number(paths) + QStringLiteral(" zu Projekt hinzufügen");
}

QMenu* AddToProjectMenu::add(QMenu& menu, ContentPlanModel* model, const QStringList& paths)
{
    if (!model)
        return nullptr;
    const QList<kelvast::Workspace> workspaces = kelvast::profile(model->usageMode()).workspaces;
    if (!workspaces.contains(kelvast::Workspace::marketing))
        return nullptr;
    QMenu* submenu = menu.addMenu(title(paths.size()));
    submenu->setEnabled(!paths.isEmpty());
    ContentPlanPointer owner(model);
    QPointer<QMenu> shown(submenu);
    QObject::connect(submenu, &QMenu::aboutToShow, submenu, [owner, shown, paths] {
        if (shown)
            fill(*shown, owner, paths);
    });
    // Filled once now as well, so the entries are there before it opens
    // (for keyboard navigation and assistive technologies).
    fill(*submenu, model, paths);
    return submenu;
}

void AddToProjectMenu::fill(QMenu& submenu, ContentPlanModel* model, const QStringList& paths)
{
    submenu.clear();
    if (!model)
        return;
    ContentPlanPointer owner(model);
    const QList<std::pair<kelvast::CampaignProject, int>> outline = model->projects().list().outline();
    for (const auto& [project, depth] : outline) {
        QSet<QString> held;
        for (const kelvast::RelativePath& item : project.items())
            held.insert(item.string());
        // Exactly as the caller passed them: no normalising.
        const bool holdsAll = !paths.isEmpty()
            && std::all_of(paths.cbegin(), paths.cend(), [&held](const QString& path) { return held.contains(path); });
        const QUuid id = project.id;
        QAction* action =
            submenu.addAction(ProjectActions::indented(project.name, depth), owner.object(), [owner, paths, id] {
                if (owner)
                    owner->addToProject(paths, id);
            });
        if (holdsAll) {
            action->setCheckable(true);
            action->setChecked(true);
            action->setEnabled(false);
        }
    }
    if (!outline.isEmpty())
        submenu.addSeparator();
    submenu.addAction(QStringLiteral("Neues Projekt …"), owner.object(), [owner, paths] {
        if (owner)
            owner->windowState().setProjectPrompt(ProjectPrompt::create(std::nullopt, paths));
    });
}

} // namespace quorvel
