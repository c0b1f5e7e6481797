/*
 * Answers where a recording is used by asking the assignment and folder stores at each call, and
 * forwards the change signals of both to one callback.
 */
#include "Quorvel/OrganizeStores/RecordingUses.h"

#include "Quorvel/Assignments/AssignmentService.h"
#include "Quorvel/OrganizeStores/FolderStore.h"

namespace quorvel {

RecordingUses::RecordingUses(AssignmentService& assignments, FolderStore& folders)
    : m_assignments(assignments), m_folders(folders)
{}

QList<AssignmentEntry> RecordingUses::assignmentsUsing(const kelvast::RelativePath& path) const
{
    return m_assignments.entriesUsing(path);
}

QList<kelvast::LogicalFolder> RecordingUses::foldersHolding(const QString& libraryPath) const
{
    return m_folders.folders(libraryPath);
}

void RecordingUses::connectUsesChanges(QObject* context, std::function<void()> changed)
{
    // Takes a copy, since the next connection moves `changed` away; in the opposite order this one
    // would get an emptied function.
    connect(&m_assignments, &AssignmentService::entriesChanged, context, changed);
    connect(&m_folders, &FolderStore::listChanged, context, std::move(changed));
}

} // namespace quorvel
