#include "core/PlaceCoverage.h"

#include "core/GermanFormat.h"

#include <QHashFunctions>

namespace kelvast {

namespace detail_placecoverage {

// have / total × 100 rounded half away from zero, exactly (no overflow and
// no binary fraction in the way of the halves).
__int128 roundedPercent(qint64 have, qint64 total)
{
    if (total <= 0)
        return 0;
    const __int128 numerator = __int128(have) * 100;
    const __int128 denominator = total;
    const __int128 twice = 2 * numerator;
    if (numerator >= 0)
        return (twice + denominator) / (2 * denominator);
    return -((-twice + denominator) / (2 * denominator));
}

} // namespace detail_placecoverage

std::optional<PlaceCoverage> PlaceCoverage::of(const QList<Fingerprint>& files,
                                               const std::optional<QSet<Fingerprint>>& present)
{
    if (!present || files.isEmpty())
        return std::nullopt;
    PlaceCoverage coverage;
    coverage.total = files.size();
    for (const Fingerprint& file : files) {
        if (present->contains(file))
            ++coverage.have;
    }
    return coverage;
}

double PlaceCoverage::fraction() const
{
    return total <= 0 ? 0.0 : double(have) / double(total);
}

bool PlaceCoverage::isComplete() const
{
    return total > 0 && have >= total;
}

QString PlaceCoverage::percentLabel() const
{
    if (isComplete())
        return QStringLiteral("100 %");
    if (have == 0)
        return QStringLiteral("0 %");
    const __int128 p = detail_placecoverage::roundedPercent(have, total);
    if (p < 1)
        return QStringLiteral("< 1 %");
    return QString::number(qint64(p < 99 ? p : 99)) + QStringLiteral(" %");
}

QString PlaceCoverage::countLabel() const
{
    if (isComplete())
        return GermanFormat::number(total);
    return GermanFormat::number(have) + QStringLiteral(" von ") + GermanFormat::number(total);
}

size_t qHash(const PlaceCoverage& coverage, size_t seed)
{
    return qHashMulti(seed, coverage.have, coverage.total);
}

SecureStatus SecureStatus::of(std::optional<qint64> single, bool hasSecondPlace)
{
    if (!hasSecondPlace)
        return noSecondPlace();
    if (!single)
        return unchecked();
    if (*single <= 0)
        return twice();
    return SecureStatus::single(*single);
}

QString SecureStatus::label() const
{
    switch (kind) {
    case Kind::single:
        return QStringLiteral("Nur einmal: ") + GermanFormat::number(count);
    case Kind::twice:
        return QStringLiteral("Zweimal gesichert");
    case Kind::unchecked:
        return QStringLiteral("Noch nicht verglichen");
    case Kind::noSecondPlace:
        return QStringLiteral("Kein zweiter Ort");
    }
    return {};
}

bool SecureStatus::isWarning() const
{
    return kind == Kind::single || kind == Kind::noSecondPlace;
}

bool SecureStatus::operator==(const SecureStatus& other) const
{
    return kind == other.kind && (kind != Kind::single || count == other.count);
}

size_t qHash(const SecureStatus& status, size_t seed)
{
    return qHashMulti(seed, int(status.kind), status.kind == SecureStatus::Kind::single ? status.count : 0);
}

} // namespace kelvast
