#include "Quorvel/SupportFile/DefaultsRecords.h"

#include "Quorvel/SupportFile/AppNotices.h"
#include "platform/DefaultsKeys.h"

namespace quorvel::DefaultsRecords {

namespace detail_defaultsrecords {
const kelvast::platform::DefaultsKeys::Registration registration(
    {QStringLiteral("cardReleases"), QStringLiteral("cloudRouting"), QStringLiteral("cloudWorkTarget"),
     QStringLiteral("teamAccounts"), QStringLiteral("teamConnections"), QStringLiteral("cloudConnections")});
}

QString keepDamaged(const QString& key, kelvast::platform::Defaults& store, const QDateTime& now)
{
    const QString keptAs = store.keepAside(key, now);
    if (!keptAs.isEmpty())
        AppNotices::noteDamagedSetting(key, keptAs);
    return keptAs;
}

} // namespace quorvel::DefaultsRecords
