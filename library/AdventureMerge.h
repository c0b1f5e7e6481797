#pragma once

// Merging one adventure folder into another: which adventures are sensible
// targets (ranked), and the plan that decides for every file of the source
// whether it moves, is a double, clashes or stays — before anything is
// touched. The plan never overwrites a file, never puts a file where a folder
// is, and never puts two files on one place.

#include "core/Calendar.h"
#include "library/OrganizeCleanup.h"
#include "library/OrganizeCleanupExecution.h"
#include "library/TripCatalog.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <utility>

namespace kelvast::AdventureMerge {

struct Candidate {
    QString folder;
    QString title;
    int score = 0;
    std::optional<qint64> gap;
    bool similarName = false;

    bool operator==(const Candidate&) const = default;
    const QString& id() const { return folder; }
    bool isLikely() const { return score >= 4; }
};

QList<Candidate> candidates(const Trip& source, const QList<Trip>& trips, const Calendar& calendar);
bool canMerge(const Trip& trip);
bool isObvious(const Candidate& candidate, const Trip& source);
bool isImport(const QString& title);
bool similarNames(const QString& a, const QString& b);
std::optional<qint64> dayGap(const std::optional<DateRange>& a, const std::optional<DateRange>& b,
                             const Calendar& calendar);
/// Levenshtein distance over characters.
qsizetype editDistance(const QString& a, const QString& b);

struct File {
    enum class Kind { photo, video };
    QString path;
    qint64 size = 0;
    std::optional<Kind> kind;
    std::optional<QString> camera;
    std::optional<QString> brand;
    bool isEdited = false;
    bool operator==(const File&) const = default;
};

struct Key {
    enum class Case { camera, brand };
    Case keyCase = Case::camera;
    QString name;
    std::optional<File::Kind> kind;
    bool operator==(const Key&) const = default;
};
size_t qHash(const Key& key, size_t seed = 0);

struct Move {
    QString from;
    QString to;
    qint64 size = 0;
    bool operator==(const Move&) const = default;
};

struct Plan {
    QList<Move> moves;
    QList<Move> doubles;
    QList<Move> clashes;
    QStringList stays;

    bool operator==(const Plan&) const = default;
    bool isEmpty() const { return moves.isEmpty() && doubles.isEmpty(); }
    /// (parent folder of the moves' targets, number of moves), most first.
    QList<std::pair<QString, int>> destinations() const;
};

struct Listing {
    QList<std::pair<QString, qint64>> files;
    QStringList stays;
};

/// Lists an adventure folder: regular files with their sizes, and symbolic
/// links and packages as stays (not followed, not entered).
Listing list(const QString& folder);

using FolderIndex = QHash<Key, QHash<QString, int>>;
QList<Key> keys(const File& file);
FolderIndex folderIndex(const QList<File>& targets);
/// `targets`: identity of a target path → target file.
QString destination(const File& file, const FolderIndex& index, const QHash<QString, File>& targets);
QString keptPath(const File& file, const QHash<QString, File>& targets);
std::optional<File> partner(const File& file, const QList<File>& source);
Plan plan(const QList<File>& source, const QList<File>& target);

/// The organize actions of a confirmed plan: one move per planned move, in
/// plan order, then one trash-duplicate step per double (the source copy
/// goes only while it equals the copy that stays in the target). `library`
/// is the library root; `source` and `target` are library-relative
/// adventure folders. Clashes and stays give no action.
QList<OrganizeCleanup::Action> actions(const Plan& plan, const QString& library, const QString& source,
                                       const QString& target);

/// The protected roots of a merge: `protectedPaths` with the library root
/// appended unless one of them names it already (compared cleaned, so a
/// trailing "/" or a "." component is no second entry).
QStringList protectedRoots(const QStringList& protectedPaths, const QString& library);

/// Receives the library part's progress: actions reached, actions in total.
using MergeProgress = std::function<void(qint64 done, qint64 total)>;
using MergeCheckpoint = std::function<void(const OrganizeCleanup::Outcome& outcome)>;

/// Carries out a confirmed plan through the organize run (the library
/// protected, its folder moves repeated in `mirror`, the library's backup
/// folder), then sweeps the folders of the source adventure that the merge
/// emptied into the trash, never a folder outside the source adventure.
/// `checkpoint` receives the outcome after each part and once more after
/// the sweep. `journal` hears of every list, begun action, change and
/// entry (`OrganizeRun::perform`); `date`, when given, dates the outcome (a
/// journal of the merge is named by it). Blocking: call it on a worker
/// thread. Never throws.
OrganizeCleanup::Outcome run(const Plan& plan, const QString& library, const QString& source, const QString& target,
                             const std::optional<QString>& mirror, const QStringList& protectedPaths,
                             const OrganizeCleanup::TrashOperation& trash, const MergeProgress& progress,
                             const MergeCheckpoint& checkpoint, const OrganizeCleanup::JournalSink& journal = {},
                             const std::optional<QDateTime>& date = {});

} // namespace kelvast::AdventureMerge
