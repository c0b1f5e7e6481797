#pragma once

// What the project page and the project prompts read and change of the
// campaign projects: the list with its changes, and naming, making and
// moving a project. `ProjectStore` implements it; these views reach the
// store's other work (deleting, references, relocation) not at all.

#include "core/ModelPointer.h"
#include "library/CampaignProject.h"

#include <QObject>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>

namespace quorvel {

class ProjectListModel {
public:
    /// The object behind the surface, held weakly by the views.
    virtual QObject* projectListObject() = 0;
    /// The projects as last changed, deleted ones included.
    virtual const kelvast::CampaignProjectList& list() const = 0;
    /// Calls `changed` on each change of the list while `context` lives.
    virtual void connectListChanges(QObject* context, std::function<void()> changed) = 0;
    /// Makes a project under `parent` (or at the top); none (and nothing
    /// made) under a parent that is not live.
    virtual std::optional<kelvast::CampaignProject> create(const QString& name, const std::optional<QUuid>& parent) = 0;
    virtual void rename(const QUuid& id, const QString& name) = 0;
    /// Moves the project under `parent` (or to the top); whether it moved.
    virtual bool move(const QUuid& id, const std::optional<QUuid>& parent) = 0;
    /// The names down to the project, joined by " › "; "Gelöschtes Projekt" for a deleted or unknown one.
    virtual QString breadcrumb(const QUuid& id) const = 0;

protected:
    ~ProjectListModel() = default;
};

/// The projects' surface held so that it reads null once the store is gone.
using ProjectListPointer = kelvast::ModelPointer<ProjectListModel, &ProjectListModel::projectListObject>;

} // namespace quorvel
