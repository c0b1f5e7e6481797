/*
 * Answers where one recording's copies lie by reading the protection, the library and OneDrive
 * afresh at each call. It keeps no results of its own, so views read once and read again when a
 * connected callback fires. copiesOf gives the full picture and copyCount just the number, each
 * with its own connect method for the matching signals.
 */
#include "Quorvel/Protection/RecordingCopies.h"

#include "KelvastCloud/OneDriveService.h"
#include "Quorvel/LibraryStore/LibraryStore.h"
#include "Quorvel/Protection/Protection.h"

namespace quorvel {

RecordingCopies::RecordingCopies(Protection& protection, LibraryStore& library, kelvast::OneDriveService& oneDrive)
    : m_protection(protection), m_library(library), m_oneDrive(oneDrive)
{}

// A path outside the inventory leaves the fingerprint empty, yet its count is still asked for; the
// two are independent.
RecordingCopiesModel::Copies RecordingCopies::copiesOf(const std::optional<kelvast::RelativePath>& path)
{
    Copies copies;
    if (path) {
        if (const std::optional<kelvast::Listing>& inventory = m_protection.libraryInventory()) {
            const auto found = inventory->constFind(*path);
            if (found != inventory->cend())
                copies.fingerprint = found.value();
        }
        copies.copies = m_protection.copyCount(*path);
    }
    copies.libraryFolder = m_library.folder();
    copies.libraryOffline = m_library.state() == LibraryStore::State::offline;
    copies.backupFolder = m_protection.backupFolder();
    // Without a backup folder this is false and the protection is not asked.
    copies.backupAvailable = copies.backupFolder && m_protection.isBackupAvailable();
    copies.backupContents = m_protection.backupContents();
    copies.oneDriveConnected = m_oneDrive.state() == kelvast::OneDriveService::State::connected;
    copies.oneDriveContents = m_protection.oneDriveContents();
    return copies;
}

void RecordingCopies::connectCopiesChanges(QObject* context, std::function<void()> changed)
{
    // The loop needs one common pointer type, which the four signals of Protection share. One
    // event may raise several of them, so `changed` has to bear repeated calls.
    for (auto signal :
         {&Protection::inventoryChanged, &Protection::copiesChanged, &Protection::backupChanged, &Protection::compared})
        connect(&m_protection, signal, context, changed);
    connect(&m_library, &LibraryStore::folderChanged, context, changed);
    connect(&m_library, &LibraryStore::stateChanged, context, changed);
    // The callback is moved only into the last connection; moved any earlier, the later ones would
    // receive an emptied function.
    connect(&m_oneDrive, &kelvast::OneDriveService::stateChanged, context, std::move(changed));
}

std::optional<qint64> RecordingCopies::copyCount(const kelvast::RelativePath& path) const
{
    return m_protection.copyCount(path);
}

// Tells "not counted yet" apart from a path that merely has no count, which copyCount alone cannot
// show.
bool RecordingCopies::copiesCompared() const
{
    return m_protection.copies().has_value();
}

void RecordingCopies::connectCopyCountChanges(QObject* context, std::function<void()> changed)
{
    connect(&m_protection, &Protection::copiesChanged, context, std::move(changed));
}

} // namespace quorvel
