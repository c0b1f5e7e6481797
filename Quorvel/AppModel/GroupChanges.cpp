// The undoable changes of the sidebar groups. Each change is made and stored
// first, then pushed as a command whose first redo does nothing. A group made
// again by an undo gets a new id; the model remembers the old id's successor,
// so every older step still finds its group.

#include "Quorvel/AppModel/AppModel.h"
#include "Quorvel/AppModel/ModelCommand.h"

#include "core/GermanFormat.h"
#include "sync/SyncScope.h"

#include <algorithm>

namespace quorvel {

/// The base of the three group steps: access to the model's id table.
class GroupChange : public ModelCommand {
public:
    using ModelCommand::ModelCommand;

protected:
    void alias(const QString& from, const QString& to)
    {
        if (m_model && from != to)
            m_model->m_groupAliases.insert(from, to);
    }
};

namespace detail_groupchanges {

/// Makes a group with the name, moves the folders into it and sets its sort.
std::optional<kelvast::TripGroup> makeGroup(LibraryStore& library, const QString& name, const QStringList& folders,
                                            std::optional<kelvast::TripSort> sort)
{
    std::optional<kelvast::TripGroup> group = library.addGroup(name);
    if (!group)
        return std::nullopt;
    for (const QString& folder : folders)
        library.move(folder, group->id);
    if (sort)
        library.setSort(*sort, group->id);
    return group;
}

class AddGroup : public GroupChange {
public:
    AddGroup(AppModel& model, const QString& actionName, QString groupID, QString name,
             QList<std::pair<QString, QString>> formerGroups, std::optional<kelvast::TripSort> sort)
        : GroupChange(model, actionName), m_groupID(std::move(groupID)), m_name(std::move(name)),
          m_formerGroups(std::move(formerGroups)), m_sort(sort)
    {}
    void revert() override
    {
        if (!m_model)
            return;
        LibraryStore& library = m_model->library();
        library.removeGroup(m_model->currentGroupID(m_groupID));
        for (const auto& [folder, group] : m_formerGroups)
            library.move(folder, m_model->currentGroupID(group));
    }
    void reapply() override
    {
        if (!m_model)
            return;
        QStringList folders;
        for (const auto& entry : m_formerGroups)
            folders.append(entry.first);
        if (const auto group = makeGroup(m_model->library(), m_name, folders, m_sort)) {
            alias(m_model->currentGroupID(m_groupID), group->id);
            m_groupID = group->id;
        }
    }

private:
    QString m_groupID;
    QString m_name;
    /// Each moved folder with the group it stood in before.
    QList<std::pair<QString, QString>> m_formerGroups;
    std::optional<kelvast::TripSort> m_sort;
};

class RenameGroup : public GroupChange {
public:
    RenameGroup(AppModel& model, QString groupID, QString oldName, QString newName)
        : GroupChange(model, QStringLiteral("Gruppe umbenennen")), m_groupID(std::move(groupID)),
          m_oldName(std::move(oldName)), m_newName(std::move(newName))
    {}
    void revert() override
    {
        if (m_model)
            m_model->library().renameGroup(m_model->currentGroupID(m_groupID), m_oldName);
    }
    void reapply() override
    {
        if (m_model)
            m_model->library().renameGroup(m_model->currentGroupID(m_groupID), m_newName);
    }

private:
    QString m_groupID;
    QString m_oldName;
    QString m_newName;
};

class RemoveGroup : public GroupChange {
public:
    RemoveGroup(AppModel& model, const QString& actionName, QString groupID, QString name, QStringList members,
                std::optional<kelvast::TripSort> sort, QMap<QString, QString> restoring)
        : GroupChange(model, actionName), m_groupID(std::move(groupID)), m_name(std::move(name)),
          m_members(std::move(members)), m_sort(sort), m_restoring(std::move(restoring))
    {}
    void revert() override
    {
        if (!m_model)
            return;
        if (const auto group = makeGroup(m_model->library(), m_name, m_members, m_sort)) {
            alias(m_model->currentGroupID(m_groupID), group->id);
            m_groupID = group->id;
        }
    }
    void reapply() override
    {
        if (!m_model)
            return;
        LibraryStore& library = m_model->library();
        library.removeGroup(m_model->currentGroupID(m_groupID));
        for (auto it = m_restoring.cbegin(); it != m_restoring.cend(); ++it)
            library.move(it.key(), m_model->currentGroupID(it.value()));
    }

private:
    QString m_groupID;
    QString m_name;
    QStringList m_members;
    std::optional<kelvast::TripSort> m_sort;
    QMap<QString, QString> m_restoring;
};

} // namespace detail_groupchanges

QString AppModel::currentGroupID(const QString& groupID) const
{
    QString id = groupID;
    // Each undo adds one link; a chain never loops, but stay bounded anyway.
    for (qsizetype step = 0; step <= m_groupAliases.size(); ++step) {
        const auto next = m_groupAliases.constFind(id);
        if (next == m_groupAliases.cend())
            break;
        id = *next;
    }
    return id;
}

std::optional<kelvast::TripGroup> AppModel::addGroup(const QString& name, const QStringList& moving,
                                                     std::optional<kelvast::TripSort> sort, const QString& actionName)
{
    QList<std::pair<QString, QString>> formerGroups;
    for (const QString& folder : moving)
        formerGroups.append({folder, m_library->arrangement().groupOf(folder)});
    std::optional<kelvast::TripGroup> group = detail_groupchanges::makeGroup(*m_library, name, moving, sort);
    if (group)
        registerUndo(std::make_unique<detail_groupchanges::AddGroup>(*this, actionName, group->id, group->name,
                                                                     formerGroups, sort));
    return group;
}

void AppModel::renameGroup(const QString& groupID, const QString& name)
{
    const QString trimmed = name.trimmed();
    const std::optional<kelvast::TripGroup> group = m_library->arrangement().group(groupID);
    if (trimmed.isEmpty() || !group || kelvast::TripGroup::isBuiltIn(groupID) || group->name == trimmed)
        return;
    m_library->renameGroup(groupID, trimmed);
    registerUndo(std::make_unique<detail_groupchanges::RenameGroup>(*this, groupID, group->name, trimmed));
}

void AppModel::removeGroup(const QString& groupID, const QMap<QString, QString>& restoring, const QString& actionName)
{
    const kelvast::TripArrangement& arrangement = m_library->arrangement();
    const std::optional<kelvast::TripGroup> group = arrangement.group(groupID);
    if (!group || kelvast::TripGroup::isBuiltIn(groupID))
        return;
    QStringList members;
    for (auto it = arrangement.membership.cbegin(); it != arrangement.membership.cend(); ++it)
        if (it.value() == groupID)
            members.append(it.key());
    std::sort(members.begin(), members.end());
    const kelvast::TripSort stored = arrangement.sort(groupID);
    const std::optional<kelvast::TripSort> sort =
        stored == kelvast::TripSort::date ? std::nullopt : std::optional<kelvast::TripSort>(stored);

    m_library->removeGroup(groupID);
    for (auto it = restoring.cbegin(); it != restoring.cend(); ++it)
        m_library->move(it.key(), it.value());
    registerUndo(std::make_unique<detail_groupchanges::RemoveGroup>(*this, actionName, groupID, group->name, members,
                                                                    sort, restoring));
    // The change itself, never its undo or redo, tells the user.
    showToast(QStringLiteral("„") + group->name + QStringLiteral("“ gelöscht · die Ordner bleiben"),
              QStringLiteral("minus.circle"), true);
}

void AppModel::approveSecureRequest()
{
    AutomationService& automation = *m_automation;
    const qint64 asked = automation.secureRequestCount();
    automation.setSecureRequest(std::nullopt);
    const qint64 pending = m_protection->pendingTransfers().size();
    if (pending == asked) {
        m_protection->startSecuring(kelvast::SyncScope(), kelvast::SyncScope());
        return;
    }
    if (pending == 0)
        return;
    // The count changed: ask again with the new number, after this turn.
    QPointer<AppModel> self(this);
    QMetaObject::invokeMethod(
        this,
        [self, pending] {
            if (!self)
                return;
            self->automation().setSecureRequestCount(pending);
            self->automation().setSecureRequest(QStringLiteral("Inzwischen ") + kelvast::GermanFormat::number(pending)
                                                + QStringLiteral(" Dateien"));
        },
        Qt::QueuedConnection);
}

} // namespace quorvel
