/*
 * Estimates whether the files that exist only once can be uploaded before a departure. `evaluate`
 * gathers their number, distinct bytes and the speed from the library and its copy counts;
 * `uploadSeconds` and `fits` calculate from these fields alone, and `roughDuration` words a number
 * of seconds in German.
 */
#include "sync/DepartureCheck.h"

#include "core/Saturating.h"

#include <QHashFunctions>
#include <QSet>

#include <cmath>
#include <limits>

namespace kelvast {

double DepartureCheck::uploadSeconds() const
{
    // Without this, a speed of 0 would make 0 / 0, which is NaN, and `fits` would refuse although
    // nothing is left to upload.
    if (singleBytes == 0)
        return 0;
    return double(singleBytes) / bytesPerSecond;
}

bool DepartureCheck::fits(const QDateTime& departure, const QDateTime& now) const
{
    const double seconds = uploadSeconds();
    if (!std::isfinite(seconds))
        return false;
    // Milliseconds, rounded up, so a finish a fraction after the departure does not fit.
    const double ms = std::ceil(seconds * 1000.0);
    // Keeps the cast to `qint64` in range and leaves the other half for adding the time of `now`.
    if (ms > double(std::numeric_limits<qint64>::max() / 2))
        return false;
    return now.addMSecs(qint64(ms)) <= departure;
}

DepartureCheck DepartureCheck::evaluate(const QHash<RelativePath, Fingerprint>& library,
                                        const QHash<RelativePath, qint64>& copies,
                                        std::optional<double> measuredBytesPerSecond)
{
    DepartureCheck check;
    QSet<Fingerprint> contents;
    for (auto it = library.cbegin(); it != library.cend(); ++it) {
        const auto count = copies.constFind(it.key());
        if (count != copies.cend() && *count >= 2)
            continue;
        ++check.singleFiles;
        // Two single files of the same 5 MB raise `singleFiles` by 2 but `singleBytes` by 5 MB
        // only.
        if (!contents.contains(it.value())) {
            contents.insert(it.value());
            check.singleBytes = saturatingAdd(check.singleBytes, it.value().size);
        }
    }
    // A zero, negative or non-finite measurement is dropped, and the assumed speed stays, marked
    // as not measured.
    if (measuredBytesPerSecond && std::isfinite(*measuredBytesPerSecond) && *measuredBytesPerSecond > 0) {
        check.bytesPerSecond = *measuredBytesPerSecond;
        check.speedIsMeasured = true;
    }
    return check;
}

QString DepartureCheck::roughDuration(double s)
{
    // Halves away from zero, as std::round does.
    if (!(s >= 60)) // negative values and NaN too
        return QStringLiteral("unter einer Minute");
    if (s / 60 < 55) {
        // Rounded to steps of five: 700 s is 11.7 minutes and gives 10. The lower bound matters
        // for 60 s, which would round to 0.
        const double minutes = std::max(std::round(s / 60 / 5) * 5, 5.0);
        return QStringLiteral("etwa ") + QString::number(qint64(minutes)) + QStringLiteral(" Minuten");
    }
    if (s / 3600 < 1.5)
        return QStringLiteral("etwa eine Stunde");
    // From 1.5 hours on this rounds to at least 2, and from 36 hours the days do too, so the
    // plural is right.
    if (s / 3600 < 36)
        return QStringLiteral("etwa ") + QString::number(qint64(std::round(s / 3600))) + QStringLiteral(" Stunden");
    const double days = std::round(s / 86400);
    // Infinity and values too large for `qint64` are formatted as a double, since casting them
    // would be undefined.
    if (!(days < 9.0e18))
        return QStringLiteral("etwa ") + QString::number(days, 'f', 0) + QStringLiteral(" Tage");
    return QStringLiteral("etwa ") + QString::number(qint64(days)) + QStringLiteral(" Tage");
}

size_t qHash(const DepartureCheck& c, size_t seed)
{
    return qHashMulti(seed, c.singleFiles, c.singleBytes, c.bytesPerSecond, c.speedIsMeasured);
}

} // namespace kelvast
