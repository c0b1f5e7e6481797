/*
 * Narrows the store's `changed` signal to a fixed list of keys; the store is looked up once, when
 * connecting, so a later `setStandard` does not move the connection.
 */
#include "platform/DefaultsChanges.h"

#include "platform/Defaults.h"

#include <QObject>

namespace kelvast::platform {

QMetaObject::Connection connectKeyChanges(QObject* context, QStringList keys, std::function<void()> changed)
{
    return QObject::connect(&Defaults::standard(), &Defaults::changed, context,
                            [keys = std::move(keys), changed = std::move(changed)](const QString& key) {
                                if (keys.contains(key))
                                    changed();
                            });
}

} // namespace kelvast::platform
