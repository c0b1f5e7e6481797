#include "team/TeamMetadataStore.h"

namespace kelvast::team {

QString TeamStoreError::message() const
{
    return QStringLiteral("Jemand anderes hat gerade geändert. Versuch es noch einmal.");
}

} // namespace kelvast::team
