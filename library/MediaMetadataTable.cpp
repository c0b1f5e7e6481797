#include "library/MediaMetadataTable.h"

#include "library/CompactIndex.h"

#include <QList>

#include <utility>

namespace kelvast {

namespace detail_MediaMetadataTable {

/// How a record holds its capture time.
enum class Time : quint8 {
    none, ///< no capture time
    utc, ///< milliseconds since 1970, in UTC
    offset, ///< milliseconds since 1970, at a fixed offset from UTC
    local, ///< the wall-clock time as milliseconds since 1970 read in UTC, in local time
    other, ///< kept whole beside the records (a time zone, an invalid time)
};

QDateTime remade(Time kind, qint64 msecs, qint32 offset)
{
    switch (kind) {
    case Time::utc:
        return QDateTime::fromMSecsSinceEpoch(msecs, Qt::UTC);
    case Time::offset:
        return QDateTime::fromMSecsSinceEpoch(msecs, Qt::OffsetFromUTC, offset);
    case Time::local: {
        const QDateTime wall = QDateTime::fromMSecsSinceEpoch(msecs, Qt::UTC);
        return QDateTime(wall.date(), wall.time(), Qt::LocalTime);
    }
    case Time::none:
    case Time::other:
        break;
    }
    return QDateTime();
}

// Whether `made` answers every question as `time` does, so it may stand for it.
bool standsFor(const QDateTime& made, const QDateTime& time)
{
    return made.isValid() && time.isValid() && made.timeSpec() == time.timeSpec() && made.date() == time.date()
        && made.time() == time.time() && made.offsetFromUtc() == time.offsetFromUtc()
        && made.toMSecsSinceEpoch() == time.toMSecsSinceEpoch();
}

} // namespace detail_MediaMetadataTable

struct MediaMetadataTable::Data : QSharedData {
    using Time = detail_MediaMetadataTable::Time;

    // 28 bytes: the milliseconds in two halves keep the record 4-aligned.
    struct Record {
        quint32 msecsLow = 0;
        qint32 msecsHigh = 0;
        /// Seconds from UTC (`offset`), or the time's number in `otherTimes` (`other`).
        qint32 offset = 0;
        quint32 make = TextIndex::none;
        quint32 model = TextIndex::none;
        quint32 software = TextIndex::none;
        Time time = Time::none;

        qint64 msecs() const { return qint64((quint64(quint32(msecsHigh)) << 32) | quint64(msecsLow)); }
        void setMsecs(qint64 value)
        {
            msecsLow = quint32(quint64(value) & 0xffffffffu);
            msecsHigh = qint32(quint32(quint64(value) >> 32));
        }
    };

    PathIndex paths;
    QList<Record> records;
    TextIndex texts;
    QList<QDateTime> otherTimes;

    void setTime(Record& r, const std::optional<QDateTime>& captured)
    {
        using namespace detail_MediaMetadataTable;
        r.time = Time::none;
        if (!captured)
            return;
        const QDateTime& time = *captured;
        if (time.isValid()) {
            switch (time.timeSpec()) {
            case Qt::UTC:
                r.time = Time::utc;
                r.setMsecs(time.toMSecsSinceEpoch());
                break;
            case Qt::OffsetFromUTC:
                r.time = Time::offset;
                r.setMsecs(time.toMSecsSinceEpoch());
                r.offset = time.offsetFromUtc();
                break;
            case Qt::LocalTime:
                r.time = Time::local;
                r.setMsecs(QDateTime(time.date(), time.time(), Qt::UTC).toMSecsSinceEpoch());
                break;
            case Qt::TimeZone:
                break;
            }
            if (r.time != Time::none && standsFor(remade(r.time, r.msecs(), r.offset), time))
                return;
        }
        r.time = Time::other;
        r.setMsecs(0);
        r.offset = qint32(otherTimes.size());
        otherTimes.push_back(time);
    }

    std::optional<QDateTime> captured(const Record& r) const
    {
        if (r.time == Time::none)
            return std::nullopt;
        if (r.time == Time::other)
            return otherTimes.at(r.offset);
        return detail_MediaMetadataTable::remade(r.time, r.msecs(), r.offset);
    }

    Record record(const MediaMetadata& metadata)
    {
        Record r;
        setTime(r, metadata.captured);
        r.make = texts.numberOf(metadata.make);
        r.model = texts.numberOf(metadata.model);
        r.software = texts.numberOf(metadata.software);
        return r;
    }

    MediaMetadata metadata(qsizetype index) const
    {
        const Record& r = records.at(index);
        return MediaMetadata{captured(r), texts.text(r.make), texts.text(r.model), texts.text(r.software)};
    }

    // Whether record `index` holds the value of `other`'s record
    // `otherIndex`, as MediaMetadata would compare them.
    bool sameMetadata(qsizetype index, const Data& other, qsizetype otherIndex) const
    {
        const Record& a = records.at(index);
        const Record& b = other.records.at(otherIndex);
        if ((a.time == Time::none) != (b.time == Time::none))
            return false;
        const bool sameRecordedTime = a.time == b.time && a.time != Time::other && a.msecsLow == b.msecsLow
            && a.msecsHigh == b.msecsHigh && a.offset == b.offset;
        if (!sameRecordedTime && captured(a) != other.captured(b))
            return false;
        return texts.same(a.make, other.texts, b.make) && texts.same(a.model, other.texts, b.model)
            && texts.same(a.software, other.texts, b.software);
    }

    void insert(const RelativePath& path, const MediaMetadata& metadata)
    {
        const qsizetype index = paths.add(path);
        if (index < records.size())
            records[index] = record(metadata);
        else
            records.push_back(record(metadata));
    }
};

const MediaMetadata& MediaMetadataTable::const_iterator::metadata() const
{
    if (!m_metadata)
        m_metadata = m_data->metadata(m_index);
    return *m_metadata;
}

const RelativePath& MediaMetadataTable::const_iterator::key() const
{
    return m_data->paths.at(m_index);
}

MediaMetadataTable::const_iterator& MediaMetadataTable::const_iterator::operator++()
{
    ++m_index;
    m_metadata.reset();
    return *this;
}

MediaMetadataTable::const_iterator MediaMetadataTable::const_iterator::operator++(int)
{
    const_iterator before = *this;
    ++*this;
    return before;
}

MediaMetadataTable::MediaMetadataTable() = default;
MediaMetadataTable::MediaMetadataTable(const MediaMetadataTable&) = default;
MediaMetadataTable::MediaMetadataTable(MediaMetadataTable&&) noexcept = default;
MediaMetadataTable& MediaMetadataTable::operator=(const MediaMetadataTable&) = default;
MediaMetadataTable& MediaMetadataTable::operator=(MediaMetadataTable&&) noexcept = default;
MediaMetadataTable::~MediaMetadataTable() = default;

MediaMetadataTable::MediaMetadataTable(const QHash<RelativePath, MediaMetadata>& hash)
{
    if (hash.isEmpty())
        return;
    reserve(hash.size());
    for (auto it = hash.constBegin(); it != hash.constEnd(); ++it)
        d->insert(it.key(), it.value());
}

qsizetype MediaMetadataTable::size() const
{
    return d ? d->records.size() : 0;
}

void MediaMetadataTable::reserve(qsizetype size)
{
    if (!d)
        d.reset(new Data);
    d->paths.reserve(size);
    d->records.reserve(size);
}

void MediaMetadataTable::squeeze()
{
    if (!d)
        return;
    d->paths.squeeze();
    d->records.squeeze();
    d->otherTimes.squeeze();
}

void MediaMetadataTable::clear()
{
    d.reset();
}

void MediaMetadataTable::insert(const RelativePath& path, const MediaMetadata& metadata)
{
    if (!d)
        d.reset(new Data);
    d->insert(path, metadata);
}

bool MediaMetadataTable::contains(const RelativePath& path) const
{
    return d && d->paths.indexOf(path) >= 0;
}

MediaMetadata MediaMetadataTable::value(const RelativePath& path, const MediaMetadata& fallback) const
{
    const qsizetype index = d ? d->paths.indexOf(path) : -1;
    return index < 0 ? fallback : d->metadata(index);
}

MediaMetadataTable::const_iterator MediaMetadataTable::constFind(const RelativePath& path) const
{
    if (!d)
        return constEnd();
    const qsizetype index = d->paths.indexOf(path);
    return const_iterator(d.constData(), index < 0 ? d->records.size() : index);
}

MediaMetadataTable::const_iterator MediaMetadataTable::constBegin() const
{
    return const_iterator(d.constData(), 0);
}

MediaMetadataTable::const_iterator MediaMetadataTable::constEnd() const
{
    return const_iterator(d.constData(), size());
}

bool MediaMetadataTable::operator==(const MediaMetadataTable& other) const
{
    if (size() != other.size())
        return false;
    if (d == other.d || size() == 0)
        return true;
    for (qsizetype i = 0; i < d->records.size(); ++i) {
        const qsizetype j = other.d->paths.indexOf(d->paths.at(i));
        if (j < 0 || !d->sameMetadata(i, *other.d, j))
            return false;
    }
    return true;
}

} // namespace kelvast
