#pragma once
// The book of released cards ("frei"): a card is recognised again by its id
// and the signature of its exact file list, released only when the release
// check says so, and revoked as soon as its files are no longer all safe.
#include "core/Calendar.h"
#include "core/Json.h"
#include "ingest/CardSafety.h"
#include "ingest/CardScanner.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <cstddef>
#include <optional>

namespace kelvast {

namespace platform {
class Defaults;
}

struct CardIdentity {
    QString id;
    QString name;
    qint64 files = 0;
    qint64 bytes = 0;
    /// QuickXorHash (hex) of the sorted lines "path\tsize\tseconds".
    QString signature;

    static CardIdentity make(const QString& id, const QString& name, const QList<CardItem>& items);
    bool operator==(const CardIdentity&) const = default;

    Json toJson() const;
    /// Throws DecodingError.
    static CardIdentity fromJson(const Json& value);
};
size_t qHash(const CardIdentity& identity, size_t seed = 0);

struct CardRelease {
    CardIdentity card;
    QDateTime releasedAt;

    bool operator==(const CardRelease&) const = default;
    /// "09:05" for a time today, else "03.11., 09:05" (German, in the
    /// calendar's time zone).
    static QString timeLabel(const QDateTime& time, const QDateTime& now, const Calendar& calendar);

    /// {"card": …, "releasedAt": seconds since 2001}.
    Json toJson() const;
    static CardRelease fromJson(const Json& value);
};
size_t qHash(const CardRelease& release, size_t seed = 0);

class CardReleaseBook {
public:
    /// The defaults key of the stored book.
    static QString defaultsKey() { return QStringLiteral("cardReleases"); }

    struct Change {
        enum class Case { released, revoked, unchanged };
        Case which = Case::unchanged;
        /// The new release for `released`.
        std::optional<CardRelease> release;
        static Change released(CardRelease r) { return {Case::released, std::move(r)}; }
        static Change revoked() { return {Case::revoked, std::nullopt}; }
        static Change unchanged() { return {Case::unchanged, std::nullopt}; }
        bool operator==(const Change&) const = default;
    };

    CardReleaseBook() = default;

    /// Card id to its release; at most one per id.
    QHash<QString, CardRelease> releases;

    /// The stored release when its signature matches, else absent.
    std::optional<CardRelease> release(const CardIdentity& card) const;
    Change update(const CardIdentity& card, CardSafety::ReleaseCheck check, const QDateTime& now);
    std::optional<CardRelease> latest() const;
    /// Releases at or after `since`, newest first; equal times by card id.
    QList<CardRelease> recent(const QDateTime& since) const;

    bool operator==(const CardReleaseBook&) const = default;

    /// {"releases": {id: release, …}}. Reading also refuses a release filed
    /// under another id than its card's: a book that disagrees with itself
    /// must never free a card.
    Json toJson() const;
    static CardReleaseBook fromJson(const Json& value);
    QByteArray encoded() const;
    static CardReleaseBook decoded(const QByteArray& bytes);

    /// The book stored in the defaults. Data that cannot be read is kept
    /// aside under "cardReleases.defekt-<unix seconds>" (once for the same
    /// bytes; the value stays under the key until the book is stored again)
    /// and an empty book is answered.
    static CardReleaseBook load(platform::Defaults& defaults, const QDateTime& now);
    /// Writes the book under "cardReleases".
    void store(platform::Defaults& defaults) const;
};
size_t qHash(const CardReleaseBook::Change& change, size_t seed = 0);

/// Which card files were copied with verification, in which state.
struct VerifiedCardCopies {
    /// Card path text (exactly as on the card) to "size|seconds" (or
    /// "size|-"), followed by "|<change seconds>.<nanoseconds>|<inode>" where
    /// the file system has them. A stamp written without that tail (by an
    /// older version) never matches such a file: it is checked again.
    QMap<QString, QString> entries;

    static QString stamp(const CardItem& item);
    /// Records the items (blocked entries are never recorded).
    VerifiedCardCopies recording(const QList<CardItem>& items) const;
    /// `identical` for each item recorded with its present stamp; never for
    /// a blocked entry, nor for a path that two items spell differently
    /// (names equal but for their Unicode form).
    CardSafety::Contents contentChecks(const QList<CardItem>& items) const;
    VerifiedCardCopies keeping(const QList<CardItem>& items) const;

    bool operator==(const VerifiedCardCopies&) const = default;
    Json toJson() const;
    static VerifiedCardCopies fromJson(const Json& value);
};

} // namespace kelvast
