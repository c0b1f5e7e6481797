/*
 * Records which change ids are done or waiting and decides from that which inbox changes are to be
 * applied now. `macReceipt` reads the sealed record and merges the local one into it, and `plan`
 * sorts the changes of the inbox entries into those to apply, the expired and the untrusted.
 * `Receipt::record` then takes in the results and `writeReceipt` signs and stores them for the
 * next reading. `InboxCursor` remembers the last occasion between plans, so that waiting changes
 * are tried again only when something has changed.
 */
#include "tasks/WorkbenchReceipt.h"

#include "files/SafeWriter.h"

#include <algorithm>
#include <string>
#include <vector>

namespace kelvast::tasks::WorkbenchExchange {

namespace detail_workbench_receipt {

/// Seconds since 1970, the fraction cut off (towards the past).
qint64 seconds(const QDateTime& date)
{
    const qint64 ms = date.toMSecsSinceEpoch();
    // Division truncates towards zero, so times before 1970 are rounded by hand: 1500 ms give 1,
    // and -1500 ms give -(2499 / 1000) = -2, not -1.
    return ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
}

/// The date as the files carry it: whole seconds, UTC.
QDateTime wholeSecond(const QDateTime& date)
{
    return QDateTime::fromSecsSinceEpoch(seconds(date), Qt::UTC);
}

/// The id text of a change as the receipt keys it (json::uuidText: upper
/// case, without braces), written into the object's own room, so that looking
/// it up in the receipt's maps allocates nothing.
class IdText {
public:
    explicit IdText(const QUuid& id)
    {
        qsizetype at = 0;
        // Fills a group from its last digit to its first and moves `at` behind it: 0x1F with 4
        // digits becomes "001F".
        const auto hex = [&](quint32 value, int digits) {
            static constexpr char16_t digit[] = u"0123456789ABCDEF";
            for (int i = digits - 1; i >= 0; --i, value >>= 4)
                m_units[at + i] = digit[value & 0xF];
            at += digits;
        };
        hex(id.data1, 8);
        m_units[at++] = u'-';
        hex(id.data2, 4);
        m_units[at++] = u'-';
        hex(id.data3, 4);
        m_units[at++] = u'-';
        // The first two bytes of `data4` form the fourth group, high byte first: 0x8A and 0x3C
        // give "8A3C". The other six follow after the hyphen.
        hex(quint32(id.data4[0]) << 8 | id.data4[1], 4);
        m_units[at++] = u'-';
        for (int i = 2; i < 8; ++i)
            hex(id.data4[i], 2);
    }
    IdText(const IdText&) = delete;
    IdText& operator=(const IdText&) = delete;

    /// The text; valid while this object lives.
    QString text() const { return QString::fromRawData(reinterpret_cast<const QChar*>(m_units), 36); }

private:
    // 32 digits and 4 hyphens without a terminating zero, so the text must be read by its length.
    char16_t m_units[36];
};

/// A planned change with what it is sorted by: its time in whole seconds,
/// then its id text. Upper-case hexadecimal digits of fixed places sort as
/// the numbers they write, so the id's two halves (data1 to data3, then
/// data4, most significant first) sort as its text.
struct Planned {
    qint64 at;
    quint64 high;
    quint64 low;
    // Points into the caller's entries, which must stay unchanged until the plan has copied the
    // change out.
    const InboxChange* change;

    Planned(qint64 at, const InboxChange& change) : at(at), change(&change)
    {
        const QUuid& id = change.id;
        // `data1` fills the upper 32 bits, `data2` the next 16 and `data3` the lowest 16; the
        // casts widen before the shift, which would otherwise lose bits.
        high = quint64(id.data1) << 32 | quint64(id.data2) << 16 | id.data3;
        low = 0;
        for (const uchar byte : id.data4)
            low = low << 8 | byte;
    }
    bool operator<(const Planned& other) const
    {
        if (at != other.at)
            return at < other.at;
        return high != other.high ? high < other.high : low < other.low;
    }
};

void writeDates(team::TeamJsonWriter& writer, const DoneMap& dates)
{
    // Keys in byte order of their UTF-8 form, as the exchange form sorts them.
    std::vector<std::pair<std::string, QDateTime>> sorted;
    sorted.reserve(std::size_t(dates.size()));
    for (auto it = dates.cbegin(); it != dates.cend(); ++it)
        sorted.emplace_back(it.key().toStdString(), it.value());
    std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    writer.beginObject();
    for (const auto& [key, date] : sorted) {
        writer.key(key);
        writer.date(date);
    }
    writer.endObject();
}

DoneMap readDates(const Json& value)
{
    json::requireObject(value);
    DoneMap dates;
    // Keys are taken as they stand. Lookups use the upper-case id text, so a key in another
    // spelling is not found.
    for (const auto& [key, date] : value.items())
        dates.insert(QString::fromStdString(key), form::decodeDate(date));
    return dates;
}

} // namespace detail_workbench_receipt

bool Receipt::isDone(const QUuid& id) const
{
    return done.contains(json::uuidText(id));
}

Receipt Receipt::merging(const DoneMap& doneMap) const
{
    Receipt copy = *this;
    for (auto it = doneMap.cbegin(); it != doneMap.cend(); ++it) {
        // An id already done keeps its earlier date. One that is newly done leaves `waiting`, so
        // that it does not stand in both maps.
        if (copy.done.contains(it.key()))
            continue;
        copy.done.insert(it.key(), detail_workbench_receipt::wholeSecond(it.value()));
        copy.waiting.remove(it.key());
    }
    return copy;
}

void Receipt::record(const QList<QUuid>& applied, const QList<QUuid>& waitingIDs, const QDateTime& now)
{
    using namespace detail_workbench_receipt;
    const QDateTime at = wholeSecond(now);
    const qint64 nowSeconds = seconds(at);
    // Applied ids go first: one that is also in `waitingIDs` is then found done below and skipped.
    for (const QUuid& id : applied) {
        const QString text = json::uuidText(id);
        done.insert(text, at);
        waiting.remove(text);
    }
    for (const QUuid& id : waitingIDs) {
        const QString text = json::uuidText(id);
        if (done.contains(text))
            continue;
        // Keeps the time of the first wait. Taking `at` each time would restart the clock at every
        // call and `maxWait` would never be reached.
        const QDateTime since = waiting.value(text, at);
        // After more than `maxWait` seconds the change is given up and entered as done, though it
        // was not applied; `plan` then skips it and `confirmed` reports it. At exactly `maxWait`
        // it still waits.
        if (nowSeconds - seconds(since) > maxWait) {
            done.insert(text, at);
            waiting.remove(text);
        } else {
            waiting.insert(text, since);
        }
    }
    // `plan` expires changes older than `maxAge`, while done ids are kept for `receiptGrace`
    // longer. Dropped sooner, an id whose file still lies in the inbox could be planned a second
    // time.
    const qint64 horizon = nowSeconds - maxAge - receiptGrace;
    const auto expired = [horizon](const QDateTime& date) { return seconds(date) <= horizon; };
    done.removeIf([&](const auto& item) { return expired(item.value()); });
    waiting.removeIf([&](const auto& item) { return expired(item.value()); });
}

QByteArray Receipt::encode() const
{
    using namespace detail_workbench_receipt;
    team::TeamJsonWriter writer = form::writer();
    writer.beginObject();
    writer.key("done");
    writeDates(writer, done);
    writer.key("version");
    writer.integer(version);
    writer.key("waiting");
    writeDates(writer, waiting);
    writer.endObject();
    return writer.take();
}

Receipt Receipt::decode(const QByteArray& bytes)
{
    using namespace detail_workbench_receipt;
    const Json json = form::parse(bytes);
    json::requireObject(json);
    Receipt receipt;
    receipt.done = readDates(json::required(json, "done"));
    // Read but not judged here; `readReceipt` turns away a version other than `receiptVersion`.
    receipt.version = json::decodeInt64(json::required(json, "version"));
    receipt.waiting = readDates(json::required(json, "waiting"));
    return receipt;
}

size_t qHash(const Receipt& receipt, size_t seed) noexcept
{
    seed = qHashMulti(seed, receipt.version);
    for (const DoneMap* map : {&receipt.done, &receipt.waiting}) {
        // The size marks where each map begins: without it, one entry in `done` and the same entry
        // in `waiting` would hash alike.
        seed = qHashMulti(seed, map->size());
        for (auto it = map->cbegin(); it != map->cend(); ++it)
            seed = qHashMulti(seed, it.key(), it.value());
    }
    return seed;
}

QByteArray SealedReceipt::encode() const
{
    team::TeamJsonWriter writer = form::writer();
    writer.beginObject();
    writer.key("payload");
    form::writeBytes(writer, payload);
    writer.key("signature");
    form::writeBytes(writer, signature);
    writer.key("version");
    writer.integer(version);
    writer.endObject();
    return writer.take();
}

SealedReceipt SealedReceipt::decode(const QByteArray& bytes)
{
    const Json json = form::parse(bytes);
    json::requireObject(json);
    SealedReceipt sealed;
    // Kept as bytes, because the signature covers exactly these and not a receipt parsed and
    // encoded again.
    sealed.payload = form::decodeBytes(json::required(json, "payload"));
    sealed.signature = form::decodeBytes(json::required(json, "signature"));
    sealed.version = json::decodeInt64(json::required(json, "version"));
    return sealed;
}

std::optional<Receipt> readReceipt(const QString& library, const std::optional<PairingKey>& key)
{
    if (!key)
        return std::nullopt;
    const auto sealed = form::readFile<SealedReceipt>(library, receiptPath, maxReceiptBytes, receiptSealVersion);
    if (!sealed)
        return std::nullopt;
    // The seal first: bytes nobody with this code wrote are not even parsed.
    if (!key->isValidTaggedSignature(sealed->signature, QString::fromLatin1(PairingKey::receiptTag), sealed->payload))
        return std::nullopt;
    try {
        Receipt receipt = Receipt::decode(sealed->payload);
        // The seal's version went to `readFile` above; this is the separate version inside the
        // signed payload.
        if (receipt.version != receiptVersion)
            return std::nullopt;
        return receipt;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

Receipt macReceipt(const QString& library, const PairingKey& key, const DoneMap& localDone)
{
    // An absent or refused receipt counts as an empty one, so then only `localDone` keeps applied
    // changes from being planned again.
    return readReceipt(library, key).value_or(Receipt()).merging(localDone);
}

void writeReceipt(const Receipt& receipt, const PairingKey& key, const QString& library)
{
    SealedReceipt sealed;
    // Encoded once, so that the signed bytes and the stored bytes are the same. `readReceipt` must
    // use the same tag, or the signature does not match.
    sealed.payload = receipt.encode();
    sealed.signature = key.taggedSignature(QString::fromLatin1(PairingKey::receiptTag), sealed.payload);
    SafeWriter::replaceFile(library, QString::fromLatin1(receiptPath), sealed.encode());
}

size_t qHash(const Plan& plan, size_t seed) noexcept
{
    seed = qHashMulti(seed, plan.changes.size());
    for (const InboxChange& change : plan.changes)
        seed = qHash(change, seed);
    seed = qHashMulti(seed, plan.expired.size());
    for (const QUuid& id : plan.expired)
        seed = qHashMulti(seed, id);
    for (auto it = plan.untrusted.cbegin(); it != plan.untrusted.cend(); ++it)
        seed = qHashMulti(seed, it.key(), it.value());
    return seed;
}

Plan plan(const QList<InboxEntry>& entries, const Receipt& receipt, const QSet<QString>& legacy, const QDateTime& now,
          bool retryWaiting)
{
    using namespace detail_workbench_receipt;
    const qint64 nowSeconds = seconds(now);
    // Trusted entries come first, each group in its given order. A change found in both kinds of
    // file is thus taken from the trusted one, and its untrusted copy is skipped as seen.
    QList<const InboxEntry*> ordered;
    ordered.reserve(entries.size());
    qsizetype changeCount = 0;
    for (const InboxEntry& entry : entries) {
        changeCount += entry.changes.size();
        if (entry.trusted)
            ordered.push_back(&entry);
    }
    for (const InboxEntry& entry : entries)
        if (!entry.trusted)
            ordered.push_back(&entry);

    Plan result;
    QSet<QUuid> seen;
    seen.reserve(changeCount);
    std::vector<Planned> planned;
    for (const InboxEntry* entry : std::as_const(ordered)) {
        const bool isLegacy = legacy.contains(entry->id);
        for (const InboxChange& change : entry->changes) {
            const IdText id(change.id);
            // Borrows the buffer of `id` and serves for lookups only; a container that kept it as
            // a key would hold a dangling pointer after this round.
            const QString text = id.text();
            if (receipt.done.contains(text) || seen.contains(change.id))
                continue;
            // Changes of a legacy entry expire whether it is trusted or not, before age or waiting
            // is looked at.
            if (isLegacy) {
                seen.insert(change.id);
                result.expired.push_back(change.id);
                continue;
            }
            if (!entry->trusted) {
                // Counts changes per device name. The id is not marked as seen, so the same change
                // in two untrusted files counts twice.
                ++result.untrusted[entry->device];
                continue;
            }
            seen.insert(change.id);
            const qint64 at = seconds(change.at);
            if (at < nowSeconds - maxAge) {
                result.expired.push_back(change.id);
                continue;
            }
            // With `retryWaiting` a waiting change is planned again however long it has waited.
            // Without it, the change is left out of the plan altogether until it has waited more
            // than `maxWait`, and then expires.
            if (const auto since = receipt.waiting.constFind(text); since != receipt.waiting.cend()) {
                if (retryWaiting)
                    planned.emplace_back(at, change);
                else if (nowSeconds - seconds(*since) > maxWait)
                    result.expired.push_back(change.id);
                continue;
            }
            planned.emplace_back(at, change);
        }
    }
    // No two planned changes share an id, so the order is total.
    std::sort(planned.begin(), planned.end());
    result.changes.reserve(qsizetype(planned.size()));
    for (const Planned& p : planned)
        result.changes.push_back(*p.change);
    return result;
}

QStringList confirmed(const QList<InboxEntry>& entries, const Receipt& receipt)
{
    QStringList result;
    // Covers trusted and untrusted entries alike; an id found in two files is listed twice.
    for (const InboxEntry& entry : entries)
        for (const InboxChange& change : entry.changes)
            if (QString text = json::uuidText(change.id); receipt.done.contains(text))
                result.push_back(std::move(text));
    return result;
}

Plan InboxCursor::plan(const QList<InboxEntry>& entries, const Receipt& receipt, const QSet<QUuid>& known,
                       const QSet<QString>& legacy, const QDateTime& now)
{
    QSet<QString> files;
    for (const InboxEntry& entry : entries)
        if (entry.trusted)
            files.insert(entry.name);
    // Compared before `last` is overwritten. Waiting changes are retried on the first call, when
    // the set of trusted file names differs or when `known` differs. Names count, not entry ids,
    // so a file rewritten under its old name is no new occasion.
    const bool retry = !(last && last->files == files && last->known == known);
    last = Occasion{std::move(files), known};
    return WorkbenchExchange::plan(entries, receipt, legacy, now, retry);
}

void InboxCursor::settle(const QSet<QUuid>& known)
{
    // Replaces only the known ids and keeps the file names, so that the next `plan` does not take
    // the difference settled here for a reason to retry. Before the first `plan` there is nothing
    // to settle.
    if (last)
        last->known = known;
}

} // namespace kelvast::tasks::WorkbenchExchange
