#pragma once

// Which exported files (the finished images and videos an editing program
// wrote into the export folder) belong to which assignment, judged by file
// names only. An export belongs to an assignment when its name continues
// the name of one of the assignment's material files, or when it carries
// the assignment's title.

#include <QHash>
#include <QHashFunctions>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

namespace kelvast::ExportMatcher {

/// One assignment that exports may belong to.
struct Candidate {
    QUuid id;
    QString title;
    /// Paths or file names of the assignment's material; only the last path
    /// component counts.
    QStringList items;

    bool operator==(const Candidate&) const = default;
};

struct Result {
    /// For each candidate that took at least one export: the exports as
    /// given, sorted case-insensitively.
    QHash<QUuid, QStringList> assigned;
    /// The exports that no candidate took, sorted case-insensitively.
    QStringList unmatched;

    bool operator==(const Result&) const = default;
};

/// The stem of a path: its last component without the extension (the rule
/// of `RelativePath::stem`), lower-cased (full mapping) and composed (NFC).
/// "DCIM/IMG_0042.ARW" gives "img_0042".
QString stem(const QString& path);

/// The slug of a text: lower-cased and composed, cut into runs of letters
/// and numbers (a combining mark stays with the character before it), the
/// runs joined with "-". "Sonnenaufgang am Batur!" gives
/// "sonnenaufgang-am-batur"; a text without letters or numbers gives "".
QString slug(const QString& text);

/// Whether the export stem continues the item stem: it begins with it and
/// the next character is one of "-", "_", " ", "(", "." standing alone (no
/// combining mark on it). "img_0042-bearbeitet" and "img_0042 (2)" continue
/// "img_0042"; "img_00421" does not.
bool continues(const QString& exportStem, const QString& itemStem);

/// Gives each export to the first candidate (in the given order) that
/// accepts it: one of its items has the export's stem or a stem the export
/// continues, or else the export's slug is the candidate's title slug or
/// begins with it and "-". An item with an empty stem names no file and
/// takes nothing; a title without letters or numbers matches nothing.
/// Exports no candidate takes are unmatched. Every list of the result is
/// sorted by the case-folded texts in code-point order (stable).
Result match(const QStringList& exports, const QList<Candidate>& candidates);

size_t qHash(const Candidate& candidate, size_t seed = 0) noexcept;
size_t qHash(const Result& result, size_t seed = 0) noexcept;

} // namespace kelvast::ExportMatcher
