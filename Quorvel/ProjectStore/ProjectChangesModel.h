#pragma once

// The undoable changes of the campaign projects the project views make:
// adding references to a project, taking them out, and moving a project
// with its subprojects to the trash. Each changes the project store at
// once, then puts its step on the window's undo stack and confirms with a
// toast. A project holds references only, so no file is touched. The
// central model's project changes implement it.

#include "core/ModelPointer.h"

#include <QObject>
#include <QStringList>
#include <QUuid>

namespace quorvel {

class ProjectChangesModel {
public:
    /// The object behind the surface, held weakly by the views.
    virtual QObject* projectChangesObject() = 0;
    /// Adds the references to these library paths to the project; the number added.
    virtual int addToProject(const QStringList& paths, const QUuid& project) = 0;
    /// Takes the references out of the project.
    virtual void removeFromProject(const QStringList& paths, const QUuid& project) = 0;
    /// Moves the project with its subprojects to the trash.
    virtual void deleteProject(const QUuid& project) = 0;

protected:
    ~ProjectChangesModel() = default;
};

/// The project changes held so that they read null once their object is gone.
using ProjectChangesPointer = kelvast::ModelPointer<ProjectChangesModel, &ProjectChangesModel::projectChangesObject>;

} // namespace quorvel
