#pragma once

// A small per-file cache for results that are costly to compute: each entry
// remembers the state of the file (size and modification time) it was made
// for, and a lookup with another state finds nothing, so a changed file is
// computed again. A plain value; its owner keeps it in a support file.

#include "core/Json.h"
#include "core/JsonPieces.h"
#include "core/KelvastError.h"

#include <QDateTime>
#include <QHash>
#include <QHashFunctions>
#include <QSet>
#include <QString>

#include <cstddef>
#include <functional>
#include <iterator>
#include <optional>
#include <string>

namespace kelvast {

/// One state of a file.
struct FileStamp {
    qint64 size = 0;
    /// Seconds since 1970 with fractions; absent when the file system gave none.
    std::optional<double> modified;

    FileStamp() = default;
    FileStamp(qint64 size, const std::optional<QDateTime>& modified);

    /// Equal sizes, and both times absent or both present and equal.
    bool operator==(const FileStamp&) const = default;

    /// {"size": integer, "modified": seconds since 1970 (left out when absent)}.
    Json toJson() const;
    /// Throws DecodingError without an integral "size" or with a "modified"
    /// that is no number.
    static FileStamp fromJson(const Json& value);
};

/// The size, then 0 for an absent time or 1 and the seconds (-0 hashes as 0),
/// so equal stamps hash alike.
size_t qHash(const FileStamp& stamp, size_t seed = 0);

template <typename Value> struct FileStampCache {
    struct Entry {
        FileStamp stamp;
        Value value;
        bool operator==(const Entry&) const = default;
    };

    /// Keyed by the path text as the owner lists it. A hash: an owner looks
    /// up every file of a large library on each refresh (the stored form is
    /// ordered by the JSON writer, not by this table).
    QHash<QString, Entry> entries;

    bool operator==(const FileStampCache&) const = default;

    /// The number of entries, stale ones included.
    qsizetype count() const { return entries.size(); }

    /// The cached value when the entry was made for this state of the file.
    std::optional<Value> value(const QString& path, const FileStamp& stamp) const
    {
        const auto found = entries.constFind(path);
        if (found == entries.constEnd() || !(found->stamp == stamp))
            return std::nullopt;
        return found->value;
    }
    /// Replaces (or makes) the entry of the path.
    void store(const Value& value, const QString& path, const FileStamp& stamp)
    {
        entries.insert(path, {stamp, value});
    }
    /// Removes every entry whose path is not in `paths`.
    void prune(const QSet<QString>& paths)
    {
        // Read first: a table shared with another copy is only copied when
        // something really goes.
        bool stale = false;
        for (auto it = entries.cbegin(); it != entries.cend() && !stale; ++it)
            stale = !paths.contains(it.key());
        if (!stale)
            return;
        entries.removeIf([&paths](const auto& entry) { return !paths.contains(entry.key()); });
    }

    /// {"entries": {path: {"stamp": …, "value": …}}}; values in their own JSON form.
    Json toJson(const std::function<Json(const Value&)>& encodeValue) const
    {
        Json members = Json::object();
        for (auto it = entries.constBegin(); it != entries.constEnd(); ++it)
            members[it.key().toStdString()] = Json{{"stamp", it->stamp.toJson()}, {"value", encodeValue(it->value)}};
        return Json{{"entries", members}};
    }
    /// The compact text of `toJson(encodeValue)`, made entry by entry and
    /// handed to `write` whenever it holds `pieceBytes` or more (the rest at
    /// the end), so that neither a tree nor the text of a large cache is held
    /// whole. Stops and answers false once `write` does.
    bool encode(const std::function<Json(const Value&)>& encodeValue, const json::PieceWriter& write,
                std::size_t pieceBytes = std::size_t(1) << 20) const
    {
        json::MemberOrder<const Entry*> order;
        order.reserve(entries.size());
        for (auto it = entries.constBegin(); it != entries.constEnd(); ++it)
            order.add(it.key(), &it.value());
        json::PieceText text(write, pieceBytes);
        return json::writeTable(text, "entries", order,
                                [&encodeValue](const Entry* entry, std::string& out) {
                                    json::appendCompact(
                                        out,
                                        Json{{"stamp", entry->stamp.toJson()}, {"value", encodeValue(entry->value)}});
                                })
            && text.finish();
    }
    /// Throws DecodingError without "entries" or for an entry that does not
    /// decode: the whole cache fails, as its owner decides what then happens.
    static FileStampCache fromJson(const Json& value, const std::function<Value(const Json&)>& decodeValue)
    {
        const Json& members = json::required(value, "entries");
        if (!members.is_object())
            throw DecodingError(QStringLiteral("„entries“ ist kein Objekt"));
        FileStampCache cache;
        for (auto it = members.begin(); it != members.end(); ++it) {
            const Json& entry = it.value();
            if (!entry.is_object())
                throw DecodingError(QStringLiteral("Eintrag ist kein Objekt"));
            cache.entries.insert(
                QString::fromStdString(it.key()),
                {FileStamp::fromJson(json::required(entry, "stamp")), decodeValue(json::required(entry, "value"))});
        }
        return cache;
    }
};

/// The form of a cache of numbers (durations in seconds and the like).
namespace FileStampNumbers {
Json toJson(const FileStampCache<double>& cache);
FileStampCache<double> fromJson(const Json& value);
} // namespace FileStampNumbers

} // namespace kelvast
