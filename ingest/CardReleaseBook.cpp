/*
 * Decides whether a card counts as released and remembers which of its files were copied with
 * verification. `CardIdentity::make` condenses a file list into a signature, and `CardReleaseBook`
 * files one release per card id and compares that signature on every lookup and update. `update`
 * changes the book in memory only; it reaches the defaults when the caller calls `store`, and
 * `load` brings it back. `VerifiedCardCopies` works per file instead: it pairs a path with a stamp
 * of the file's state, and a stamp that no longer fits counts as no check at all.
 */
#include "ingest/CardReleaseBook.h"

#include "core/QuickXorHash.h"
#include "core/Unicode.h"
#include "platform/Defaults.h"

#include <QSet>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace kelvast {

namespace detail_cardreleasebook {

// A missing capture time becomes "-", so the field is never empty and differs from second 0. Plain
// division would round towards zero: -1500 ms must give -2, and -((1500 + 999) / 1000) does, while
// -1500 / 1000 gives -1. Signatures and stamps both contain this text, so a change here makes
// stored ones stop matching.
QString captureSeconds(const CardItem& item)
{
    if (!item.captured)
        return QStringLiteral("-");
    const qint64 ms = item.captured->toMSecsSinceEpoch();
    // Whole seconds, rounded down (also before 1970).
    const qint64 seconds = ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
    return QString::number(seconds);
}

QString twoDigits(int n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

// The type is tested first because get<T>() would quietly convert a fraction or a boolean. `what`
// serves only the error message.
template <typename T> T decodeInteger(const Json& value, const char* what)
{
    if (!value.is_number_integer())
        throw DecodingError(QStringLiteral("Ganze Zahl erwartet: ") + QLatin1String(what));
    return value.get<T>();
}

} // namespace detail_cardreleasebook

// Id and name stay out of the signature, so a renamed card with the same files keeps it. An empty
// list is allowed and gives the hash of no bytes with files = 0; `update` deals with that case.
CardIdentity CardIdentity::make(const QString& id, const QString& name, const QList<CardItem>& items)
{
    using namespace detail_cardreleasebook;
    CardIdentity identity;
    identity.id = id;
    identity.name = name;
    identity.files = items.size();
    QList<QString> lines;
    lines.reserve(items.size());
    for (const CardItem& item : items) {
        identity.bytes += item.size;
        // Composing the line makes the signature independent of the Unicode form in which a file
        // system reports the name.
        lines.push_back(unicode::nfc(item.path.string() + QLatin1Char('\t') + QString::number(item.size)
                                     + QLatin1Char('\t') + captureSeconds(item)));
    }
    // Sorting removes the influence of the scan order. It has to follow the composing, because
    // composed and decomposed names can sort differently.
    std::sort(lines.begin(), lines.end(),
              [](const QString& a, const QString& b) { return unicode::compareScalars(a, b) < 0; });
    const QByteArray bytes = lines.join(QLatin1Char('\n')).toUtf8();
    identity.signature = QuickXorHash::hash(bytes).hex();
    return identity;
}

Json CardIdentity::toJson() const
{
    return Json{{"id", id}, {"name", name}, {"files", files}, {"bytes", bytes}, {"signature", signature}};
}

// Errors of the JSON library are turned into DecodingError, so callers such as
// `CardReleaseBook::load` have one type to catch.
CardIdentity CardIdentity::fromJson(const Json& value)
{
    using namespace detail_cardreleasebook;
    try {
        if (!value.is_object())
            throw DecodingError(QStringLiteral("Objekt erwartet"));
        CardIdentity identity;
        identity.id = json::required(value, "id").get<QString>();
        identity.name = json::required(value, "name").get<QString>();
        identity.files = decodeInteger<qint64>(json::required(value, "files"), "files");
        identity.bytes = decodeInteger<qint64>(json::required(value, "bytes"), "bytes");
        identity.signature = json::required(value, "signature").get<QString>();
        return identity;
    } catch (const nlohmann::json::exception& e) {
        throw DecodingError(QString::fromUtf8(e.what()));
    }
}

size_t qHash(const CardIdentity& i, size_t seed)
{
    return qHashMulti(seed, i.id, i.name, i.files, i.bytes, i.signature);
}

// Answers an empty text when the calendar cannot split the time into parts.
QString CardRelease::timeLabel(const QDateTime& time, const QDateTime& now, const Calendar& calendar)
{
    using namespace detail_cardreleasebook;
    const auto parts = calendar.components(time);
    if (!parts)
        return {};
    const QString clock = twoDigits(parts->hour) + QLatin1Char(':') + twoDigits(parts->minute);
    if (calendar.isSameDay(time, now))
        return clock;
    return twoDigits(parts->day) + QLatin1Char('.') + twoDigits(parts->month) + QStringLiteral("., ") + clock;
}

Json CardRelease::toJson() const
{
    return Json{{"card", card.toJson()}, {"releasedAt", json::secondsSince2001(releasedAt)}};
}

CardRelease CardRelease::fromJson(const Json& value)
{
    if (!value.is_object())
        throw DecodingError(QStringLiteral("Objekt erwartet"));
    CardRelease release;
    release.card = CardIdentity::fromJson(json::required(value, "card"));
    release.releasedAt = json::decodeSeconds2001(json::required(value, "releasedAt"));
    return release;
}

size_t qHash(const CardRelease& r, size_t seed)
{
    return qHashMulti(seed, r.card, r.releasedAt.toMSecsSinceEpoch());
}

// Only the signature decides once the id is found: the same card with one file more, less or
// changed in size or capture second has no release.
std::optional<CardRelease> CardReleaseBook::release(const CardIdentity& card) const
{
    const auto found = releases.constFind(card.id);
    if (found == releases.constEnd() || found->card.signature != card.signature)
        return std::nullopt;
    return *found;
}

// Compares the stored entry with the card as it is now and reports what changed, so the caller can
// tell whether there is anything to store or announce.
CardReleaseBook::Change CardReleaseBook::update(const CardIdentity& card, CardSafety::ReleaseCheck check,
                                                const QDateTime& now)
{
    const auto found = releases.constFind(card.id);
    const bool exists = found != releases.constEnd();
    const bool matches = exists && found->card.signature == card.signature;
    // With no files there is nothing that could have been secured, so an empty card is never
    // entered, and an entry it still has is removed.
    if (check == CardSafety::ReleaseCheck::release && card.files <= 0)
        check = CardSafety::ReleaseCheck::revoke;
    switch (check) {
    case CardSafety::ReleaseCheck::release: {
        // A repeated release of the same files keeps the first releasedAt.
        if (matches)
            return Change::unchanged();
        // The insert replaces an entry for an earlier file list under the same id, which keeps the
        // book at one release per card.
        CardRelease release{card, now};
        releases.insert(card.id, release);
        return Change::released(release);
    }
    case CardSafety::ReleaseCheck::pending:
        // An unfinished check is no reason to drop a release for the same files. An entry whose
        // signature differs describes files that are no longer what the card holds, so it goes at
        // once.
        if (exists && !matches) {
            releases.remove(card.id);
            return Change::revoked();
        }
        return Change::unchanged();
    case CardSafety::ReleaseCheck::revoke:
        // Here the signature does not matter: whatever is filed under the id is removed.
        if (exists) {
            releases.remove(card.id);
            return Change::revoked();
        }
        return Change::unchanged();
    }
    return Change::unchanged();
}

QList<CardRelease> CardReleaseBook::recent(const QDateTime& since) const
{
    QList<CardRelease> list;
    for (const CardRelease& r : releases)
        if (r.releasedAt >= since)
            list.push_back(r);
    // A QHash has no stable order, so the card id settles equal times and the list comes out the
    // same on every run.
    std::sort(list.begin(), list.end(), [](const CardRelease& a, const CardRelease& b) {
        if (a.releasedAt != b.releasedAt)
            return a.releasedAt > b.releasedAt;
        return unicode::compareCodePoints(a.card.id, b.card.id) < 0;
    });
    return list;
}

// Needs one pass and no sorting. Its comparison must stay in step with the one in `recent`.
std::optional<CardRelease> CardReleaseBook::latest() const
{
    // The first of `recent` over all time: the newest, of equal times the
    // smallest card id.
    std::optional<CardRelease> best;
    for (const CardRelease& r : releases) {
        if (!best || r.releasedAt > best->releasedAt
            || (r.releasedAt == best->releasedAt && unicode::compareCodePoints(r.card.id, best->card.id) < 0))
            best = r;
    }
    return best;
}

Json CardReleaseBook::toJson() const
{
    Json map = Json::object();
    for (auto it = releases.constBegin(); it != releases.constEnd(); ++it)
        map[it.key().toStdString()] = it->toJson();
    return Json{{"releases", map}};
}

// One bad entry refuses the whole book; there is no partial result.
CardReleaseBook CardReleaseBook::fromJson(const Json& value)
{
    try {
        if (!value.is_object())
            throw DecodingError(QStringLiteral("Objekt erwartet"));
        const Json& map = json::required(value, "releases");
        if (!map.is_object())
            throw DecodingError(QStringLiteral("\"releases\" ist kein Objekt"));
        CardReleaseBook book;
        for (auto it = map.begin(); it != map.end(); ++it) {
            const QString id = QString::fromStdString(it.key());
            CardRelease release = CardRelease::fromJson(it.value());
            if (release.card.id != id)
                throw DecodingError(QStringLiteral("Freigabe unter fremder Kennung: ") + id);
            book.releases.insert(id, std::move(release));
        }
        return book;
    } catch (const nlohmann::json::exception& e) {
        throw DecodingError(QString::fromUtf8(e.what()));
    }
}

QByteArray CardReleaseBook::encoded() const
{
    return json::compact(toJson());
}

CardReleaseBook CardReleaseBook::decoded(const QByteArray& bytes)
{
    return fromJson(json::parse(bytes));
}

// A key that was never written gives an empty book and sets nothing aside; only a value that is
// present but unreadable gets that far.
CardReleaseBook CardReleaseBook::load(platform::Defaults& defaults, const QDateTime& now)
{
    const QString key = defaultsKey();
    if (!defaults.contains(key))
        return {};
    const auto data = defaults.data(key);
    // Absent data means that the key holds a value of another type, which takes the same way as
    // undecodable bytes.
    if (data) {
        try {
            return decoded(*data);
        } catch (const DecodingError&) {
        }
    }
    // Unreadable (or of another type): a copy is kept aside (once for the
    // same bytes), the value stays under its key until the book changes, and
    // nothing is released from it.
    defaults.keepAside(key, now);
    return {};
}

void CardReleaseBook::store(platform::Defaults& defaults) const
{
    defaults.setData(defaultsKey(), encoded());
}

size_t qHash(const CardReleaseBook::Change& c, size_t seed)
{
    size_t h = qHashMulti(seed, int(c.which));
    return c.release ? qHash(*c.release, h) : h;
}

// Size 2048, capture at 1500 ms, change time (1700, 42) and inode 77 give
// "2048|1|1700.000000042|77". The tail is written only when both inode and change time are known.
// It catches a file that was replaced by one of equal size and capture second.
QString VerifiedCardCopies::stamp(const CardItem& item)
{
    QString text = QString::number(item.size) + QLatin1Char('|') + detail_cardreleasebook::captureSeconds(item);
    if (item.inode && item.changed)
        text += QLatin1Char('|') + QString::number(item.changed->first) + QLatin1Char('.')
            + QStringLiteral("%1").arg(item.changed->second, 9, 10, QLatin1Char('0')) + QLatin1Char('|')
            + QString::number(*item.inode);
    return text;
}

// Returns an extended copy and leaves this object as it is. An item recorded before gets its
// present stamp.
VerifiedCardCopies VerifiedCardCopies::recording(const QList<CardItem>& items) const
{
    VerifiedCardCopies copy = *this;
    for (const CardItem& item : items)
        if (!item.isBlocked)
            copy.entries.insert(item.path.string(), stamp(item));
    return copy;
}

CardSafety::Contents VerifiedCardCopies::contentChecks(const QList<CardItem>& items) const
{
    // The entries are keyed by the exact name on the card; the checks by
    // path, where two spellings of one name are one key. Such a key never
    // counts as checked: one file's copy must not vouch for the other.
    QHash<RelativePath, QString> spelling;
    QSet<RelativePath> twins;
    // Blocked items take part in this pass on purpose: a blocked twin also disqualifies the path.
    // The second loop may start only when every spelling has been seen, since the twin can come
    // last.
    for (const CardItem& item : items) {
        const auto found = spelling.constFind(item.path);
        if (found == spelling.constEnd())
            spelling.insert(item.path, item.path.string());
        else if (*found != item.path.string())
            twins.insert(item.path);
    }
    CardSafety::Contents checks;
    for (const CardItem& item : items) {
        if (item.isBlocked || twins.contains(item.path))
            continue;
        const auto found = entries.constFind(item.path.string());
        // A stamp that differs adds no entry, so the file counts as unchecked and not as
        // different.
        if (found != entries.constEnd() && *found == stamp(item))
            checks.insert(item.path, CardSafety::ContentCheck::identical);
    }
    return checks;
}

// Drops the entries of files that have left the card or changed, which keeps the table from
// growing without end. The result holds nothing for files outside `items`.
VerifiedCardCopies VerifiedCardCopies::keeping(const QList<CardItem>& items) const
{
    VerifiedCardCopies kept;
    for (const CardItem& item : items) {
        const auto found = entries.constFind(item.path.string());
        if (found != entries.constEnd() && *found == stamp(item))
            kept.entries.insert(found.key(), *found);
    }
    return kept;
}

Json VerifiedCardCopies::toJson() const
{
    Json map = Json::object();
    for (auto it = entries.constBegin(); it != entries.constEnd(); ++it)
        map[it.key().toStdString()] = it->toStdString();
    return Json{{"entries", map}};
}

// A value that is not a text makes get<QString>() throw, which refuses the whole table.
VerifiedCardCopies VerifiedCardCopies::fromJson(const Json& value)
{
    try {
        if (!value.is_object())
            throw DecodingError(QStringLiteral("Objekt erwartet"));
        const Json& map = json::required(value, "entries");
        if (!map.is_object())
            throw DecodingError(QStringLiteral("\"entries\" ist kein Objekt"));
        VerifiedCardCopies copies;
        for (auto it = map.begin(); it != map.end(); ++it)
            copies.entries.insert(QString::fromStdString(it.key()), it.value().get<QString>());
        return copies;
    } catch (const nlohmann::json::exception& e) {
        throw DecodingError(QString::fromUtf8(e.what()));
    }
}

} // namespace kelvast
