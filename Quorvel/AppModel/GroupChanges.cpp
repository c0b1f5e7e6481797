// The undoable changes of the sidebar's own groups. Each change is stored
// at once; its undo step holds the opposite change and, on each undo or
// redo, runs it and keeps that change's own opposite for the next turn. A
// deleted group comes back under its old id, so older steps still find it.

#include "Quorvel/AppModel/GroupChanges.h"

#include "Quorvel/AppModel/AppModel.h"
#include "Quorvel/AppModel/ModelCommand.h"
#include "core/Unicode.h"

#include <algorithm>
#include <memory>
#include <variant>

namespace quorvel {

namespace detail_groupactions {

using kelvast::TripGroup;
using kelvast::TripSort;

/// Make a group again: name, members, sort and the id it had.
struct MakeGroup {
    QString name;
    QStringList folders;
    std::optional<TripSort> sort;
    std::optional<QString> id;
};
/// Delete a group, then move folders back into the groups they came from.
struct DeleteGroup {
    QString id;
    QMap<QString, QString> restoring;
};
/// Give a group a name again.
struct RenameGroup {
    QString id;
    QString name;
};
using GroupChange = std::variant<MakeGroup, DeleteGroup, RenameGroup>;

/// Makes the group and moves the folders into it; the change that takes it
/// back again, or none when no group was made.
std::optional<std::pair<TripGroup, DeleteGroup>> makeOwnGroup(LibraryStore& library, const MakeGroup& change)
{
    QMap<QString, QString> former;
    for (const QString& folder : change.folders)
        former.insert(folder, library.arrangement().groupOf(folder));
    std::optional<TripGroup> group = library.addGroup(change.name, change.id);
    if (!group)
        return std::nullopt;
    for (const QString& folder : change.folders)
        library.move(folder, group->id);
    if (change.sort)
        library.setSort(*change.sort, group->id);
    return std::pair{*group, DeleteGroup{group->id, former}};
}

/// Deletes an own group and moves the folders of `restoring`; the group as
/// it was and the change that makes it again, or none for a missing or
/// built-in group.
std::optional<std::pair<TripGroup, MakeGroup>> deleteOwnGroup(LibraryStore& library, const DeleteGroup& change)
{
    const kelvast::TripArrangement& arrangement = library.arrangement();
    const std::optional<TripGroup> group = arrangement.group(change.id);
    if (!group || TripGroup::isBuiltIn(change.id))
        return std::nullopt;
    QStringList members;
    for (auto it = arrangement.membership.cbegin(); it != arrangement.membership.cend(); ++it)
        if (it.value() == change.id)
            members.append(it.key());
    // Relative-path order: plain string order of the texts.
    std::stable_sort(members.begin(), members.end(),
                     [](const QString& a, const QString& b) { return kelvast::unicode::compareCodePoints(a, b) < 0; });
    MakeGroup again{group->name, members, arrangement.sort(change.id), group->id};
    library.removeGroup(change.id);
    for (auto it = change.restoring.cbegin(); it != change.restoring.cend(); ++it)
        library.move(it.key(), it.value());
    return std::pair{*group, std::move(again)};
}

/// Renames an own group; the change that gives the old name back, or none
/// for an empty or unchanged name or a missing or built-in group.
std::optional<RenameGroup> renameOwnGroup(LibraryStore& library, const RenameGroup& change)
{
    const QString trimmed = kelvast::unicode::trimmed(change.name);
    const std::optional<TripGroup> group = library.arrangement().group(change.id);
    if (trimmed.isEmpty() || !group || TripGroup::isBuiltIn(change.id) || group->name == trimmed)
        return std::nullopt;
    library.renameGroup(change.id, trimmed);
    return RenameGroup{change.id, group->name};
}

/// Runs the change; its opposite, or none when it did nothing.
std::optional<GroupChange> run(LibraryStore& library, const GroupChange& change)
{
    if (const auto* making = std::get_if<MakeGroup>(&change)) {
        if (auto made = makeOwnGroup(library, *making))
            return GroupChange(std::move(made->second));
    } else if (const auto* deleting = std::get_if<DeleteGroup>(&change)) {
        if (auto removed = deleteOwnGroup(library, *deleting))
            return GroupChange(std::move(removed->second));
    } else if (auto renamed = renameOwnGroup(library, std::get<RenameGroup>(change))) {
        return GroupChange(std::move(*renamed));
    }
    return std::nullopt;
}

/// One group change on the undo stack: each undo or redo runs the change it
/// holds and keeps that change's opposite, then shows the feedback.
class GroupStep : public ModelCommand {
public:
    GroupStep(AppModel& model, const QString& actionName, GroupChange opposite)
        : ModelCommand(model, actionName), m_next(std::move(opposite))
    {}

protected:
    void revert() override { flip(); }
    void reapply() override { flip(); }

private:
    void flip()
    {
        if (!m_model || !m_next)
            return;
        m_next = run(m_model->library(), *m_next);
        m_model->showUndoFeedback(text());
    }

    std::optional<GroupChange> m_next;
};

} // namespace detail_groupactions

GroupChanges::GroupChanges(Links links, QObject* parent) : QObject(parent), m_links(links)
{}

std::optional<kelvast::TripGroup> GroupChanges::createGroup(const QString& name, const QStringList& folders,
                                                            std::optional<kelvast::TripSort> sort,
                                                            const QString& actionName)
{
    using namespace detail_groupactions;
    auto made = makeOwnGroup(m_links.library, MakeGroup{name, folders, sort, std::nullopt});
    if (!made)
        return std::nullopt;
    m_links.model.registerUndo(std::make_unique<GroupStep>(m_links.model, actionName, std::move(made->second)));
    return made->first;
}

void GroupChanges::renameGroup(const QString& groupID, const QString& name)
{
    using namespace detail_groupactions;
    if (auto back = renameOwnGroup(m_links.library, RenameGroup{groupID, name}))
        m_links.model.registerUndo(
            std::make_unique<GroupStep>(m_links.model, QStringLiteral("Gruppe umbenennen"), std::move(*back)));
}

void GroupChanges::deleteGroup(const QString& groupID, const QMap<QString, QString>& restoring,
                               const QString& actionName)
{
    using namespace detail_groupactions;
    auto removed = deleteOwnGroup(m_links.library, DeleteGroup{groupID, restoring});
    if (!removed)
        return;
    m_links.model.registerUndo(std::make_unique<GroupStep>(m_links.model, actionName, std::move(removed->second)));
    // While an undo step runs, its feedback is the only toast.
    if (m_links.model.isUndoing() || m_links.model.isRedoing())
        return;
    m_links.model.showToast(QStringLiteral("„") + removed->first.name
                                + QStringLiteral("“ gelöscht · die Ordner bleiben"),
                            QStringLiteral("minus.circle"), true);
}

} // namespace quorvel
