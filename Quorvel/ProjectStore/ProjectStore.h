#pragma once

// The campaign projects: a tree of named projects, each holding references
// to library recordings (library-relative paths; nothing here copies, moves
// or removes a recording). Kept in "projekte.json" of the support folder.
// One instance, made by the central model, bound to the GUI thread.
//
// Every operation goes through `kelvast::CampaignProjectList` and tells
// `listChanged`, also when it turned out to change nothing, so views read
// the list again; then it writes the whole list back, unless its rule below
// says otherwise. Writing goes through the support folder's guarded save on
// the file writer thread (the GUI thread never waits for the disk): a
// second instance writes nothing, a file that could not be read at start is
// never overwritten in this run, and a failed write is told to the user
// while the list in memory keeps the change. Replacing the whole list with
// `setList` tells only a real change and never writes.

#include "Quorvel/ProjectStore/ProjectListModel.h"
#include "core/RelativePath.h"
#include "library/CampaignProject.h"
#include "library/OrganizeRelocation.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>

namespace quorvel {

class ProjectStore : public QObject, public ProjectListModel {
    Q_OBJECT
public:
    /// Loads "projekte.json" (missing, unreadable or damaged: an empty
    /// list); writes nothing.
    ProjectStore();

    QObject* projectListObject() override { return this; }
    const kelvast::CampaignProjectList& list() const override { return m_list; }
    void connectListChanges(QObject* context, std::function<void()> changed) override;
    void setList(const kelvast::CampaignProjectList& list);

    /// "projekte.json" in the support folder.
    static QString file();

    /// "projectIncludesSubprojects": a project's page shows its subprojects'
    /// recordings too; true when absent or of another type.
    static bool includesSubprojects();
    static void setIncludesSubprojects(bool includes);

    /// The live project with this id (as UUID text), else the first in
    /// outline order whose whole name equals the text ignoring letter case.
    std::optional<kelvast::CampaignProject> project(const QString& idOrName) const;
    /// The names from the top down to the project, joined by " › ";
    /// "Gelöschtes Projekt" for a deleted or unknown one.
    QString breadcrumb(const QUuid& id) const override;

    // These save every time, also when nothing changed.
    /// None (and nothing made) under a parent that is not live.
    std::optional<kelvast::CampaignProject> create(const QString& name, const std::optional<QUuid>& parent) override;
    void rename(const QUuid& id, const QString& name) override;
    /// The ids marked deleted: the project's first, then its descendants'.
    QList<QUuid> delete_(const QUuid& id);
    void restore(const QList<QUuid>& ids);
    void restoreItems(const QList<kelvast::RelativePath>& items, const QUuid& id);
    /// The items of every project, deleted ones included, follow the
    /// recordings an organize run moved.
    void relocate(const kelvast::OrganizeRelocation& relocation);

    /// Saves only when it moved (also to the parent it has).
    bool move(const QUuid& id, const std::optional<QUuid>& parent) override;
    // These save only when they changed something; texts that are no
    // library path are dropped. The number of paths added or removed.
    int add(const QStringList& paths, const QUuid& id);
    int remove(const QStringList& paths, const QUuid& id);

signals:
    void listChanged();

private:
    void save();

    kelvast::CampaignProjectList m_list;
};

/// The canonical texts of the ids, in the set's order (callers sort).
QStringList projectIDStrings(const QSet<QUuid>& ids);

} // namespace quorvel
