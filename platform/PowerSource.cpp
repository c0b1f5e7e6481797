/*
 * Walks the supply folders in name order and returns true at the first external supply that is
 * online. A discharging battery is only remembered, since mains may be listed after it: BAT0
 * discharging, then a USB supply online, still gives true.
 */
#include "platform/PowerSource.h"

#include "platform/VolumeIdentity.h"

#include <QDir>

namespace kelvast::platform::PowerSource {

namespace {

QByteArray value(const QDir& supply, const char* name)
{
    // The kernel ends these values with a newline, so without the trim no comparison below would
    // match.
    return readSystemFile(supply.filePath(QString::fromLatin1(name))).trimmed();
}

} // namespace

bool isOnMains(const QString& folder)
{
    const QDir root(folder);
    bool discharging = false;
    // The entries are links to the devices' folders.
    for (const QString& name : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System, QDir::Name)) {
        const QDir supply(root.filePath(name));
        if (value(supply, "scope") == "Device")
            continue;
        const QByteArray type = value(supply, "type");
        if (type == "Mains" || type == "USB") {
            if (value(supply, "online") == "1")
                return true;
        } else if (type == "Battery" && value(supply, "status") == "Discharging") {
            discharging = true;
        }
    }
    return !discharging;
}

} // namespace kelvast::platform::PowerSource
