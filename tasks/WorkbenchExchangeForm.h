#pragma once

// The workbench exchange with the phone companion: its fixed names and
// limits, and the one JSON form that every exchange file shares (the sheet,
// the phone's inbox files, the receipt). UTF-8, pretty-printed, keys sorted,
// "/" written literally, optionals left out when absent, dates as ISO 8601
// text in UTC with whole seconds ("2026-05-01T08:30:00Z"), bytes as standard
// Base64, UUIDs in upper case. Files are written with `writer()`; readers
// parse with `parse()` and read each value with the strict readers below,
// which throw DecodingError, so a wrongly typed value makes a file unreadable.

#include "team/TeamJsonWriter.h"

#include "files/SafeReader.h"

#include "core/Json.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QUuid>

#include <optional>
#include <string_view>

namespace kelvast::tasks::WorkbenchExchange {

/// The sheet format that is written, and the only one that is read.
inline constexpr qint64 version = 1;
/// The sheet, relative to the library folder.
inline constexpr char sheetPath[] = ".kelvast/werkbank.json";
/// The phone's change files, relative to the library folder.
inline constexpr char inboxFolder[] = ".kelvast/werkbank-inbox";
/// The receipt of done changes, relative to the library folder.
inline constexpr char receiptPath[] = ".kelvast/werkbank-applied.json";
/// The largest sheet a reader accepts, in bytes (not 20 MiB).
inline constexpr qint64 maxSheetBytes = 20'000'000;
/// The largest phone inbox file a reader accepts, in bytes.
inline constexpr qint64 maxInboxFileBytes = 1'000'000;
/// The most phone inbox files one reading takes (the first by name).
inline constexpr qsizetype maxInboxFilesPerRead = 2'000;
/// Seconds: an unchanged sheet is rewritten at most once per this interval.
inline constexpr qint64 heartbeat = 900;

namespace form {

/// A writer of the exchange form: the team files' writer with dates in
/// whole seconds. The caller writes object members in sorted key order.
team::TeamJsonWriter writer();

/// The bytes as JSON; throws DecodingError when they are no JSON.
Json parse(const QByteArray& bytes);

/// An internet date-time: "yyyy-MM-ddTHH:mm:ss" followed by "Z" or an
/// offset "+hh:mm"/"-hh:mm". Absent for a fraction of a second, a date
/// without its time, or anything else.
std::optional<QDateTime> dateFromText(const QString& text);
/// The same for UTF-8 text.
std::optional<QDateTime> dateFromText(std::string_view utf8);

// Strict readers of one value; each throws DecodingError for anything but
// its own JSON type (null included). Ids, integers and members are read
// with the helpers of core/Json.h (json::decodeUuid, json::decodeInt64,
// json::required, json::optionalMember).

QDateTime decodeDate(const Json& value);
/// Standard Base64 with its padding; no blanks, no other characters.
QByteArray decodeBytes(const Json& value);
/// The bytes of standard Base64 text with its padding (whole groups of four,
/// "=" only at the end); absent for anything else.
std::optional<QByteArray> bytesFromBase64(std::string_view text);
QString decodeText(const Json& value);
/// The text member `key`, absent when it is missing or null.
std::optional<QString> decodeOptionalText(const Json& object, const char* key);
bool decodeBool(const Json& value);
/// Throws DecodingError unless the value is an array.
void requireArray(const Json& value);

/// The exchange file at `relative` below the library decoded by
/// `File::decode`, when it is a regular file of at most `cap` bytes (asked on
/// the open descriptor before reading) whose `version` is `version`; absent
/// otherwise. Never throws.
template <typename File>
std::optional<File> readFile(const QString& library, const char* relative, qint64 cap, qint64 version)
{
    try {
        File file = File::decode(SafeReader::readFile(library, QString::fromLatin1(relative), cap));
        if (file.version != version)
            return std::nullopt;
        return file;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

/// Writes the bytes as standard Base64 text.
void writeBytes(team::TeamJsonWriter& writer, const QByteArray& bytes);

} // namespace form

} // namespace kelvast::tasks::WorkbenchExchange
