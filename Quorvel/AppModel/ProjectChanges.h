#pragma once

// The undoable changes of the campaign projects over the project store:
// each changes the store at once, then registers its undo step with the
// model and confirms with a toast; a deletion also takes a window on a
// deleted page up to the parent's. The central model builds it.

#include "Quorvel/ProjectStore/ProjectChangesModel.h"

#include <QObject>

namespace quorvel {

class AppModel;
class ProjectStore;
class WindowState;

class ProjectChanges : public QObject, public ProjectChangesModel {
    Q_OBJECT
public:
    /// What the changes write and read, and where their undo steps and
    /// toasts go; each outlives them.
    struct Links {
        AppModel& model;
        ProjectStore& projects;
        WindowState& window;
    };

    explicit ProjectChanges(Links links, QObject* parent = nullptr);

    QObject* projectChangesObject() override { return this; }
    int addToProject(const QStringList& paths, const QUuid& project) override;
    void removeFromProject(const QStringList& paths, const QUuid& project) override;
    void deleteProject(const QUuid& project) override;

private:
    Links m_links;
};

} // namespace quorvel
