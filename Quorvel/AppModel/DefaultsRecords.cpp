/*
 * Registers six settings keys and keeps the bytes of a damaged setting under a second key,
 * reporting each such copy once.
 */
#include "Quorvel/AppModel/DefaultsRecords.h"

#include "Quorvel/SupportFile/AppNotices.h"
#include "Quorvel/SupportFile/DefaultsKeys.h"

namespace quorvel::DefaultsRecords {

namespace detail_defaultsrecords {
const DefaultsKeys::Registration registration({QStringLiteral("cardReleases"), QStringLiteral("cloudRouting"),
                                               QStringLiteral("cloudWorkTarget"), QStringLiteral("teamAccounts"),
                                               QStringLiteral("teamConnections"),
                                               QStringLiteral("cloudConnections")});
}

QString setAsideKey(const QString& key, const QDateTime& now)
{
    // The time counts whole seconds: "teamAccounts" at 1700000000 becomes
    // "teamAccounts.defekt-1700000000".
    return key + QStringLiteral(".defekt-") + QString::number(now.toSecsSinceEpoch());
}

QString keepDamaged(const QString& key, const QByteArray& bytes, kelvast::platform::Defaults& store,
                    const QDateTime& now)
{
    const QString prefix = key + QStringLiteral(".defekt-");
    // The search goes by the prefix without the time, so a copy from an earlier second still
    // matches. Equal bytes give an empty string and no second notice; different bytes get a copy
    // of their own.
    for (const QString& existing : store.keys()) {
        if (existing.startsWith(prefix) && store.data(existing) == bytes)
            return {}; // kept and reported at an earlier start
    }
    const QString keptAs = setAsideKey(key, now);
    store.setData(keptAs, bytes);
    AppNotices::noteDamagedSetting(key, keptAs);
    return keptAs;
}

} // namespace quorvel::DefaultsRecords
