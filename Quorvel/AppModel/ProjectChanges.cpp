// The undoable actions on campaign projects: adding references to a
// project, taking them out, and moving a project with its subprojects to
// the trash. Each changes the project store at once, then registers its
// undo step and confirms with a toast. A project holds references only, so
// no file is touched.

#include "Quorvel/AppModel/ProjectChanges.h"

#include "Quorvel/AppModel/AppModel.h"
#include "Quorvel/AppModel/ModelCommand.h"
#include "core/GermanFormat.h"

#include <memory>

namespace quorvel {

namespace detail_projectactions {

const QString addName = QStringLiteral("Zu Projekt hinzufügen");
const QString removeName = QStringLiteral("Aus Projekt entfernen");
const QString deleteName = QStringLiteral("Projekt löschen");

QString quoted(const QString& name)
{
    return QStringLiteral("„") + name + QStringLiteral("“");
}

/// The project's item list before a change; undo and redo swap it with the
/// store's.
class ProjectItemsStep : public SwapCommand {
public:
    ProjectItemsStep(AppModel& model, const QString& actionName, const QUuid& id, QList<kelvast::RelativePath> items)
        : SwapCommand(model, actionName), m_id(id), m_items(std::move(items))
    {}

protected:
    void swap(AppModel& model) override
    {
        ProjectStore& projects = model.projects();
        const std::optional<kelvast::CampaignProject> project = projects.list().project(m_id);
        QList<kelvast::RelativePath> current = project ? project->items() : QList<kelvast::RelativePath>();
        projects.restoreItems(m_items, m_id);
        m_items = std::move(current);
    }

private:
    QUuid m_id;
    QList<kelvast::RelativePath> m_items;
};

/// The projects a deletion marked: undo restores exactly these, redo
/// deletes the first again with its subprojects of then.
class ProjectDeletionStep : public SwapCommand {
public:
    ProjectDeletionStep(AppModel& model, QList<QUuid> ids) : SwapCommand(model, deleteName), m_ids(std::move(ids)) {}

protected:
    void swap(AppModel& model) override
    {
        if (m_restore)
            model.projects().restore(m_ids);
        else if (!m_ids.isEmpty())
            model.projects().delete_(m_ids.constFirst());
        m_restore = !m_restore;
    }

private:
    QList<QUuid> m_ids;
    bool m_restore = true;
};

} // namespace detail_projectactions

ProjectChanges::ProjectChanges(Links links, QObject* parent) : QObject(parent), m_links(links)
{}

int ProjectChanges::addToProject(const QStringList& paths, const QUuid& project)
{
    const std::optional<kelvast::CampaignProject> found = m_links.projects.list().project(project);
    if (!found)
        return 0;
    QList<kelvast::RelativePath> before = found->items();
    const int added = m_links.projects.add(paths, project);
    if (added == 0) {
        m_links.model.showToast(QStringLiteral("Schon in ") + detail_projectactions::quoted(found->name),
                                QStringLiteral("checkmark"), false);
        return 0;
    }
    m_links.model.registerUndo(std::make_unique<detail_projectactions::ProjectItemsStep>(
        m_links.model, detail_projectactions::addName, project, std::move(before)));
    const QString text = added == 1 ? QStringLiteral("1 Medium in ") + detail_projectactions::quoted(found->name)
                                    : kelvast::GermanFormat::number(added) + QStringLiteral(" Medien in ")
            + detail_projectactions::quoted(found->name);
    m_links.model.showToast(text, QStringLiteral("folder.badge.plus"), true);
    return added;
}

void ProjectChanges::removeFromProject(const QStringList& paths, const QUuid& project)
{
    const std::optional<kelvast::CampaignProject> found = m_links.projects.list().project(project);
    if (!found)
        return;
    QList<kelvast::RelativePath> before = found->items();
    const int removed = m_links.projects.remove(paths, project);
    if (removed == 0)
        return;
    m_links.model.registerUndo(std::make_unique<detail_projectactions::ProjectItemsStep>(
        m_links.model, detail_projectactions::removeName, project, std::move(before)));
    const QString text = removed == 1
        ? QStringLiteral("Aus dem Projekt genommen · die Datei bleibt")
        : kelvast::GermanFormat::number(removed) + QStringLiteral(" aus dem Projekt genommen · die Dateien bleiben");
    m_links.model.showToast(text, QStringLiteral("minus.circle"), true);
}

void ProjectChanges::deleteProject(const QUuid& project)
{
    const std::optional<kelvast::CampaignProject> found = m_links.projects.list().project(project);
    if (!found)
        return;
    const QString name = found->name;
    const std::optional<QUuid> parent = found->parentID;
    QList<QUuid> deleted = m_links.projects.delete_(project);
    // A window on one of the deleted pages goes up to the parent's page, or
    // to the assignments for a top-level project.
    const std::optional<SidebarSelection>& current = m_links.window.currentSelection();
    if (current && current->which == SidebarSelection::Case::project && deleted.contains(current->id))
        m_links.window.setRequestedSelection(parent ? SidebarSelection::project(*parent)
                                                    : SidebarSelection::assignments());
    const qsizetype subprojects = deleted.size() - 1;
    m_links.model.registerUndo(
        std::make_unique<detail_projectactions::ProjectDeletionStep>(m_links.model, std::move(deleted)));
    const QString text = subprojects < 1 ? detail_projectactions::quoted(name) + QStringLiteral(" gelöscht")
                                         : detail_projectactions::quoted(name) + QStringLiteral(" mit ")
            + kelvast::GermanFormat::number(subprojects) + QStringLiteral(" Unterprojekten gelöscht");
    m_links.model.showToast(text, QStringLiteral("trash"), true);
}

} // namespace quorvel
