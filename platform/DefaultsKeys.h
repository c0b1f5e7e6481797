#pragma once

// One registry of the user-defaults keys this system uses. Every part of the
// program that reads or writes a key registers it here (usually through a
// static `DefaultsKeys::Registration`), so the one-time clean-up of stray
// settings can tell its own keys from foreign ones.

#include <QString>
#include <QStringList>

namespace kelvast::platform::DefaultsKeys {

/// Registers keys; registering a key twice changes nothing. Thread-safe.
void add(const QStringList& keys);
/// Registers keys whose names begin with the prefix (for example per-item keys).
void addPrefix(const QString& prefix);

/// Every key registered so far, sorted.
QStringList all();

/// Whether the key is ours: registered, beginning with a registered prefix,
/// or a set-aside copy of such a key ("<key>.defekt-<seconds>").
bool isKnown(const QString& key);

/// Registers its keys during static initialisation.
struct Registration {
    explicit Registration(const QStringList& keys) { add(keys); }
};

} // namespace kelvast::platform::DefaultsKeys
