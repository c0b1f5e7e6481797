#pragma once

// Version texts of the application ("2.1", "2.1.3") as comparable values,
// compared number by number ("1.9" < "1.10", "1.2" == "1.2.0"), and the rule
// that decides whether the what's-new sheet is due after an update.

#include <QList>
#include <QString>

#include <compare>
#include <cstddef>
#include <optional>

namespace kelvast {

struct AppVersion {
    /// The numbers between the dots, in order; never empty for a value read
    /// from text.
    QList<qint64> parts;

    /// Reads "1.2.3": split at ".", empty pieces ignored ("1..2", ".5"),
    /// each piece an optional "+" or "-" and decimal digits within 64 bits.
    /// Absent for anything else ("", "...", "1.2b", " 1.2", "Version 1.2").
    static std::optional<AppVersion> fromString(const QString& text);

    // The names are parenthesised so that glibc's major()/minor() macros
    // from <sys/sysmacros.h> cannot replace them; callers in a file that
    // includes that header write (version.major)().
    /// The first part; 0 when there is none.
    qint64(major)() const;
    /// The second part; 0 when there are fewer than two.
    qint64(minor)() const;

    /// Part by part, a missing part counting as 0.
    bool operator==(const AppVersion& other) const;
    std::strong_ordering operator<=>(const AppVersion& other) const;
};

/// Consistent with ==: trailing zero parts do not change the hash.
size_t qHash(const AppVersion& version, size_t seed = 0);

namespace WhatsNew {

/// Whether the what's-new sheet is due: only after an update that raised the
/// major or minor number past the version last seen. Never on a first
/// installation (nothing seen yet) and never when either text is not a
/// version. Third and later parts play no part.
bool shouldShow(const std::optional<QString>& lastSeen, const QString& current);

} // namespace WhatsNew

} // namespace kelvast
