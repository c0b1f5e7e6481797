/*
 * Keeps one process-wide set of key names and a list of prefixes behind a mutex; `add` and
 * `addPrefix` fill them, and `isKnown` checks a key against both.
 */
#include "platform/DefaultsKeys.h"

#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QSet>

namespace kelvast::platform::DefaultsKeys {

namespace detail_defaultskeys {

struct Registry {
    QMutex mutex;
    QSet<QString> keys;
    QStringList prefixes;
};

Registry& registry()
{
    // Built at the first call, so a `Registration` in another source file can add keys during
    // static initialisation, whatever the order.
    static Registry instance;
    return instance;
}

// The caller holds `reg.mutex`; locking it again here would deadlock.
bool knownPlain(Registry& reg, const QString& key)
{
    if (reg.keys.contains(key))
        return true;
    for (const QString& prefix : reg.prefixes) {
        if (key.startsWith(prefix))
            return true;
    }
    return false;
}

} // namespace detail_defaultskeys

void add(const QStringList& keys)
{
    auto& reg = detail_defaultskeys::registry();
    QMutexLocker locker(&reg.mutex);
    for (const QString& key : keys)
        reg.keys.insert(key);
}

void addPrefix(const QString& prefix)
{
    auto& reg = detail_defaultskeys::registry();
    QMutexLocker locker(&reg.mutex);
    // Every key starts with the empty prefix, so storing it would make all keys known.
    if (!prefix.isEmpty() && !reg.prefixes.contains(prefix))
        reg.prefixes.append(prefix);
}

QStringList all()
{
    auto& reg = detail_defaultskeys::registry();
    QMutexLocker locker(&reg.mutex);
    QStringList list(reg.keys.begin(), reg.keys.end());
    list.sort();
    return list;
}

bool isKnown(const QString& key)
{
    auto& reg = detail_defaultskeys::registry();
    QMutexLocker locker(&reg.mutex);
    if (detail_defaultskeys::knownPlain(reg, key))
        return true;
    static const QRegularExpression setAside(QStringLiteral("^(.+)\\.defekt-[0-9]+$"));
    const QRegularExpressionMatch match = setAside.match(key);
    // "a.defekt-17" gives "a", which must itself be registered or begin with a registered prefix.
    return match.hasMatch() && detail_defaultskeys::knownPlain(reg, match.captured(1));
}

} // namespace kelvast::platform::DefaultsKeys
