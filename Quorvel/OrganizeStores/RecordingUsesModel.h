#pragma once

// Where one recording is used: the assignments whose material holds it and
// the manual collections that hold it, with their changes. `RecordingUses`
// implements it over the assignment and folder stores; the model builds one
// and hands it to the inspector's usage section and the viewer's header.

#include "Quorvel/Assignments/AssignmentEntry.h"
#include "core/ModelPointer.h"
#include "core/RelativePath.h"
#include "library/LogicalFolder.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>

namespace quorvel {

class RecordingUsesModel {
public:
    /// The object behind the surface, held weakly by the views.
    virtual QObject* recordingUsesObject() = 0;
    /// The assignments whose material holds the recording, in the board's order.
    virtual QList<AssignmentEntry> assignmentsUsing(const kelvast::RelativePath& path) const = 0;
    /// The manual collections that hold the library path.
    virtual QList<kelvast::LogicalFolder> foldersHolding(const QString& libraryPath) const = 0;
    /// Calls `changed` on each change of the assignments or the manual
    /// collections while `context` lives.
    virtual void connectUsesChanges(QObject* context, std::function<void()> changed) = 0;

protected:
    ~RecordingUsesModel() = default;
};

/// A pointer to the recording uses that reads null once they are gone.
using RecordingUsesPointer = kelvast::ModelPointer<RecordingUsesModel, &RecordingUsesModel::recordingUsesObject>;

} // namespace quorvel
