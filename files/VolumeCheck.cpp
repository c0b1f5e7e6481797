#include "files/VolumeCheck.h"

#include "platform/VolumeIdentity.h"

namespace kelvast {

namespace VolumeCheck {

std::optional<QString> identityOf(const QString& folder)
{
    return platform::volumeIdentity(folder);
}

bool liesOnVolume(const QString& folder, const QString& chosenIdentity)
{
    return platform::placementOf(folder, chosenIdentity) == platform::FolderPlacement::onVolume;
}

} // namespace VolumeCheck

QString VolumeMissingError::message() const
{
    QString name = m_folder;
    while (name.size() > 1 && name.endsWith(QLatin1Char('/')))
        name.chop(1);
    name = name.mid(name.lastIndexOf(QLatin1Char('/')) + 1);
    return QStringLiteral("Der Datenträger mit dem Ordner „%1“ ist nicht angesteckt.").arg(name);
}

} // namespace kelvast
