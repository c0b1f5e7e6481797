#pragma once

// What the assignment views read of an assignment beside its entry: the
// file its thumbnail shows, the title of its adventure, the name an assignee
// goes by, its material as items, the step its page offers next with the
// facts that step is decided on, the adventure a set of recordings lies in
// and the adventure the sidebar shows. `AssignmentDisplay` implements it
// over the assignments, the library and the window's selection.

#include "Quorvel/Assignments/AssignmentEntry.h"
#include "Quorvel/LibraryStore/MediaItem.h"
#include "core/ModelPointer.h"
#include "core/RelativePath.h"
#include "tasks/Assignment.h"
#include "tasks/AssignmentDocument.h"

#include <QList>
#include <QObject>
#include <QString>

#include <optional>

namespace quorvel {

class AssignmentDisplayModel {
public:
    /// The object behind the surface, held weakly by the views.
    virtual QObject* assignmentDisplayObject() = 0;
    /// The file an assignment's thumbnail shows: its briefing cover, else its
    /// first material file, inside the library folder. None without a library
    /// folder, without either path, or for a path that would leave the folder.
    virtual std::optional<QString> coverURL(const kelvast::tasks::Assignment& assignment) const = 0;
    /// The title of the library's adventure with exactly this folder, else
    /// the id itself.
    virtual QString adventureTitle(const QString& adventureID) const = 0;
    /// The name an assignee goes by across all scopes: without an address
    /// "Noch niemand" while teams are active, else "Ich"; "Du" for the
    /// user's own address in the personal scope or a team scope; else the
    /// name (or e-mail) of the first team member with that address, scopes
    /// tried personal first, then the team scopes in order; else the address.
    virtual QString personName(const std::optional<QString>& address) const = 0;
    /// The assignment's material as items in its order: each with the
    /// absolute path of its file inside the library folder (a path that
    /// would leave the folder is left out), its file name, and the video
    /// flag of its extension; id and rating key are the library path. Empty
    /// without a library folder. Nothing is read from the disk.
    virtual QList<MediaItem> materialItems(const AssignmentEntry& entry) const = 0;
    /// The step the assignment's page offers next: the facts of the entry
    /// and of the user's own address in its scope, as the status flow reads
    /// them; none where no step applies. Changes nothing.
    virtual std::optional<kelvast::tasks::AssignmentDocument::NextAction>
    nextAction(const AssignmentEntry& entry) const = 0;
    /// The facts the next step is decided on (the same reading).
    virtual kelvast::tasks::AssignmentDocument::NextActionFacts nextActionFacts(const AssignmentEntry& entry) const = 0;
    /// The folder of the first adventure (in the library's order) with a
    /// non-empty folder below which every path lies; none when none does.
    virtual std::optional<QString> adventureID(const QList<kelvast::RelativePath>& paths) const = 0;
    /// The folder of the adventure the sidebar shows (an adventure or a
    /// planned one) while the library knows that adventure; none otherwise.
    virtual std::optional<QString> currentAdventurePath() const = 0;

protected:
    ~AssignmentDisplayModel() = default;
};

/// The surface held so that they read null once their object is gone.
using AssignmentDisplayPointer =
    kelvast::ModelPointer<AssignmentDisplayModel, &AssignmentDisplayModel::assignmentDisplayObject>;

} // namespace quorvel
