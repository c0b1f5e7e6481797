#include "library/MediaFactsTable.h"

#include "library/CompactIndex.h"

#include <limits>

namespace kelvast {

namespace detail_MediaFactsTable {

constexpr quint8 noDevice = 0;

static_assert(allDevices.size() < std::numeric_limits<quint8>::max());

} // namespace detail_MediaFactsTable

struct MediaFactsTable::Data : QSharedData {
    struct Record {
        QDateTime captured;
        quint32 camera = TextIndex::none;
        quint32 stage = TextIndex::none;
        quint8 kind = 0;
        quint8 device = detail_MediaFactsTable::noDevice;
        bool dated = false;
        bool edited = false;
    };

    PathIndex paths;
    QList<Record> records;
    // Each camera or stage text once; an adventure mostly has a few.
    TextIndex texts;

    Record record(const MediaFacts& facts)
    {
        Record r;
        if (facts.captured) {
            r.captured = *facts.captured;
            r.dated = true;
        }
        r.camera = texts.numberOf(facts.camera);
        r.stage = texts.numberOf(facts.stage);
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
        result.camera = texts.text(r.camera);
        result.isEdited = r.edited;
        result.stage = texts.text(r.stage);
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
        return texts.same(a.camera, other.texts, b.camera) && texts.same(a.stage, other.texts, b.stage);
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
    return m_data->paths.at(m_index);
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
    d->paths.reserve(size);
    d->records.reserve(size);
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
    const qsizetype index = data.paths.add(path);
    if (index < data.records.size())
        data.records[index] = data.record(facts);
    else
        data.records.push_back(data.record(facts));
}

bool MediaFactsTable::contains(const RelativePath& path) const
{
    return d && d->paths.indexOf(path) >= 0;
}

MediaFacts MediaFactsTable::value(const RelativePath& path, const MediaFacts& fallback) const
{
    const qsizetype index = d ? d->paths.indexOf(path) : -1;
    return index < 0 ? fallback : d->facts(index);
}

std::optional<QDateTime> MediaFactsTable::captured(const RelativePath& path) const
{
    const qsizetype index = d ? d->paths.indexOf(path) : -1;
    if (index < 0)
        return std::nullopt;
    const Data::Record& record = d->records.at(index);
    return record.dated ? std::optional<QDateTime>(record.captured) : std::nullopt;
}

MediaFactsTable::const_iterator MediaFactsTable::constFind(const RelativePath& path) const
{
    if (!d)
        return constEnd();
    const qsizetype index = d->paths.indexOf(path);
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
        const qsizetype j = other.d->paths.indexOf(d->paths.at(i));
        if (j < 0 || !d->sameFacts(i, *other.d, j))
            return false;
    }
    return true;
}

} // namespace kelvast
