#pragma once

// The ratings inbox: ratings given on the phone arrive as small JSON files
// in ".kelvast/bewertungen-inbox" on the library drive. This side only
// reads (through the safe reader, with a size cap); the writing side is the
// sender's and is here so both agree on names and format.
//
// A file: {"ratings": {"<relative path>": <rating>, …}, "version": 1}.
// A rating is 1…5 stars or −1 (rejected).

#include "core/KelvastError.h"
#include "core/RelativePath.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <map>
#include <optional>
#include <vector>

namespace kelvast {

namespace RatingInbox {

/// ".kelvast/bewertungen-inbox", relative to the library root.
QString folder();
/// The only format version written and read.
inline constexpr qint64 version = 1;
/// The largest inbox file that is read (and written). A rating takes well
/// under a hundred bytes, so this holds ratings for a very large library.
inline constexpr qint64 maximumFileSize = 16 * 1024 * 1024;

using Ratings = std::map<RelativePath, qint64>;

/// One readable inbox file.
struct Entry {
    QString name;
    /// The name, "#", and the hex QuickXorHash of the file's bytes: changes
    /// whenever the bytes change.
    QString id;
    Ratings ratings;
    bool operator==(const Entry&) const = default;
};

/// A file name that the inbox does not allow.
class InvalidName : public ErrorBase<InvalidName> {
public:
    explicit InvalidName(QString name) : name(std::move(name)) {}
    QString message() const override;
    QString name;
};

/// The sender's file name: the device name with every character that is
/// not a letter or number as "-", "-", the UTC stamp "yyyyMMddTHHmmssZ",
/// ".json".
QString fileName(const QString& device, const QDateTime& at);

/// Writes a version-1 file atomically into the inbox of `library`; returns
/// its path. Throws InvalidName, PosixError.
QString write(const Ratings& ratings, const QString& name, const QString& library);

/// The readable inbox files of `library`, in plain text order of their
/// names. Never throws: what cannot be read is skipped. Ratings whose path
/// would lead out of the library through a symbolic link are dropped.
std::vector<Entry> entries(const QString& library);

/// The valid ratings of one file; absent when it is no version-1 file.
std::optional<Ratings> decode(const QByteArray& bytes);

/// The incoming ratings whose path text is not yet rated in `existing`.
std::map<QString, qint64> merge(const Ratings& incoming, const std::map<QString, qint64>& existing);

} // namespace RatingInbox

} // namespace kelvast
