#include "sync/StoredSetting.h"

#include <QVariant>

#include <cmath>
#include <cstdint>
#include <limits>

namespace kelvast::storedSetting {

QString setAside(platform::Defaults& defaults, const QString& key, const QDateTime& now)
{
    return defaults.moveAside(key, now);
}

} // namespace kelvast::storedSetting
