#pragma once

// Checks one stored setting through its owner: the getter's default while
// the key is absent, the setter storing under its key and telling once, and
// the owner's change call for a change made past the owner.

#include "platform/Defaults.h"

#include <gtest/gtest.h>

#include <QMetaObject>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

namespace quorvel::testing {

/// One setting of an owner with values of type `T`.
template <typename T> struct OwnedSetting {
    const char* name;
    QString key;
    /// What the getter answers while nothing is stored.
    T byDefault;
    /// Another value, which the setter stores.
    T other;
    std::function<T()> get;
    std::function<void(const T&)> set;
    /// The value as the defaults hold it after `set(other)`.
    std::function<bool(const kelvast::platform::Defaults&)> holdsOther;
    /// Stores `byDefault` past the owner.
    std::function<void(kelvast::platform::Defaults&)> storeDefaultPastOwner;
    /// The owner's change call; none for a setting nobody follows.
    std::function<QMetaObject::Connection(QObject*, std::function<void()>)> connect;
};

template <typename T> void expectOwnedSetting(kelvast::platform::Defaults& defaults, const OwnedSetting<T>& setting)
{
    SCOPED_TRACE(setting.name);
    defaults.remove(setting.key);
    EXPECT_EQ(setting.get(), setting.byDefault);

    auto listener = std::make_unique<QObject>();
    int told = 0;
    if (setting.connect)
        setting.connect(listener.get(), [&told] { ++told; });
    int stores = 0;
    QObject::connect(&defaults, &kelvast::platform::Defaults::changed, listener.get(),
                     [&stores, &setting](const QString& key) { stores += key == setting.key ? 1 : 0; });

    setting.set(setting.other);
    EXPECT_TRUE(setting.holdsOther(defaults));
    EXPECT_EQ(setting.get(), setting.other);
    EXPECT_EQ(stores, 1);
    EXPECT_EQ(told, setting.connect ? 1 : 0);

    // Another key is no change of this one.
    told = 0;
    defaults.setString(setting.key + QStringLiteral("Anders"), QStringLiteral("x"));
    EXPECT_EQ(told, 0);

    setting.storeDefaultPastOwner(defaults);
    EXPECT_EQ(setting.get(), setting.byDefault);
    EXPECT_EQ(told, setting.connect ? 1 : 0);

    listener.reset();
    defaults.remove(setting.key);
}

/// A switch stored as a truth value under `key`.
inline OwnedSetting<bool> ownedSwitch(const char* name, const QString& key, bool byDefault, std::function<bool()> get,
                                      std::function<void(bool)> set,
                                      std::function<QMetaObject::Connection(QObject*, std::function<void()>)> connect)
{
    return {name,
            key,
            byDefault,
            !byDefault,
            std::move(get),
            [set = std::move(set)](const bool& on) { set(on); },
            [key, byDefault](const kelvast::platform::Defaults& d) { return d.boolean(key) == !byDefault; },
            [key, byDefault](kelvast::platform::Defaults& d) { d.setBool(key, byDefault); },
            std::move(connect)};
}

} // namespace quorvel::testing
