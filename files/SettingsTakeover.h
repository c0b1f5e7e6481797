#pragma once

// Settings of the earlier version (Brevlin): the name of the property list
// it exported, the rules deciding which keys are taken over or cleared
// out, and the import itself into this system's user defaults.
//
// Secrets are never written into the plain settings: a key such as
// "editsToken" is left out of the import and reported as left out, so the
// caller can tell the user to enter it again.

#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace kelvast {

namespace platform {
class Defaults;
}

namespace SettingsTakeover {

/// "einstellungen-umstieg.plist"
QString fileName();

/// The settings keys of this system.
const QSet<QString>& knownKeys();
/// "grant."
const QStringList& knownPrefixes();
/// Known keys that are never taken over: the markers of the finished first
/// start, of a declined take-over, of the one-time filtering, and the list
/// of granted folders.
const QSet<QString>& neverKeys();
/// Known keys that hold secrets; they never go into the plain settings.
const QSet<QString>& secretKeys();

/// True when some key of `present` is known and not in `never`.
bool haveArrived(const QStringList& present, const QSet<QString>& known, const QSet<QString>& never);

/// The keys of `old` to take over: not present here, not in `never`, and
/// known or with a known prefix; sorted by plain text order.
QStringList keysToImport(const QStringList& old, const QSet<QString>& present, const QSet<QString>& known,
                         const QStringList& knownPrefixes, const QSet<QString>& never);

/// The keys of `present` that are not this system's own: neither known,
/// nor with a known prefix, nor with one of the system's own prefixes
/// ("NS", "Apple", "com.apple.", "WebKit"), nor a set-aside copy
/// ("<known key>.defekt-…"); sorted by plain text order.
QStringList keysToRemove(const QStringList& present, const QSet<QString>& known, const QStringList& knownPrefixes);

struct ImportResult {
    /// Keys written into the user defaults, sorted.
    QStringList imported;
    /// Keys that would have been taken but were not: secrets, and values of
    /// a type the user defaults cannot keep. Sorted.
    QStringList leftOut;
    bool operator==(const ImportResult&) const = default;
};

/// Takes the earlier settings `old` (the parsed property list) over into
/// `defaults` by the rules of `keysToImport`, with the key lists given.
ImportResult importSettings(const QVariantMap& old, platform::Defaults& defaults, const QSet<QString>& known,
                            const QStringList& knownPrefixes, const QSet<QString>& never);

/// Reads the property list at `path` (a regular file, at most
/// PropertyList::maximumSize bytes, symbolic links not followed) and imports
/// it with the system's own key lists. Throws PosixError when the file
/// cannot be read and DecodingError when it is no property list.
ImportResult importSettingsFile(const QString& path, platform::Defaults& defaults);

} // namespace SettingsTakeover

} // namespace kelvast
