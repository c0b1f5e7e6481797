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

/// A library file offered to `ShotRequest::suggestions`.
struct ShotCandidate {
    RelativePath path;
    /// When the recording was captured; absent when it has no capture time.
    std::optional<QDateTime> captured;

    bool operator==(const ShotCandidate&) const = default;
};

size_t qHash(const ShotCandidate& candidate, size_t seed = 0) noexcept;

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

    ShotRequest() = default;
    /// An open wish: `requestedBy` trimmed of white space and line breaks and
    /// lower-cased, the text as given; no place, adventure or material.
    ShotRequest(QUuid id, QString text, const QString& requestedBy, QDateTime created);

    bool operator==(const ShotRequest&) const = default;

    /// Whether the wish is fulfilled: exactly when `fulfilledAt` is set.
    bool isFulfilled() const { return fulfilledAt.has_value(); }
    /// Marks the wish fulfilled at `at` by `by` (trimmed, lower-cased),
    /// replacing an earlier date and person, and appends each path of
    /// `paths` whose text is not yet in `material`.
    void fulfill(const QList<RelativePath>& paths, const QString& by, const QDateTime& at);
    /// Opens the wish again; the material stays.
    void reopen();

    /// The candidates that may fulfil the wish: captured strictly after
    /// `created` and, with an adventure, lying below its folder; by capture
    /// time, then path. A place narrows them to the paths that contain it
    /// (case-insensitive, composed and decomposed letters alike) unless that
    /// leaves nothing.
    QList<RelativePath> suggestions(const QList<ShotCandidate>& candidates) const;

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
