#include "workflow/FileStamp.h"

#include <chrono>
#include <cstdlib>
#include <limits>
#include <string>

namespace kelvast {

namespace detail_filestamp {

constexpr qint64 msPerHour = 3'600'000;
constexpr qint64 msPerDay = 86'400'000;
constexpr qint64 julianDayOf1970 = 2'440'588;

/// Local wall-clock milliseconds since 1970 of a local time, read off its
/// date and time (no conversion).
qint64 wallMSecs(const QDateTime& local)
{
    return (local.date().toJulianDay() - julianDayOf1970) * msPerDay + local.time().msecsSinceStartOfDay();
}

/// The offset from UTC in force at a local wall-clock time, from the C
/// library's zone rules.
qint64 offsetAtWall(qint64 wall)
{
    const qint64 day = wall >= 0 ? wall / msPerDay : -((-wall + msPerDay - 1) / msPerDay);
    const QDateTime local(QDate::fromJulianDay(day + julianDayOf1970),
                          QTime::fromMSecsSinceStartOfDay(int(wall - day * msPerDay)), Qt::LocalTime);
    return wall - local.toMSecsSinceEpoch();
}

/// Milliseconds since 1970 of a local time. Converting asks the C library,
/// which looks at the zone file on every call; a library's files mostly
/// share a few hours, so each thread remembers the offset of the last hour
/// it converted, for the same "TZ" setting and for a second (so a changed
/// system zone is soon followed). An hour is taken only when the same
/// offset holds from an hour before it to an hour after it, so no change of
/// offset (and no skipped or repeated time) lies in it; other hours convert
/// one by one.
qint64 localToEpochMSecs(const QDateTime& local)
{
    struct Remembered {
        qint64 hour = std::numeric_limits<qint64>::min();
        qint64 offset = 0;
        std::chrono::steady_clock::time_point until;
        std::string zone;
        bool zoneSet = false;
    };
    thread_local Remembered remembered;
    const qint64 wall = wallMSecs(local);
    const qint64 hour = wall >= 0 ? wall / msPerHour : -((-wall + msPerHour - 1) / msPerHour);
    const auto now = std::chrono::steady_clock::now();
    const char* zone = std::getenv("TZ");
    if (remembered.hour == hour && now < remembered.until && remembered.zoneSet == (zone != nullptr)
        && (!zone || remembered.zone == zone))
        return wall - remembered.offset;
    const qint64 before = offsetAtWall((hour - 1) * msPerHour);
    const qint64 after = offsetAtWall((hour + 2) * msPerHour);
    if (before != after)
        return local.toMSecsSinceEpoch();
    remembered = {hour, before, now + std::chrono::seconds(1), zone ? std::string(zone) : std::string(),
                  zone != nullptr};
    return wall - before;
}

} // namespace detail_filestamp

FileStamp::FileStamp(qint64 size, const std::optional<QDateTime>& modified) : size(size)
{
    if (!modified || !modified->isValid())
        return;
    if (modified->timeSpec() == Qt::LocalTime)
        this->modified = double(detail_filestamp::localToEpochMSecs(*modified)) / 1000.0;
    else
        this->modified = json::secondsSince1970(*modified);
}

Json FileStamp::toJson() const
{
    Json j{{"size", size}};
    if (modified)
        j["modified"] = *modified;
    return j;
}

FileStamp FileStamp::fromJson(const Json& value)
{
    json::requireObject(value);
    FileStamp stamp;
    stamp.size = json::decodeInt64(json::required(value, "size"));
    if (const Json* modified = json::optionalMember(value, "modified")) {
        if (!modified->is_number())
            throw DecodingError(QStringLiteral("„modified“ ist keine Zahl"));
        stamp.modified = modified->get<double>();
    }
    return stamp;
}

size_t qHash(const FileStamp& stamp, size_t seed)
{
    seed = ::qHash(stamp.size, seed);
    if (!stamp.modified)
        return ::qHash(0, seed);
    // 0.0 and -0.0 are equal stamps, so they hash alike.
    const double seconds = *stamp.modified == 0 ? 0.0 : *stamp.modified;
    return qHashMulti(seed, 1, seconds);
}

namespace FileStampNumbers {

Json toJson(const FileStampCache<double>& cache)
{
    return cache.toJson([](const double& number) { return Json(number); });
}

FileStampCache<double> fromJson(const Json& value)
{
    return FileStampCache<double>::fromJson(value, [](const Json& number) {
        if (!number.is_number())
            throw DecodingError(QStringLiteral("Zahl erwartet"));
        return number.get<double>();
    });
}

} // namespace FileStampNumbers

} // namespace kelvast
