/*
 * Turns the outcome of a cleanup into lists of moves relative to the library, and carries stored
 * paths along them. The constructor reduces absolute paths to library-relative composed text and
 * fills the two lists. Everything that carries a path then goes through a Carrier, which shares an
 * index of the item moves built under a lock on first use. The index finds moves by the hash of a
 * folder prefix, so a path is scanned once per move that applies to it instead of being compared
 * with the whole list. Folder moves serve only the mirror actions, the inverse and the stored
 * form.
 */
#include "library/OrganizeRelocation.h"

#include "library/OrganizeLibrary.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QStringList>

#include <limits>

namespace kelvast {

namespace detail_relocation {

QString composed(const QString& text)
{
    return unicode::isNfc(text) ? text : unicode::nfc(text);
}

// FNV-1a over UTF-16 units: computed while a path is scanned once, it gives
// the hash of every prefix that ends before a "/".
constexpr quint64 hashBasis = 1469598103934665603ULL;
constexpr quint64 hashPrime = 1099511628211ULL;

// The product wraps modulo 2^64, which is well defined for unsigned values. Both the index and the
// scan in `carry` must step through this function, or a prefix would no longer hash like the
// `from` it equals.
inline quint64 hashStep(quint64 hash, char16_t unit)
{
    return (hash ^ unit) * hashPrime;
}

quint64 hashOf(QStringView text)
{
    quint64 hash = hashBasis;
    for (QChar c : text)
        hash = hashStep(hash, c.unicode());
    return hash;
}

// The two forms in which the library folder is known: cleaned ("." and ".."
// resolved, links kept) and with every link resolved, both composed.
struct LibraryForms {
    QString cleaned;
    QString resolved;

    // `canonicalFilePath` returns an empty string when the library does not exist; `resolved` then
    // stays empty and only the cleaned form is compared.
    explicit LibraryForms(const QString& library)
    {
        cleaned = unicode::nfc(QDir::cleanPath(QDir(library).absolutePath()));
        const QString real = QFileInfo(library).canonicalFilePath();
        if (!real.isEmpty())
            resolved = unicode::nfc(real);
    }

    // The library-relative form of an absolute path; absent outside the
    // library and for the library itself.
    std::optional<QString> relative(const QString& path) const
    {
        if (path.isEmpty())
            return std::nullopt;
        const QString p = unicode::nfc(QDir::cleanPath(QDir(path).absolutePath()));
        for (const QString& form : {cleaned, resolved}) {
            if (form.isEmpty())
                continue;
            // The slash at the end of the prefix keeps neighbours apart: with the library at
            // "/a/lib", the path "/a/lib/x" gives "x", while "/a/library/x" does not match. A root
            // such as "/" already ends in one and must not get a second.
            const QString prefix = form.endsWith(QLatin1Char('/')) ? form : form + QLatin1Char('/');
            if (p.size() > prefix.size() && p.startsWith(prefix))
                return p.mid(prefix.size());
        }
        return std::nullopt;
    }
};

QString joined(const QString& root, const QString& path)
{
    if (root.endsWith(QLatin1Char('/')))
        return root + path;
    return root + QLatin1Char('/') + path;
}

} // namespace detail_relocation

// Every distinct composed `from`, with the positions of its moves in the
// list, ascending; found by the hash of the text.
struct OrganizeRelocation::Carrier::Index {
    struct Source {
        QString from;
        std::vector<int> positions;
    };
    // Holding this copy also keeps the list's data alive, so the sharing test in `carrier()`
    // cannot mistake new data at a reused address for the old.
    QList<Move> list; // the moves indexed, kept to tell when they change
    std::vector<QString> targets; // composed `to` per position
    std::vector<Source> sources;
    QHash<quint64, std::vector<int>> byHash; // hash → indices into sources
    // One bit per top 18 bits of the hashes present: most prefixes of a path
    // are no `from`, and this tells so without a look-up.
    static constexpr int filterBits = 18;
    // 2^12 words of 64 bits make 2^18 bits, 32 KiB per index.
    std::vector<quint64> filter = std::vector<quint64>(size_t(1) << (filterBits - 6), 0);

    static size_t filterSlot(quint64 hash) { return size_t(hash >> (64 - filterBits)); }
    // A clear bit proves the prefix is no `from`; a set bit proves nothing, since other hashes
    // share the slot. Slot 130, for example, is bit 2 of word 2.
    bool mayHold(quint64 hash) const
    {
        const size_t slot = filterSlot(hash);
        return (filter[slot >> 6] >> (slot & 63)) & 1;
    }

    explicit Index(const QList<Move>& moves) : list(moves)
    {
        targets.reserve(size_t(moves.size()));
        QHash<QString, int> known;
        for (int i = 0; i < int(moves.size()); ++i) {
            const QString from = unicode::nfc(moves[i].from);
            targets.push_back(unicode::nfc(moves[i].to));
            auto found = known.constFind(from);
            int source;
            if (found == known.constEnd()) {
                source = int(sources.size());
                known.insert(from, source);
                sources.push_back({from, {}});
                const quint64 hash = detail_relocation::hashOf(from);
                byHash[hash].push_back(source);
                const size_t slot = filterSlot(hash);
                filter[slot >> 6] |= quint64(1) << (slot & 63);
            } else {
                source = *found;
            }
            // Positions are added in list order and so stay ascending, which the binary search in
            // `first` depends on.
            sources[size_t(source)].positions.push_back(i);
        }
    }

    // The first position at or after `after` of a move whose `from` equals
    // the prefix; INT_MAX when there is none.
    int first(quint64 hash, QStringView prefix, int after) const
    {
        if (!mayHold(hash))
            return std::numeric_limits<int>::max();
        const auto found = byHash.constFind(hash);
        if (found == byHash.constEnd())
            return std::numeric_limits<int>::max();
        for (int s : *found) {
            const Source& source = sources[size_t(s)];
            // Different texts can share a hash, so only this comparison decides a match.
            if (QStringView(source.from) != prefix)
                continue;
            // A `from` that occurs at positions 1 and 4 gives 1 for `after` 0, 4 for `after` 2,
            // and nothing from 5 on.
            const auto at = std::lower_bound(source.positions.begin(), source.positions.end(), after);
            return at == source.positions.end() ? std::numeric_limits<int>::max() : *at;
        }
        return std::numeric_limits<int>::max();
    }
};

// Each round applies the earliest remaining move that matches a prefix of the path as it stands,
// then looks only at later moves. With "A" to "B" and then "B/x" to "C", the path "A/x/f" becomes
// "B/x/f" and then "C/f". Because `after` grows with every move applied, the loop ends even when
// moves form a circle.
bool OrganizeRelocation::Carrier::carry(const QString& path, QString& carried) const
{
    if (!m_index || m_index->targets.empty())
        return false;
    const Index& index = *m_index;
    QString current;
    bool composedChecked = false;
    bool plainPath = true;
    int after = 0;
    bool moved = false;
    for (;;) {
        const QString& p = moved ? current : path;
        // One scan: the hash of each prefix before a "/" and of the whole text.
        quint64 hash = detail_relocation::hashBasis;
        int best = std::numeric_limits<int>::max();
        qsizetype bestLength = 0;
        bool plain = true;
        const char16_t* units = reinterpret_cast<const char16_t*>(p.constData());
        const qsizetype size = p.size();
        for (qsizetype i = 0; i <= size; ++i) {
            if (i == size || units[i] == u'/') {
                // The lowest position wins, not the longest prefix, so that moves apply in list
                // order. Matching only before a "/" or at the end keeps a folder from matching
                // another whose name merely begins alike.
                const int at = index.first(hash, QStringView(units, i), after);
                if (at < best) {
                    best = at;
                    bestLength = i;
                }
                if (i == size)
                    break;
            }
            plain = plain && units[i] < 0x300;
            hash = detail_relocation::hashStep(hash, units[i]);
        }
        if (!moved && !composedChecked)
            plainPath = plain;
        // The `from` texts are composed, so a scan of a decomposed path could miss matches. Its
        // result is dropped and the scan repeated on the composed text, with `after` still 0. This
        // happens at most once, and paths made only of characters below U+0300 skip the check.
        if (!moved && !composedChecked && !plain) {
            // Compare the composed form; look again with it.
            composedChecked = true;
            if (!unicode::isNfc(path)) {
                current = unicode::nfc(path);
                moved = true; // `current` is used from now on
                continue;
            }
        }
        if (best == std::numeric_limits<int>::max())
            break;
        const QString& to = index.targets[size_t(best)];
        if (bestLength == size) {
            current = to;
        } else {
            QString next;
            next.reserve(to.size() + size - bestLength);
            // The rest still begins with its "/", so no separator is added.
            next.append(to).append(QStringView(p).mid(bestLength));
            current = std::move(next);
        }
        moved = true;
        // A move is never applied twice to the same path.
        after = best + 1;
    }
    // `current` is composed; a path of characters below U+0300 is too.
    if (!moved || current == path || (!plainPath && current == unicode::nfc(path)))
        return false;
    carried = std::move(current);
    return true;
}

QString OrganizeRelocation::Carrier::path(const QString& path) const
{
    QString carried;
    return carry(path, carried) ? carried : path;
}

// An empty list gives a carrier without an index, whose `carry` reports no change. Otherwise the
// carrier holds its own reference, so it keeps working on the old index if another is built later.
OrganizeRelocation::Carrier OrganizeRelocation::carrier() const
{
    Carrier carrier;
    if (moves.isEmpty())
        return carrier;
    std::lock_guard lock(m_cache.mutex);
    // Changing `moves` while the index holds a copy detaches the list from it, so sharing tells
    // without comparing elements whether the index is still current.
    if (!m_cache.index || !m_cache.index->list.isSharedWith(moves))
        m_cache.index = std::make_shared<const Carrier::Index>(moves);
    carrier.m_index = m_cache.index;
    return carrier;
}

OrganizeRelocation::OrganizeRelocation(const OrganizeCleanup::Outcome& outcome, const QString& library)
{
    using OrganizeCleanup::Action;
    const detail_relocation::LibraryForms forms(library);
    QSet<QString> actions;
    for (const OrganizeCleanup::Done& done : outcome.done) {
        const Action& action = done.action;
        switch (action.kind) {
        case Action::Kind::trashDuplicate: {
            // A twin kept in another place, or none named, gives no path here for the removed file
            // to be carried to.
            if (action.keepPlace || !action.keep)
                break;
            const auto original = forms.relative(done.original);
            const auto kept = forms.relative(detail_relocation::joined(action.place, *action.keep));
            if (original && kept && *original != *kept)
                moves.append({*original, *kept});
            break;
        }
        case Action::Kind::move: {
            const auto original = forms.relative(done.original);
            const auto now = forms.relative(done.now);
            if (!original || !now || *original == *now)
                break;
            moves.append({*original, *now});
            if (!action.target)
                break;
            const auto folder = forms.relative(detail_relocation::joined(action.place, action.path));
            if (!folder)
                break;
            const auto target = forms.relative(detail_relocation::joined(action.place, *action.target));
            if (!target || *target == *folder)
                break;
            const QString id = action.id();
            // One action can appear in several done entries, one per item moved. The first one
            // that passes the checks records the folder move.
            if (actions.contains(id))
                break;
            actions.insert(id);
            folders.append({*folder, *target});
            break;
        }
        case Action::Kind::trash:
        case Action::Kind::copy:
        case Action::Kind::transfer:
        case Action::Kind::note:
            break;
        }
    }
}

QString OrganizeRelocation::path(const QString& path) const
{
    if (moves.isEmpty())
        return path;
    return carrier().path(path);
}

RelativePath OrganizeRelocation::path(const RelativePath& path) const
{
    if (moves.isEmpty())
        return path;
    QString carried;
    if (!carrier().carry(path.string(), carried))
        return path;
    // When the carried text makes no valid relative path, the old value stays.
    return RelativePath::make(carried).value_or(path);
}

QList<RelativePath> OrganizeRelocation::paths(const QList<RelativePath>& paths) const
{
    const Carrier carry = carrier();
    QList<RelativePath> result;
    result.reserve(paths.size());
    QSet<RelativePath> seen;
    seen.reserve(paths.size());
    QString carried;
    for (const RelativePath& item : paths) {
        RelativePath value = item;
        if (carry.carry(item.string(), carried))
            value = RelativePath::make(carried).value_or(item);
        // Duplicates are judged after carrying: if "a" moves to "b", the list "a", "b" becomes
        // just "b", at the position of "a".
        if (seen.contains(value))
            continue;
        seen.insert(value);
        result.append(value);
    }
    return result;
}

// "2026/Alpen/x.mov" gives "2026/Alpen" and "Musik/a.wav" gives "Musik", while a year folder alone
// gives just itself. Empty parts are skipped, so doubled or leading slashes make no difference.
QString OrganizeRelocation::trip(const QString& path)
{
    const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return {};
    if (parts.size() > 1 && OrganizeLibrary::isYearFolder(parts.first()))
        return parts.at(0) + QLatin1Char('/') + parts.at(1);
    return parts.first();
}

std::optional<QString> OrganizeRelocation::tripFor(const QString& path) const
{
    QString carried;
    if (!carrier().carry(path, carried))
        return std::nullopt;
    return trip(carried);
}

// Order must be reversed because later moves may build on earlier ones. "A" to "B", "B/x" to "C"
// turns into "C" to "B/x", "B" to "A", which takes "C/f" back through "B/x/f" to "A/x/f".
OrganizeRelocation OrganizeRelocation::inverse() const
{
    const auto turned = [](const QList<Move>& list) {
        QList<Move> result;
        result.reserve(list.size());
        for (auto it = list.crbegin(); it != list.crend(); ++it)
            result.append({it->to, it->from});
        return result;
    };
    return OrganizeRelocation(turned(moves), turned(folders));
}

QList<OrganizeCleanup::Action> OrganizeRelocation::mirrorActions(const QString& root) const
{
    QList<OrganizeCleanup::Action> actions;
    for (const Move& folder : folders) {
        // Whatever stands there counts, a link that leads nowhere too.
        const QFileInfo there(detail_relocation::joined(root, folder.from));
        // `exists()` follows links and is false for a broken one, hence the second test.
        if (!there.exists() && !there.isSymLink())
            continue;
        OrganizeCleanup::Action action;
        action.kind = OrganizeCleanup::Action::Kind::move;
        action.place = root;
        action.path = folder.from;
        action.target = folder.to;
        action.merges = true;
        action.bytes = 0;
        actions.append(action);
    }
    return actions;
}

std::optional<QString> OrganizeRelocation::adventure(const std::optional<QString>& adventure,
                                                     const QList<RelativePath>& items) const
{
    if (!adventure)
        return std::nullopt;
    const Carrier carry = carrier();
    QString carried;
    if (carry.carry(*adventure, carried))
        return trip(carried);
    // The slash keeps "2026/Alpen/a" from counting as inside "2026/Alp".
    const QString inside = unicode::nfc(*adventure) + QLatin1Char('/');
    QSet<QString> trips;
    for (const RelativePath& item : items) {
        QString text;
        const bool changed = carry.carry(item.string(), text);
        const std::optional<RelativePath> value = changed ? RelativePath::make(text) : std::nullopt;
        const bool moves = value && *value != item;
        // Items that neither moved nor lie in the adventure folder have no say.
        if (!moves && !unicode::nfc(item.string()).startsWith(inside))
            continue;
        trips.insert(unicode::nfc(trip(changed ? text : item.string())));
        // Split items leave the adventure as it was: with "2026/Alpen", one item moved to
        // "2026/Tirol" and one left behind make two trips. Had all moved there, the result would
        // be "2026/Tirol". No item that counts also leaves it unchanged.
        if (trips.size() > 1)
            return adventure;
    }
    if (trips.size() == 1)
        return *trips.constBegin();
    return adventure;
}

Json OrganizeRelocation::Move::toJson() const
{
    return Json{{"from", from}, {"to", to}};
}

OrganizeRelocation::Move OrganizeRelocation::Move::fromJson(const Json& value)
{
    if (!value.is_object())
        throw DecodingError(QStringLiteral("Umzug ist kein Objekt"));
    return {json::required(value, "from").get<QString>(), json::required(value, "to").get<QString>()};
}

Json OrganizeRelocation::toJson() const
{
    const auto list = [](const QList<Move>& moves) {
        Json array = Json::array();
        for (const Move& move : moves)
            array.push_back(move.toJson());
        return array;
    };
    return Json{{"moves", list(moves)}, {"folders", list(folders)}};
}

OrganizeRelocation OrganizeRelocation::fromJson(const Json& value)
{
    if (!value.is_object())
        throw DecodingError(QStringLiteral("Umzugsliste ist kein Objekt"));
    const auto list = [&value](const char* key) {
        const Json& array = json::required(value, key);
        if (!array.is_array())
            throw DecodingError(QStringLiteral("Liste erwartet"));
        QList<Move> moves;
        moves.reserve(qsizetype(array.size()));
        for (const Json& move : array)
            moves.append(Move::fromJson(move));
        return moves;
    };
    QList<Move> moves = list("moves");
    QList<Move> folders = list("folders");
    return OrganizeRelocation(std::move(moves), std::move(folders));
}

size_t qHash(const OrganizeRelocation::Move& move, size_t seed) noexcept
{
    return qHashMulti(seed, move.from, move.to);
}

// The first hash seeds the second, so both lists and their order count, as in equality. The cached
// index stays out of it, since equal records may differ in whether they have one.
size_t qHash(const OrganizeRelocation& relocation, size_t seed) noexcept
{
    seed = qHashRange(relocation.moves.cbegin(), relocation.moves.cend(), seed);
    return qHashRange(relocation.folders.cbegin(), relocation.folders.cend(), seed);
}

} // namespace kelvast
