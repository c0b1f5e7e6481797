#include "library/MediaFactsTable.h"

#include <QHashFunctions>

#include <limits>

namespace kelvast {

namespace detail_MediaFactsTable {

// A text number 0 stands for "no text"; n for the table's text n - 1.
constexpr quint32 noText = 0;
constexpr quint8 noDevice = 0;
constexpr quint32 freeSlot = 0;

static_assert(allDevices.size() < std::numeric_limits<quint8>::max());

} // namespace detail_MediaFactsTable

struct MediaFactsTable::Data : QSharedData {
    struct Record {
        QDateTime captured;
        quint32 camera = detail_MediaFactsTable::noText;
        quint32 stage = detail_MediaFactsTable::noText;
        quint8 kind = 0;
        quint8 device = detail_MediaFactsTable::noDevice;
        bool dated = false;
        bool edited = false;
    };

    QList<RelativePath> keys;
    QList<Record> records;
    // Each camera or stage text once. An adventure mostly has a few: they
    // are looked up one by one until there are many, then by a table.
    QList<QString> texts;
    QHash<QString, quint32> textNumbers;
    static constexpr qsizetype fewTexts = 16;
    // Record numbers + 1 by the paths' hashes, open addressing; a power of
    // two long, at most half full.
    QList<quint32> buckets;

    static size_t hashOf(const RelativePath& path) { return qHash(path, 0); }

    qsizetype indexOf(const RelativePath& path) const
    {
        if (buckets.isEmpty())
            return -1;
        const size_t mask = size_t(buckets.size()) - 1;
        for (size_t at = hashOf(path) & mask;; at = (at + 1) & mask) {
            const quint32 slot = buckets.at(qsizetype(at));
            if (slot == detail_MediaFactsTable::freeSlot)
                return -1;
            if (keys.at(qsizetype(slot - 1)) == path)
                return qsizetype(slot - 1);
        }
    }

    void place(qsizetype index)
    {
        const size_t mask = size_t(buckets.size()) - 1;
        size_t at = hashOf(keys.at(index)) & mask;
        while (buckets.at(qsizetype(at)) != detail_MediaFactsTable::freeSlot)
            at = (at + 1) & mask;
        buckets[qsizetype(at)] = quint32(index + 1);
    }

    void makeRoomFor(qsizetype count)
    {
        qsizetype wanted = 16;
        while (wanted < 2 * count)
            wanted *= 2;
        if (buckets.size() >= wanted)
            return;
        buckets.fill(detail_MediaFactsTable::freeSlot, wanted);
        for (qsizetype i = 0; i < keys.size(); ++i)
            place(i);
    }

    quint32 numberOf(const std::optional<QString>& text)
    {
        if (!text)
            return detail_MediaFactsTable::noText;
        if (texts.size() <= fewTexts) {
            for (qsizetype i = 0; i < texts.size(); ++i)
                if (texts.at(i) == *text)
                    return quint32(i + 1);
        } else {
            if (textNumbers.isEmpty())
                for (qsizetype i = 0; i < texts.size(); ++i)
                    textNumbers.insert(texts.at(i), quint32(i + 1));
            auto known = textNumbers.constFind(*text);
            if (known != textNumbers.constEnd())
                return *known;
        }
        texts.push_back(*text);
        const quint32 number = quint32(texts.size());
        if (!textNumbers.isEmpty())
            textNumbers.insert(*text, number);
        return number;
    }

    std::optional<QString> text(quint32 number) const
    {
        if (number == detail_MediaFactsTable::noText)
            return std::nullopt;
        return texts.at(qsizetype(number - 1));
    }

    Record record(const MediaFacts& facts)
    {
        Record r;
        if (facts.captured) {
            r.captured = *facts.captured;
            r.dated = true;
        }
        r.camera = numberOf(facts.camera);
        r.stage = numberOf(facts.stage);
        r.kind = quint8(facts.kind);
        r.device = facts.device ? quint8(int(*facts.device) + 1) : detail_MediaFactsTable::noDevice;
        r.edited = facts.isEdited;
        return r;
    }

    MediaFacts facts(qsizetype index) const
    {
        const Record& r = records.at(index);
        MediaFacts result;
        result.kind = MediaKind(r.kind);
        if (r.dated)
            result.captured = r.captured;
        if (r.device != detail_MediaFactsTable::noDevice)
            result.device = Device(r.device - 1);
        result.camera = text(r.camera);
        result.isEdited = r.edited;
        result.stage = text(r.stage);
        return result;
    }

    // Whether record `index` holds the same facts as `other`'s record
    // `otherIndex`, as MediaFacts would compare them.
    bool sameFacts(qsizetype index, const Data& other, qsizetype otherIndex) const
    {
        const Record& a = records.at(index);
        const Record& b = other.records.at(otherIndex);
        if (a.kind != b.kind || a.device != b.device || a.dated != b.dated || a.edited != b.edited)
            return false;
        if (a.dated && !(a.captured == b.captured))
            return false;
        return sameText(a.camera, other, b.camera) && sameText(a.stage, other, b.stage);
    }

    bool sameText(quint32 number, const Data& other, quint32 otherNumber) const
    {
        if ((number == detail_MediaFactsTable::noText) != (otherNumber == detail_MediaFactsTable::noText))
            return false;
        return number == detail_MediaFactsTable::noText
            || texts.at(qsizetype(number - 1)) == other.texts.at(qsizetype(otherNumber - 1));
    }
};

const MediaFacts& MediaFactsTable::const_iterator::facts() const
{
    if (!m_facts)
        m_facts = m_data->facts(m_index);
    return *m_facts;
}

const RelativePath& MediaFactsTable::const_iterator::key() const
{
    return m_data->keys.at(m_index);
}

MediaFactsTable::const_iterator& MediaFactsTable::const_iterator::operator++()
{
    ++m_index;
    m_facts.reset();
    return *this;
}

MediaFactsTable::const_iterator MediaFactsTable::const_iterator::operator++(int)
{
    const_iterator before = *this;
    ++*this;
    return before;
}

MediaFactsTable::MediaFactsTable() = default;
MediaFactsTable::MediaFactsTable(const MediaFactsTable&) = default;
MediaFactsTable::MediaFactsTable(MediaFactsTable&&) noexcept = default;
MediaFactsTable& MediaFactsTable::operator=(const MediaFactsTable&) = default;
MediaFactsTable& MediaFactsTable::operator=(MediaFactsTable&&) noexcept = default;
MediaFactsTable::~MediaFactsTable() = default;

qsizetype MediaFactsTable::size() const
{
    return d ? d->records.size() : 0;
}

void MediaFactsTable::reserve(qsizetype size)
{
    if (!d)
        d.reset(new Data);
    d->keys.reserve(size);
    d->records.reserve(size);
    d->makeRoomFor(size);
}

void MediaFactsTable::clear()
{
    d.reset();
}

void MediaFactsTable::insert(const RelativePath& path, const MediaFacts& facts)
{
    if (!d)
        d.reset(new Data);
    Data& data = *d;
    const qsizetype known = data.indexOf(path);
    if (known >= 0) {
        data.records[known] = data.record(facts);
        return;
    }
    data.makeRoomFor(data.keys.size() + 1);
    data.keys.push_back(path);
    data.records.push_back(data.record(facts));
    data.place(data.keys.size() - 1);
}

bool MediaFactsTable::contains(const RelativePath& path) const
{
    return d && d->indexOf(path) >= 0;
}

MediaFacts MediaFactsTable::value(const RelativePath& path, const MediaFacts& fallback) const
{
    const qsizetype index = d ? d->indexOf(path) : -1;
    return index < 0 ? fallback : d->facts(index);
}

std::optional<QDateTime> MediaFactsTable::captured(const RelativePath& path) const
{
    const qsizetype index = d ? d->indexOf(path) : -1;
    if (index < 0)
        return std::nullopt;
    const Data::Record& record = d->records.at(index);
    return record.dated ? std::optional<QDateTime>(record.captured) : std::nullopt;
}

MediaFactsTable::const_iterator MediaFactsTable::constFind(const RelativePath& path) const
{
    if (!d)
        return constEnd();
    const qsizetype index = d->indexOf(path);
    return const_iterator(d.constData(), index < 0 ? d->records.size() : index);
}

MediaFactsTable::const_iterator MediaFactsTable::constBegin() const
{
    return const_iterator(d.constData(), 0);
}

MediaFactsTable::const_iterator MediaFactsTable::constEnd() const
{
    return const_iterator(d.constData(), size());
}

bool MediaFactsTable::operator==(const MediaFactsTable& other) const
{
    if (size() != other.size())
        return false;
    if (d == other.d || size() == 0)
        return true;
    for (qsizetype i = 0; i < d->records.size(); ++i) {
        const qsizetype j = other.d->indexOf(d->keys.at(i));
        if (j < 0 || !d->sameFacts(i, *other.d, j))
            return false;
    }
    return true;
}

} // namespace kelvast
