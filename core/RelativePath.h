#pragma once

// A file's place below a library (or card) root. Recordings are identified
// by this path, never by an absolute one: the same relative path names the
// same recording on the library SSD, the backup disk and in the cloud.
//
// The text is normalised: components separated by "/", no leading "/", no
// empty component, no "." and no ".." component, no NUL. Equality and hashing
// follow Unicode canonical equivalence (composed and decomposed accents are
// the same path); letter case counts. Order is by Unicode scalar value of the
// composed (NFC) form. `identity()` is the case-insensitive comparison key.

#include "core/Json.h"

#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <compare>
#include <cstddef>
#include <functional>
#include <optional>

namespace kelvast {

class RelativePath {
public:
    /// How a caller says whether the path names a folder. Linux paths carry
    /// no such mark, so only `isDirectory` shows in the result (a trailing
    /// "/"); the others give the plain path. Nothing asks the file system.
    enum class DirectoryHint {
        isDirectory,
        notDirectory,
        checkFileSystem,
        inferFromPath,
    };

    /// The empty path: a placeholder for containers, never the result of
    /// parsing. It has no name and gives no location on disk.
    RelativePath() = default;

    /// Normalises outside text: absent for a leading "/", no components left,
    /// a ".." component, or a NUL character. Empty pieces and "." pieces are
    /// dropped. Other control characters are accepted (see strict()).
    static std::optional<RelativePath> make(const QString& text);
    /// Like make(), but absent when the text holds any control or format
    /// character (Unicode Cc or Cf). Paths that will touch the disk take
    /// this form.
    static std::optional<RelativePath> strict(const QString& text);
    /// A single file name: not empty, not "." or "..", no "/", no control
    /// or format character.
    static bool isFileName(const QString& text);
    /// Whether `text` is already in the normal form make() gives it: not
    /// empty, no leading or trailing "/", no empty, "." or ".." component,
    /// no NUL. Such a text is kept as it is. The same test over UTF-8 bytes.
    static bool isNormalText(QStringView text);
    static bool isNormalText(QByteArrayView utf8);

    /// The normalised text, as given (not recomposed).
    const QString& string() const { return m_string; }
    /// The text form: `string()`.
    const QString& toString() const { return m_string; }
    bool isEmpty() const { return m_string.isEmpty(); }

    /// The last component.
    QString name() const;
    /// `name()` without its extension (whole name when it has no "." or its
    /// only "." is the first character).
    QString stem() const;
    /// The part of `name()` after its last "." (case kept); absent when the
    /// name has no "." or its last "." is its first character; empty when
    /// the name ends in ".".
    std::optional<QString> fileExtension() const;
    /// The same extension as a view into the path, without a copy.
    std::optional<QStringView> fileExtensionView() const;
    /// Everything before the last "/"; absent at the top level.
    std::optional<RelativePath> parent() const;
    /// Same folder, name "<stem> (<suffix>)" plus "." and the extension when
    /// there is one (also an empty one). A "/" or NUL in the suffix is
    /// written as "_", so the result stays one name in the same folder.
    RelativePath addingSuffix(const QString& suffix) const;

    /// The comparison key where case must not matter: full case folding
    /// without a locale, then NFC.
    static QString identity(const QString& text);
    QString identity() const;

    /// The suffix of the hidden partial copies that a copy writes first.
    static QString partialSuffix();
    /// The name ends with `partialSuffix()` (case-sensitive).
    bool isPartialCopy() const;

    /// The absolute path of this file inside the folder `rootPath`, without
    /// touching the disk. Absent when the path holds a control or format
    /// character, does not normalise again, when the root is not absolute or
    /// holds a NUL, or when the result would not lie strictly below the root
    /// or has a ".." component. With `DirectoryHint::isDirectory` the result
    /// ends in "/".
    std::optional<QString> url(const QString& rootPath,
                               DirectoryHint directoryHint = DirectoryHint::inferFromPath) const;

    /// Canonical equivalence of `string()`.
    bool operator==(const RelativePath& other) const { return m_nfc == other.m_nfc; }
    /// Scalar-value order of the NFC forms.
    std::strong_ordering operator<=>(const RelativePath& other) const;

    /// The NFC form of `string()` (what equality, hashing and order use).
    const QString& composed() const { return m_nfc; }

private:
    explicit RelativePath(QString normal);

    QString m_string;
    QString m_nfc;
};

size_t qHash(const RelativePath& path, size_t seed = 0);

} // namespace kelvast

template <> struct std::hash<kelvast::RelativePath> {
    size_t operator()(const kelvast::RelativePath& path) const { return kelvast::qHash(path); }
};

namespace nlohmann {

/// A relative path is stored as one plain string. Reading a text that does
/// not normalise throws DecodingError with the detail
/// "Kein gültiger relativer Pfad: <text>".
template <> struct adl_serializer<kelvast::RelativePath> {
    static void to_json(json& j, const kelvast::RelativePath& path);
    static kelvast::RelativePath from_json(const json& j);
};

} // namespace nlohmann
