#include "ingest/VolumeFilter.h"

#include <QSet>

#include <algorithm>
#include <charconv>

namespace kelvast {

size_t qHash(const VolumeFlags& f, size_t seed)
{
    return qHashMulti(seed, f.isRootFileSystem, f.isInternal, f.isRemovable, f.isEjectable);
}

bool VolumeFilter::isUserVolume(const VolumeFlags& flags)
{
    if (flags.isRootFileSystem)
        return false;
    if (flags.isInternal)
        return flags.isRemovable || flags.isEjectable;
    return true;
}

bool VolumeFilter::holds(const QString& volume, const QStringList& folders)
{
    const QString root = volume.endsWith(QLatin1Char('/')) ? volume : volume + QLatin1Char('/');
    for (const QString& folder : folders) {
        const QString f = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
        if (f.startsWith(root))
            return true;
    }
    return false;
}

USBLink usblink::fromModelIdentifier(const QString& id)
{
    static const QSet<QString> usb3{
        QStringLiteral("iPhone16,1"), QStringLiteral("iPhone16,2"), QStringLiteral("iPhone17,1"),
        QStringLiteral("iPhone17,2"), QStringLiteral("iPhone18,1"), QStringLiteral("iPhone18,2"),
    };
    static const QSet<QString> usb2{
        QStringLiteral("iPhone15,4"), QStringLiteral("iPhone15,5"), QStringLiteral("iPhone17,3"),
        QStringLiteral("iPhone17,4"), QStringLiteral("iPhone17,5"), QStringLiteral("iPhone18,3"),
        QStringLiteral("iPhone18,4"),
    };
    if (usb3.contains(id))
        return USBLink::usb3;
    if (usb2.contains(id))
        return USBLink::usb2;
    const QString prefix = QStringLiteral("iPhone");
    if (!id.startsWith(prefix))
        return USBLink::unknown;
    qsizetype end = prefix.size();
    while (end < id.size() && id.at(end) >= QLatin1Char('0') && id.at(end) <= QLatin1Char('9'))
        ++end;
    const QByteArray digits = id.mid(prefix.size(), end - prefix.size()).toLatin1();
    if (digits.isEmpty())
        return USBLink::unknown;
    long long major = 0;
    const auto [ptr, ec] = std::from_chars(digits.constData(), digits.constData() + digits.size(), major);
    if (ec != std::errc() || ptr != digits.constData() + digits.size())
        return USBLink::unknown;
    return major < 16 ? USBLink::usb2 : USBLink::unknown;
}

double usblink::practicalBytesPerSecond(USBLink link)
{
    return link == USBLink::usb3 ? 300000000.0 : 38000000.0;
}

double usblink::estimatedImportDuration(USBLink link, qint64 bytes)
{
    const double b = bytes < 0 ? 0.0 : double(bytes);
    return std::max(3.0 * b / practicalBytesPerSecond(link), b / 90000000.0);
}

} // namespace kelvast
