#pragma once

// Where paths inside the library went during one cleanup: the moves of
// single items (a moved file, or a removed duplicate that lives on as its
// kept twin) and of whole folders, all relative to the library. Every stored
// library path is carried along with it after an organize run, and back
// along its inverse after an undo.
//
// Paths are compared as whole Unicode texts: case counts, canonically
// equivalent forms are equal, and a move of "2026/Alp" never touches
// "2026/Alpen".
//
// Carrying a path applies every item move that matches it, in list order, to
// the path as the earlier moves left it. It does not walk the whole list for
// each path: the moves are indexed by their composed `from` once per list
// (kept with the record and rebuilt when `moves` changes), and a path looks
// up each of its folder prefixes. Where several moved keys of a dictionary
// land on one new key, they are visited in ascending key order (plain text
// order), so the smallest old key wins.

#include "core/Json.h"
#include "core/RelativePath.h"
#include "core/Unicode.h"
#include "library/OrganizeCleanup.h"

#include <QHash>
#include <QHashFunctions>
#include <QList>
#include <QSet>
#include <QString>

#include <algorithm>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace kelvast {

struct OrganizeRelocation {
    struct Move {
        QString from;
        QString to;
        bool operator==(const Move&) const = default;

        Json toJson() const;
        /// Throws DecodingError when "from" or "to" is missing or no text.
        static Move fromJson(const Json& value);
    };

    /// Item moves in the order the cleanup made them; the only list that
    /// carries paths.
    QList<Move> moves;
    /// Folder moves, at most one per move action of the cleanup; repeated in
    /// a mirror folder and carried by `inverse`, never used to carry paths.
    QList<Move> folders;

    OrganizeRelocation() = default;
    OrganizeRelocation(QList<Move> moves, QList<Move> folders) : moves(std::move(moves)), folders(std::move(folders)) {}
    /// The record of a cleanup's outcome in the library at the absolute path
    /// `library`: every done move inside the library, every removed duplicate
    /// whose kept twin lies in the same place (as a move to that twin), and
    /// for each move action one folder move once one of its items moved
    /// inside the library. Done paths are recognised below the library's
    /// cleaned path and below its path with links resolved.
    OrganizeRelocation(const OrganizeCleanup::Outcome& outcome, const QString& library);

    bool operator==(const OrganizeRelocation& other) const { return moves == other.moves && folders == other.folders; }

    /// The path after every item move, in order (a later move may move the
    /// result of an earlier one again), composed (NFC); the path itself, as
    /// given, when none touches it.
    QString path(const QString& path) const;
    /// The same for a path value; the path unchanged when the carried text
    /// does not normalise (it would begin with "/", hold "..", or be empty).
    RelativePath path(const RelativePath& path) const;
    /// Every path carried, the first of several that land on one path kept.
    QList<RelativePath> paths(const QList<RelativePath>& paths) const;
    /// The adventure folder holding a path: "<year>/<name>" below a year
    /// folder, otherwise the first component; empty for an empty path.
    static QString trip(const QString& path);
    /// The adventure folder of the path's new place; absent when the path
    /// did not move.
    std::optional<QString> tripFor(const QString& path) const;
    /// The relocation that undoes this one: both lists reversed, each move
    /// turned around.
    OrganizeRelocation inverse() const;
    /// Move actions (merging into an existing target) that repeat the folder
    /// moves below `root`, for every folder move whose source exists there
    /// (anything, a link included; links are not followed). In folder order.
    QList<OrganizeCleanup::Action> mirrorActions(const QString& root) const;
    /// The adventure a record with these items belongs to afterwards: the
    /// trip of its moved adventure folder, else the one trip that all items
    /// that moved or lie inside it now lie in, else the adventure unchanged.
    std::optional<QString> adventure(const std::optional<QString>& adventure, const QList<RelativePath>& items) const;

    /// A dictionary keyed by library path with every moved key carried to its
    /// new path. An unmoved entry always keeps its key; of several moved
    /// entries landing on one key, the one with the smallest old key stays.
    template <typename Map> Map rekeyed(const Map& map) const;
    /// A dictionary keyed by trip folder with every moved key carried to the
    /// trip folder of its new place, unless that trip folder is held already
    /// (the moved value is dropped then). Moved keys are visited in ascending
    /// order.
    template <typename Map> Map rekeyedTrips(const Map& map) const;

    Json toJson() const;
    /// Throws DecodingError when "moves" or "folders" (or a move's key) is
    /// missing or of the wrong type; other keys are ignored.
    static OrganizeRelocation fromJson(const Json& value);

    /// The moves indexed for carrying many paths: taken once, used for a
    /// whole batch. Reading only; safe to share between threads.
    class Carrier {
    public:
        /// Carries `path`; true (and `carried` set, composed) when the result
        /// differs from the path, false (and `carried` untouched) otherwise.
        bool carry(const QString& path, QString& carried) const;
        QString path(const QString& path) const;

    private:
        friend struct OrganizeRelocation;
        struct Index;
        std::shared_ptr<const Index> m_index;
    };
    Carrier carrier() const;

private:
    // The index of `moves`, built on first use and rebuilt once `moves` no
    // longer shares its data with the list the index was built from. Copies
    // of the record share it; equality ignores it.
    struct Cache {
        Cache() = default;
        Cache(const Cache& other) : index(other.get()) {}
        Cache& operator=(const Cache& other)
        {
            if (this != &other) {
                auto taken = other.get();
                std::lock_guard lock(mutex);
                index = std::move(taken);
            }
            return *this;
        }
        std::shared_ptr<const Carrier::Index> get() const
        {
            std::lock_guard lock(mutex);
            return index;
        }
        mutable std::mutex mutex;
        std::shared_ptr<const Carrier::Index> index;
    };
    mutable Cache m_cache;
};

size_t qHash(const OrganizeRelocation::Move& move, size_t seed = 0) noexcept;
size_t qHash(const OrganizeRelocation& relocation, size_t seed = 0) noexcept;

namespace detail_relocation {

/// The composed form of a text, without a copy when it is composed already.
QString composed(const QString& text);

/// An entry whose key moves: where it was, and the key it goes to.
template <typename Iterator> struct Moved {
    Iterator from;
    QString to;
};

/// Puts the moved entries into order of their old keys (plain text order)
/// when two of them, or one and a key held, meet on one new key; only then
/// does the order decide which stays. `holds` tells whether a new key is
/// taken by an entry that does not move.
template <typename Iterator, typename Holds> void order(std::vector<Moved<Iterator>>& moved, Holds&& holds)
{
    QSet<QString> seen;
    seen.reserve(qsizetype(moved.size()));
    bool meet = false;
    for (const auto& m : moved) {
        if (holds(m.to) || seen.contains(m.to)) {
            meet = true;
            break;
        }
        seen.insert(m.to);
    }
    if (!meet)
        return;
    std::vector<std::pair<QString, size_t>> keys;
    keys.reserve(moved.size());
    for (size_t i = 0; i < moved.size(); ++i)
        keys.emplace_back(composed(moved[i].from.key()), i);
    std::sort(keys.begin(), keys.end(),
              [](const auto& a, const auto& b) { return unicode::compareScalars(a.first, b.first) < 0; });
    std::vector<Moved<Iterator>> sorted;
    sorted.reserve(moved.size());
    for (const auto& key : keys)
        sorted.push_back(std::move(moved[key.second]));
    moved = std::move(sorted);
}

} // namespace detail_relocation

template <typename Map> Map OrganizeRelocation::rekeyed(const Map& map) const
{
    if (moves.isEmpty() || map.isEmpty())
        return map;
    const Carrier carry = carrier();
    std::vector<detail_relocation::Moved<typename Map::const_iterator>> moved;
    // The composed forms of unmoved keys that are not composed themselves, so
    // that a moved key landing on one of them counts as landing on it.
    QSet<QString> aliases;
    QString carried;
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        if (carry.carry(it.key(), carried))
            moved.push_back({it, std::move(carried)});
        else if (!unicode::isNfc(it.key()))
            aliases.insert(unicode::nfc(it.key()));
    }
    if (moved.empty())
        return map;
    Map result = map;
    for (const auto& m : moved)
        result.remove(m.from.key());
    // An unmoved key wins whatever the order; only moved keys meeting count.
    detail_relocation::order(moved, [](const QString&) { return false; });
    for (const auto& m : moved)
        if (!result.contains(m.to) && !aliases.contains(m.to))
            result.insert(m.to, m.from.value());
    return result;
}

template <typename Map> Map OrganizeRelocation::rekeyedTrips(const Map& map) const
{
    if (moves.isEmpty() || map.isEmpty())
        return map;
    const Carrier carry = carrier();
    std::vector<detail_relocation::Moved<typename Map::const_iterator>> moved;
    QString carried;
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        if (carry.carry(it.key(), carried))
            moved.push_back({it, trip(carried)});
    if (moved.empty())
        return map;
    // Keys held that are not composed, by their composed form: such a key
    // holds the trip folder it is canonically equal to.
    QHash<QString, int> aliases;
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        if (!unicode::isNfc(it.key()))
            ++aliases[unicode::nfc(it.key())];
    // Every key is still held when a moved entry looks, so any meeting makes
    // the order count.
    detail_relocation::order(moved, [&](const QString& key) { return map.contains(key) || aliases.contains(key); });
    Map result = map;
    for (const auto& m : moved) {
        result.remove(m.from.key());
        if (!aliases.isEmpty() && !unicode::isNfc(m.from.key()) && --aliases[unicode::nfc(m.from.key())] == 0)
            aliases.remove(unicode::nfc(m.from.key()));
        if (!result.contains(m.to) && !aliases.contains(m.to))
            result.insert(m.to, m.from.value());
    }
    return result;
}

} // namespace kelvast
