#pragma once

// The version suffix that editing programs and people append to a file name
// ("-Bearbeitet", "_v2", " Kopie 2"), and the naming pattern of cameras.

#include <QHashFunctions>
#include <QString>

namespace kelvast::VersionName {

struct Analysis {
    /// The name without extension and without its version suffix.
    QString originalStem;
    bool hasVersionSuffix = false;

    bool operator==(const Analysis&) const = default;
};

inline size_t qHash(const Analysis& analysis, size_t seed = 0) noexcept
{
    return qHashMulti(seed, analysis.originalStem, analysis.hasVersionSuffix);
}

/// Splits the stem at "-", "_" and " " and drops trailing version tokens
/// (the words of the version list, one or two digits after a token with a
/// letter, "v" with one to three digits); the first token always stays.
Analysis analyze(const QString& fileName);

/// The stem, uppercased, has the camera pattern: an optional underscore, one
/// to four letters, an optional underscore, at least four digits, optionally
/// one letter and two digits ("DSC01234", "IMG_1234", "GX010123", "C0001").
bool looksLikeCameraName(const QString& fileName);

/// The file name without its last extension; a leading dot does not start one.
QString stemOf(const QString& fileName);

} // namespace kelvast::VersionName
