// The backup report of a card: what became of every file of the card.

#include "Quorvel/CardRoad/CardFlows.h"

#include "Quorvel/CardRoad/CardReleaseStore.h"
#include "Quorvel/CardRoad/CardSession.h"
#include "Quorvel/LibraryStore/LibraryLocation.h"
#include "Quorvel/LibraryStore/LibraryStore.h"
#include "Quorvel/Protection/Protection.h"

namespace quorvel {

// Copies everything the report needs into one Input and leaves the judgement of the files to
// CardReport::make.
kelvast::CardReport CardFlows::cardReport(const CardSession& session, const QDateTime& now) const
{
    kelvast::CardReport::Input input;

    // The fingerprint of every file already in the library: the one this
    // session proved when it copied the file, else the library inventory's.
    const auto& copiedPrints = session.copiedFingerprints();
    // May hold no inventory at all, so it is tested before each use; a file then has a fingerprint
    // only if this session copied it.
    const auto& inventory = m_protection->libraryInventory();
    for (const kelvast::ImportCheckResult& result : session.results()) {
        // A file that is not in the library yet, or has no path, gets no fingerprint.
        if (!result.isAlreadyThere() || !result.path)
            continue;
        const kelvast::RelativePath& path = *result.path;
        // The session's own fingerprint wins when the inventory lists the same path too.
        if (const auto copied = copiedPrints.constFind(path); copied != copiedPrints.cend()) {
            input.fingerprints.insert(path, *copied);
        } else if (inventory && inventory->contains(path)) {
            input.fingerprints.insert(path, inventory->value(path));
        } else {
            // Without a known fingerprint the path stays out of the map instead of holding an
            // empty value.
            input.fingerprints.remove(path);
        }
    }

    input.card = session.card;
    input.identity = session.identity;
    input.results = session.results();
    input.contents = session.contents();
    input.copied = session.copiedVerified();
    input.checkedAt = session.checkedAt();
    input.backup = m_protection->backupContents();
    input.oneDrive = m_protection->oneDriveContents();

    const QString library = LibraryLocation::locationLabel(m_library->folder());
    input.libraryName = library.isEmpty() ? QStringLiteral("nicht gewählt") : library;
    // Without a chosen backup folder the name keeps the default of Input.
    if (const auto backup = m_protection->backupFolder(); backup && !backup->isEmpty())
        input.backupName = LibraryLocation::locationLabel(backup);

    // The release is found by the card's identity; for an unreleased card releasedAt keeps its
    // default.
    if (const auto release = m_releases->book().release(session.identity))
        input.releasedAt = release->releasedAt;
    input.now = now;
    return kelvast::CardReport::make(input);
}

} // namespace quorvel
