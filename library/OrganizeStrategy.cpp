#include "library/OrganizeStrategy.h"

#include "core/Unicode.h"
#include "library/OrganizeCleanupFiles.h"
#include "library/OrganizePlace.h"

namespace kelvast {

const OrganizePlace* OrganizeStrategy::primaryPlace(const QList<OrganizePlace>& places)
{
    for (const OrganizePlace::Kind kind : {OrganizePlace::Kind::drive, OrganizePlace::Kind::folder}) {
        const OrganizePlace* best = nullptr;
        qint64 bestBytes = 0;
        for (const OrganizePlace& place : places) {
            if (place.kind != kind)
                continue;
            const qint64 bytes = place.bytes({OrganizeKind::rawPhoto, OrganizeKind::photo, OrganizeKind::video});
            if (!best || bytes > bestBytes
                || (bytes == bestBytes && unicode::compareCodePoints(place.name, best->name) < 0)) {
                best = &place;
                bestBytes = bytes;
            }
        }
        if (best)
            return best;
    }
    return nullptr;
}

bool OrganizeStrategy::isGuarded(const QString& place, const QString& path, const QStringList& protectedPaths)
{
    const QString full = OrganizeCleanup::standardized(OrganizeCleanup::appended(place, path));
    for (const QString& guarded : protectedPaths) {
        const QString clean = OrganizeCleanup::standardized(guarded);
        if (full == clean || full.startsWith(clean + QLatin1Char('/')))
            return true;
    }
    return false;
}

} // namespace kelvast
