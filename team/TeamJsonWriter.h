#pragma once

// Writes a team file's JSON straight from the record, in exactly the bytes
// the codec's pretty form gives (nlohmann's dump with an indent of two,
// "/" literal, no ASCII escaping), without building a JSON tree first: the
// log of a post can hold tens of thousands of lines.
//
// The caller writes the members of an object in sorted key order (the order
// of the codec's sorted keys: plain byte order); a checked build asserts it.

#include "core/Json.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QUuid>

#include <string_view>

namespace kelvast::team {

class TeamJsonWriter {
public:
    /// How `date` writes a time: the team files' form with milliseconds, or
    /// whole seconds (the fraction cut off) for the files exchanged with the
    /// phone, whose reader refuses a fraction.
    enum class DateForm { milliseconds, wholeSeconds };

    explicit TeamJsonWriter(DateForm dateForm = DateForm::milliseconds);

    void beginObject();
    void endObject();
    void beginArray();
    void endArray();
    /// The next member's key; the value follows with one of the writers below.
    void key(std::string_view name);

    void string(QStringView text);
    /// UTF-8 text.
    void string(std::string_view utf8);
    void integer(qint64 value);
    /// nlohmann's form: the shortest text that reads back as the same
    /// double, "1.0" for whole numbers, "null" for NaN and the infinities.
    void number(double value);
    void boolean(bool value);
    /// The codec's date form, "2026-03-01T09:15:00.000Z", or
    /// "2026-03-01T09:15:00Z" with `DateForm::wholeSeconds`.
    void date(const QDateTime& date);
    /// The upper-case 36-character form.
    void uuid(const QUuid& id);
    void strings(const QStringList& list);

    /// The number of bytes written so far (the offset of the next byte).
    qsizetype size() const { return m_size; }

    /// The bytes written; the writer is empty afterwards.
    QByteArray take();

private:
    char* room(qsizetype bytes);
    void valuePrefix();
    void separator();
    void close(char bracket);

    struct Level {
        bool array = false;
        qsizetype count = 0;
#ifndef NDEBUG
        std::string_view lastKey;
#endif
    };

    DateForm m_dateForm;
    QByteArray m_bytes;
    qsizetype m_size = 0;
    Level m_levels[16];
    int m_depth = 0;
};

/// The JSON tree of a record written by a `writeJson` overload, for callers
/// that nest the record in a tree of their own.
template <typename T> Json jsonTree(const T& value)
{
    TeamJsonWriter writer;
    writeJson(writer, value);
    return json::parse(writer.take());
}

namespace codec {

/// Writes the 24 characters of the codec's date form for a time in
/// milliseconds since 1970 (UTC); false, writing nothing, for a year outside
/// 0…9999.
bool writeDateText(char* out, qint64 msecsSinceEpoch);

} // namespace codec

} // namespace kelvast::team
