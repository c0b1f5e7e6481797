#include "sync/StoredSetting.h"

#include <QVariant>

#include <cmath>
#include <cstdint>
#include <limits>

namespace kelvast::storedSetting {

qint64 decodeInteger(const Json& value)
{
    if (value.is_number_unsigned()) {
        const auto u = value.get<std::uint64_t>();
        if (u <= std::uint64_t(std::numeric_limits<qint64>::max()))
            return qint64(u);
    } else if (value.is_number_integer()) {
        return value.get<qint64>();
    } else if (value.is_number_float()) {
        const double d = value.get<double>();
        // 2^63 itself is already out of range.
        if (std::isfinite(d) && d == std::trunc(d) && d >= -9223372036854775808.0 && d < 9223372036854775808.0)
            return qint64(d);
    }
    throw DecodingError(QStringLiteral("Ganze Zahl erwartet"));
}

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
