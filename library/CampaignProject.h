#pragma once

// Campaign projects: recordings gathered for one campaign, client job or
// shoot series, nested to any depth. Deleting is soft: the project and
// everything below it get a deletion time and stay, so a deletion can be
// undone with names, nesting and items intact. Stored as "projekte.json".

#include "core/Json.h"
#include "core/RelativePath.h"
#include "library/OrganizeRelocation.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QUuid>

#include <optional>
#include <utility>

namespace kelvast {

struct CampaignProject {
    QUuid id;
    QString name;
    std::optional<QUuid> parentID;
    std::optional<QDateTime> created;
    std::optional<QDateTime> deletedAt;

    CampaignProject() = default;
    CampaignProject(QUuid id, QString name, std::optional<QUuid> parentID, const QList<RelativePath>& items,
                    std::optional<QDateTime> created);

    bool operator==(const CampaignProject&) const = default;
    bool isDeleted() const { return deletedAt.has_value(); }
    const QList<RelativePath>& items() const { return m_items; }

    /// Appends the paths not held yet; the number appended.
    int add(const QList<RelativePath>& paths);
    int remove(const QSet<RelativePath>& paths);
    /// Replaces the items, repeats removed.
    void replaceItems(const QList<RelativePath>& paths);

    Json toJson() const;
    static CampaignProject fromJson(const Json& value);

private:
    QList<RelativePath> m_items;
};

struct CampaignProjectList {
    static constexpr int currentSchema = 1;
    static QString defaultName() { return QStringLiteral("Neues Projekt"); }
    static QString fileName() { return QStringLiteral("projekte.json"); }

    qint64 schemaVersion = currentSchema;

    CampaignProjectList() = default;
    explicit CampaignProjectList(QList<CampaignProject> projects) : m_projects(std::move(projects)) {}
    bool operator==(const CampaignProjectList&) const = default;

    const QList<CampaignProject>& projects() const { return m_projects; }

    std::optional<CampaignProject> project(const QUuid& id) const;
    QList<CampaignProject> children(const std::optional<QUuid>& parent) const;
    QList<std::pair<CampaignProject, int>> outline() const;
    QList<CampaignProject> path(const QUuid& id) const;
    QList<CampaignProject> descendants(const QUuid& id) const;
    QSet<QUuid> descendantIDs(const QUuid& id) const;
    QList<RelativePath> items(const QUuid& id, bool includingSubprojects) const;
    QList<CampaignProject> projects(const RelativePath& containing) const;

    std::optional<CampaignProject> create(const QString& name, const std::optional<QUuid>& parent, const QDateTime& at);
    CampaignProject create(const QString& name, const QDateTime& at);
    void rename(const QUuid& id, const QString& name);
    bool move(const QUuid& id, const std::optional<QUuid>& parent);
    /// Named after the user command "delete"; returns what `restore` takes.
    QList<QUuid> delete_(const QUuid& id, const QDateTime& at);
    void restore(const QList<QUuid>& ids);
    int add(const QList<RelativePath>& paths, const QUuid& id);
    int remove(const QSet<RelativePath>& paths, const QUuid& id);
    void restoreItems(const QList<RelativePath>& paths, const QUuid& id);
    /// Carries the items of every project, deleted ones included, along a
    /// cleanup; items landing on one path are kept once, the first.
    void relocate(const OrganizeRelocation& relocation);

    Json toJson() const;
    static CampaignProjectList fromJson(const Json& value);
    /// Reads "projekte.json"; missing → empty; damaged → set aside, empty.
    static CampaignProjectList load(const QString& supportFolder, const QDateTime& now);
    void save(const QString& supportFolder) const;

private:
    CampaignProject* live(const QUuid& id);
    void walk(const std::optional<QUuid>& parent, int depth, QSet<QUuid>& visited,
              QList<std::pair<CampaignProject, int>>& result) const;

    QList<CampaignProject> m_projects;
};

} // namespace kelvast
