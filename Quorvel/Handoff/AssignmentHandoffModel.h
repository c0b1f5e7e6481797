#pragma once

// What the assignment's page hands off: the files that go to an editor, the
// opening of its material in the photo or video program, the hand-off of
// files to Edits, and reading the library again once edited exports were
// copied into it. The hand-off's links (`HandoffLinks`) implement it; the
// views reach the hand-off only through this surface.

#include "Quorvel/Assignments/AssignmentEntry.h"
#include "Quorvel/LibraryStore/MediaItem.h"
#include "core/ModelPointer.h"

#include <QFuture>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace quorvel {

class AssignmentHandoffModel {
public:
    /// The object behind the surface, held weakly by the views.
    virtual QObject* assignmentHandoffObject() = 0;
    /// The files the hand-off of the assignment gives to an editor, as
    /// absolute paths (its exports, else its material); none without a library.
    virtual QStringList handoffFiles(const AssignmentEntry& entry) = 0;
    /// Opens the items in the photo or video program; the sentence for the user.
    virtual QFuture<QString> openMaterialInEditor(const AssignmentEntry& entry, const QList<MediaItem>& items) = 0;
    /// Gives the files (absolute paths) to Edits with the title; the caption
    /// stays with the person posting. The sentence for the user.
    virtual QFuture<QString> handOffToEdits(const QStringList& files, const QString& title,
                                            const std::optional<QString>& caption) = 0;
    /// Reads the library folder again, once files were copied into it.
    virtual void rereadLibrary() = 0;

protected:
    ~AssignmentHandoffModel() = default;
};

/// The hand-off surface held so that it reads null once its object is gone.
using AssignmentHandoffPointer =
    kelvast::ModelPointer<AssignmentHandoffModel, &AssignmentHandoffModel::assignmentHandoffObject>;

} // namespace quorvel
