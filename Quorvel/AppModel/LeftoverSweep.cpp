#include "Quorvel/AppModel/LeftoverSweep.h"

#include "core/GermanFormat.h"

#include <algorithm>

namespace quorvel::LeftoverSweep {

QString message(const Result& result, const QString& driveName)
{
    if (result.files <= 0)
        return {};
    const QString count = kelvast::GermanFormat::files(result.files);
    return count + QStringLiteral(" halb kopiert aus einem Abbruch lagen in ") + driveName + QStringLiteral(" (")
        + kelvast::GermanFormat::bytes(result.bytes) + QStringLiteral("). ")
        + QStringLiteral("Quorvel hat diese eigenen Reste weggeräumt, Aufnahmen bleiben unberührt.");
}

double ageToSweep(const QDateTime& started, const QDateTime& now)
{
    const double sinceStart = double(started.msecsTo(now)) / 1000.0;
    return std::clamp(sinceStart, 0.0, minimumAge);
}

} // namespace quorvel::LeftoverSweep
