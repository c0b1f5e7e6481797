#include "Quorvel/AppModel/LeftoverSweep.h"

#include "core/GermanFormat.h"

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

} // namespace quorvel::LeftoverSweep
