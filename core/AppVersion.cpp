#include "core/AppVersion.h"

#include <QHashFunctions>

#include <limits>

namespace kelvast {

namespace detail_appversion {

// A whole decimal number as the standard integer parser reads it: an
// optional sign, then ASCII digits only, within the signed 64-bit range.
std::optional<qint64> parseInteger(QStringView text)
{
    if (text.isEmpty())
        return std::nullopt;
    bool negative = false;
    if (text.front() == QLatin1Char('+') || text.front() == QLatin1Char('-')) {
        negative = text.front() == QLatin1Char('-');
        text = text.mid(1);
    }
    if (text.isEmpty())
        return std::nullopt;
    // Accumulate as a negative number, whose range is one larger.
    constexpr qint64 minimum = std::numeric_limits<qint64>::min();
    qint64 value = 0;
    for (QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
        const int digit = c.unicode() - '0';
        if (value < (minimum + digit) / 10)
            return std::nullopt;
        value = value * 10 - digit;
    }
    if (!negative) {
        if (value == minimum)
            return std::nullopt;
        value = -value;
    }
    return value;
}

qint64 partAt(const QList<qint64>& parts, qsizetype index)
{
    return index < parts.size() ? parts[index] : 0;
}

} // namespace detail_appversion

std::optional<AppVersion> AppVersion::fromString(const QString& text)
{
    AppVersion version;
    for (QStringView piece : QStringView(text).split(QLatin1Char('.'), Qt::SkipEmptyParts)) {
        const auto number = detail_appversion::parseInteger(piece);
        if (!number)
            return std::nullopt;
        version.parts.push_back(*number);
    }
    if (version.parts.isEmpty())
        return std::nullopt;
    return version;
}

qint64(AppVersion::major)() const
{
    return detail_appversion::partAt(parts, 0);
}

qint64(AppVersion::minor)() const
{
    return detail_appversion::partAt(parts, 1);
}

bool AppVersion::operator==(const AppVersion& other) const
{
    return (*this <=> other) == std::strong_ordering::equal;
}

std::strong_ordering AppVersion::operator<=>(const AppVersion& other) const
{
    const qsizetype count = std::max(parts.size(), other.parts.size());
    for (qsizetype i = 0; i < count; ++i) {
        const qint64 a = detail_appversion::partAt(parts, i);
        const qint64 b = detail_appversion::partAt(other.parts, i);
        if (a != b)
            return a <=> b;
    }
    return std::strong_ordering::equal;
}

size_t qHash(const AppVersion& version, size_t seed)
{
    qsizetype count = version.parts.size();
    while (count > 0 && version.parts[count - 1] == 0)
        --count;
    QtPrivate::QHashCombine combine;
    seed = combine(seed, count);
    for (qsizetype i = 0; i < count; ++i)
        seed = combine(seed, version.parts[i]);
    return seed;
}

namespace WhatsNew {

bool shouldShow(const std::optional<QString>& lastSeen, const QString& current)
{
    if (!lastSeen)
        return false;
    const auto seen = AppVersion::fromString(*lastSeen);
    const auto now = AppVersion::fromString(current);
    if (!seen || !now)
        return false;
    if ((seen->major)() != (now->major)())
        return (seen->major)() < (now->major)();
    return (seen->minor)() < (now->minor)();
}

} // namespace WhatsNew

} // namespace kelvast
