#pragma once

// A shot wish: somebody wants a particular photo or clip taken. One JSON
// file per wish, named after its id, in the same stores as the assignments.
// A file is read tolerantly (a bad value takes its default, a bad path in
// the material is dropped); only a missing or unreadable id fails.

#include "core/Json.h"
#include "core/RelativePath.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

namespace kelvast::team {
class TeamJsonWriter;
}

namespace kelvast::tasks {

struct ShotRequest {
    /// The schema this version writes.
    static constexpr qint64 currentSchema = 1;

    /// The schema of the record; a record read from a newer file keeps that
    /// file's number.
    qint64 schemaVersion = currentSchema;
    QUuid id;
    /// What is wanted, exactly as entered.
    QString text;
    /// The address of the person who asked, trimmed and lower-cased.
    QString requestedBy;
    /// Where to shoot.
    std::optional<QString> place;
    /// Library path of the adventure folder.
    std::optional<QString> adventureID;
    QDateTime created;
    /// When the wish was fulfilled; absent while it is open.
    std::optional<QDateTime> fulfilledAt;
    std::optional<QString> fulfilledBy;
    /// The library files that fulfil the wish, in the order added.
    QList<RelativePath> material;

    bool operator==(const ShotRequest&) const = default;

    /// Reads a record by the tolerant rules of the file. Throws DecodingError
    /// only when the value is no object or "id" is missing or no UUID.
    static ShotRequest read(const Json& json);
    /// The file's bytes, written with the team codec.
    QByteArray encode() const;
    /// Reads the file's bytes; throws DecodingError as `read` does and for
    /// bytes that are no JSON.
    static ShotRequest decode(const QByteArray& bytes);
};

size_t qHash(const ShotRequest& request, size_t seed = 0) noexcept;

void writeJson(team::TeamJsonWriter& writer, const ShotRequest& value);

} // namespace kelvast::tasks
