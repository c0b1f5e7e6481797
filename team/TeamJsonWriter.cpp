#include "team/TeamJsonWriter.h"

#include "team/TeamCodec.h"

#include <QtGlobal>

#include <nlohmann/detail/conversions/to_chars.hpp>

#include <charconv>
#include <cmath>
#include <cstring>
#include <utility>

namespace kelvast::team {

namespace detail_team_json_writer {

constexpr char hexDigits[] = "0123456789abcdef";
constexpr qsizetype indentStep = 2;

void putDigits(char* out, int value, int width)
{
    for (int i = width - 1; i >= 0; --i) {
        out[i] = char('0' + value % 10);
        value /= 10;
    }
}

/// One UTF-8 byte below 0x80 as the codec writes it inside a string: quote,
/// backslash and the control characters escaped as nlohmann does.
inline char* putAscii(char* p, unsigned char c)
{
    if (c >= 0x20 && c != '"' && c != '\\') {
        *p++ = char(c);
        return p;
    }
    *p++ = '\\';
    switch (c) {
    case '"':
        *p++ = '"';
        break;
    case '\\':
        *p++ = '\\';
        break;
    case 0x08:
        *p++ = 'b';
        break;
    case 0x09:
        *p++ = 't';
        break;
    case 0x0A:
        *p++ = 'n';
        break;
    case 0x0C:
        *p++ = 'f';
        break;
    case 0x0D:
        *p++ = 'r';
        break;
    default:
        *p++ = 'u';
        *p++ = '0';
        *p++ = '0';
        *p++ = hexDigits[c >> 4];
        *p++ = hexDigits[c & 0xF];
        break;
    }
    return p;
}

} // namespace detail_team_json_writer

namespace codec {

bool writeDateText(char* out, qint64 msecs)
{
    using detail_team_json_writer::putDigits;
    // Civil date from the day count (proleptic Gregorian), without the time
    // zone machinery of QDateTime: the log of a post holds many dates.
    qint64 days = msecs / 86'400'000;
    qint64 rest = msecs % 86'400'000;
    if (rest < 0) {
        rest += 86'400'000;
        --days;
    }
    const qint64 z = days + 719'468;
    const qint64 era = (z >= 0 ? z : z - 146'096) / 146'097;
    const qint64 doe = z - era * 146'097;
    const qint64 yoe = (doe - doe / 1460 + doe / 36'524 - doe / 146'096) / 365;
    const qint64 doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const qint64 mp = (5 * doy + 2) / 153;
    const int dayOfMonth = int(doy - (153 * mp + 2) / 5 + 1);
    const int month = int(mp < 10 ? mp + 3 : mp - 9);
    const qint64 year = yoe + era * 400 + (month <= 2 ? 1 : 0);
    if (year < 0 || year > 9999)
        return false;
    putDigits(out, int(year), 4);
    out[4] = '-';
    putDigits(out + 5, month, 2);
    out[7] = '-';
    putDigits(out + 8, dayOfMonth, 2);
    out[10] = 'T';
    putDigits(out + 11, int(rest / 3'600'000), 2);
    out[13] = ':';
    putDigits(out + 14, int(rest / 60'000 % 60), 2);
    out[16] = ':';
    putDigits(out + 17, int(rest / 1000 % 60), 2);
    out[19] = '.';
    putDigits(out + 20, int(rest % 1000), 3);
    out[23] = 'Z';
    return true;
}

} // namespace codec

TeamJsonWriter::TeamJsonWriter(DateForm dateForm) : m_dateForm(dateForm)
{
    m_bytes.resize(4096);
}

char* TeamJsonWriter::room(qsizetype bytes)
{
    if (m_bytes.size() - m_size < bytes)
        m_bytes.resize(qMax(m_bytes.size() * 2, m_size + bytes));
    return m_bytes.data() + m_size;
}

void TeamJsonWriter::separator()
{
    Level& level = m_levels[m_depth - 1];
    const qsizetype indent = qsizetype(m_depth) * detail_team_json_writer::indentStep;
    char* p = room(indent + 2);
    if (level.count++ > 0)
        *p++ = ',';
    *p++ = '\n';
    std::memset(p, ' ', size_t(indent));
    m_size = p + indent - m_bytes.data();
}

void TeamJsonWriter::valuePrefix()
{
    if (m_depth > 0 && m_levels[m_depth - 1].array)
        separator();
}

void TeamJsonWriter::key(std::string_view name)
{
    Q_ASSERT(m_depth > 0 && !m_levels[m_depth - 1].array);
#ifndef NDEBUG
    Level& level = m_levels[m_depth - 1];
    Q_ASSERT_X(level.count == 0 || level.lastKey < name, "TeamJsonWriter::key", "keys out of order");
    level.lastKey = name;
#endif
    separator();
    string(name);
    char* p = room(2);
    p[0] = ':';
    p[1] = ' ';
    m_size += 2;
}

void TeamJsonWriter::beginObject()
{
    valuePrefix();
    Q_ASSERT(m_depth < int(std::size(m_levels)));
    *room(1) = '{';
    ++m_size;
    m_levels[m_depth++] = Level{};
}

void TeamJsonWriter::beginArray()
{
    valuePrefix();
    Q_ASSERT(m_depth < int(std::size(m_levels)));
    *room(1) = '[';
    ++m_size;
    m_levels[m_depth++] = Level{};
    m_levels[m_depth - 1].array = true;
}

void TeamJsonWriter::close(char bracket)
{
    Q_ASSERT(m_depth > 0);
    const bool empty = m_levels[--m_depth].count == 0;
    const qsizetype indent = empty ? 0 : qsizetype(m_depth) * detail_team_json_writer::indentStep;
    char* p = room(indent + 2);
    if (!empty) {
        *p++ = '\n';
        std::memset(p, ' ', size_t(indent));
        p += indent;
    }
    *p++ = bracket;
    m_size = p - m_bytes.data();
}

void TeamJsonWriter::endObject()
{
    Q_ASSERT(m_depth > 0 && !m_levels[m_depth - 1].array);
    close('}');
}

void TeamJsonWriter::endArray()
{
    Q_ASSERT(m_depth > 0 && m_levels[m_depth - 1].array);
    close(']');
}

void TeamJsonWriter::string(QStringView text)
{
    using detail_team_json_writer::putAscii;
    valuePrefix();
    // At most six bytes per UTF-16 unit ("\u001f"), plus the quotes.
    char* p = room(text.size() * 6 + 2);
    *p++ = '"';
    const char16_t* in = text.utf16();
    const char16_t* const end = in + text.size();
    while (in < end) {
        const char16_t c = *in++;
        if (c < 0x80) {
            p = putAscii(p, (unsigned char)c);
        } else if (c < 0x800) {
            *p++ = char(0xC0 | (c >> 6));
            *p++ = char(0x80 | (c & 0x3F));
        } else if (QChar::isSurrogate(c)) {
            // A pair becomes one four-byte scalar; a lone half is written as
            // "?", as QString::toUtf8 does.
            if (QChar::isHighSurrogate(c) && in < end && QChar::isLowSurrogate(*in)) {
                const char32_t scalar = QChar::surrogateToUcs4(c, *in++);
                *p++ = char(0xF0 | (scalar >> 18));
                *p++ = char(0x80 | ((scalar >> 12) & 0x3F));
                *p++ = char(0x80 | ((scalar >> 6) & 0x3F));
                *p++ = char(0x80 | (scalar & 0x3F));
            } else {
                *p++ = '?';
            }
        } else {
            *p++ = char(0xE0 | (c >> 12));
            *p++ = char(0x80 | ((c >> 6) & 0x3F));
            *p++ = char(0x80 | (c & 0x3F));
        }
    }
    *p++ = '"';
    m_size = p - m_bytes.data();
}

void TeamJsonWriter::string(std::string_view utf8)
{
    valuePrefix();
    char* p = room(qsizetype(utf8.size()) * 6 + 2);
    *p++ = '"';
    for (const char c : utf8) {
        const auto byte = (unsigned char)c;
        if (byte < 0x80)
            p = detail_team_json_writer::putAscii(p, byte);
        else
            *p++ = c;
    }
    *p++ = '"';
    m_size = p - m_bytes.data();
}

void TeamJsonWriter::integer(qint64 value)
{
    valuePrefix();
    char* p = room(24);
    m_size = std::to_chars(p, p + 24, value).ptr - m_bytes.data();
}

void TeamJsonWriter::number(double value)
{
    valuePrefix();
    if (!std::isfinite(value)) {
        std::memcpy(room(4), "null", 4);
        m_size += 4;
        return;
    }
    // The same conversion nlohmann's dump uses, so both write the same digits.
    char* p = room(64);
    m_size = nlohmann::detail::to_chars(p, p + 64, value) - m_bytes.data();
}

void TeamJsonWriter::boolean(bool value)
{
    valuePrefix();
    const qsizetype size = value ? 4 : 5;
    std::memcpy(room(size), value ? "true" : "false", size_t(size));
    m_size += size;
}

void TeamJsonWriter::date(const QDateTime& date)
{
    char text[24];
    if (!codec::writeDateText(text, date.toMSecsSinceEpoch())) {
        // Years beyond four digits: the codec's general form.
        string(QStringView(codec::dateText(date)));
        return;
    }
    // Whole seconds: the text up to the seconds and the "Z" (the date text
    // is civil, so cutting off the fraction rounds towards the past).
    const bool whole = m_dateForm == DateForm::wholeSeconds;
    const qsizetype length = whole ? 20 : 24;
    if (whole)
        text[19] = 'Z';
    valuePrefix();
    char* p = room(length + 2);
    p[0] = '"';
    std::memcpy(p + 1, text, size_t(length));
    p[length + 1] = '"';
    m_size += length + 2;
}

void TeamJsonWriter::uuid(const QUuid& id)
{
    valuePrefix();
    char* p = room(38);
    p[0] = '"';
    const QByteArray text = id.toByteArray(QUuid::WithoutBraces);
    for (qsizetype i = 0; i < 36; ++i) {
        const char c = text.at(i);
        p[1 + i] = (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
    }
    p[37] = '"';
    m_size += 38;
}

void TeamJsonWriter::strings(const QStringList& list)
{
    beginArray();
    for (const QString& text : list)
        string(text);
    endArray();
}

QByteArray TeamJsonWriter::take()
{
    Q_ASSERT(m_depth == 0);
    m_bytes.truncate(m_size);
    m_size = 0;
    return std::exchange(m_bytes, QByteArray());
}

} // namespace kelvast::team
