#include "library/OrganizeStrategy.h"

#include "library/OrganizeCleanupFiles.h"

namespace kelvast {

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
