#include "sync/StoredSetting.h"

#include <QVariant>

#include <cmath>
#include <cstdint>
#include <limits>

namespace kelvast::storedSetting {

QString setAsideKey(const platform::Defaults& defaults, const QString& key, const QDateTime& now)
{
    const QString base = key + QStringLiteral(".defekt-") + QString::number(now.toSecsSinceEpoch());
    QString candidate = base;
    for (int counter = 2; defaults.contains(candidate); ++counter)
        candidate = base + QLatin1Char('-') + QString::number(counter);
    return candidate;
}

QString setAside(platform::Defaults& defaults, const QString& key, const QDateTime& now)
{
    if (!defaults.contains(key))
        return {};
    const QString target = setAsideKey(defaults, key, now);
    if (!defaults.setValue(target, defaults.value(key)))
        return {}; // keep it where it is rather than lose it
    defaults.remove(key);
    return target;
}

} // namespace kelvast::storedSetting
