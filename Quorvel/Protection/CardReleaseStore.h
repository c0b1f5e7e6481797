#pragma once

// The book of released cards and its store under "cardReleases" in the user
// defaults. A card counts as released only while its current signature equals
// the one recorded at its release.

#include <QByteArray>
#include <QMap>
#include <QObject>
#include <QString>

#include <optional>

namespace quorvel {

struct CardIdentity {
    QString id;
    QString name;
    qint64 files = 0;
    qint64 bytes = 0;
    QString signature;

    bool operator==(const CardIdentity&) const = default;
};

struct CardRelease {
    CardIdentity card;
    /// Seconds since 2001-01-01 00:00 UTC.
    double releasedAt = 0;

    bool operator==(const CardRelease&) const = default;
};

/// What the copy counts and content checks say about a card.
enum class ReleaseCheck { release, pending, revoke };

struct CardReleaseBook {
    QMap<QString, CardRelease> releases;

    struct Change {
        enum class Kind { released, revoked, unchanged };
        Kind kind = Kind::unchanged;
        std::optional<CardRelease> release;
        bool operator==(const Change&) const = default;
    };

    /// Records a release (a card whose signature is not yet released) or
    /// drops one (revoke); `pending` changes nothing. `now` in seconds since
    /// 2001-01-01 00:00 UTC.
    Change update(const CardIdentity& card, ReleaseCheck check, double now);

    /// The release of the card, only while its signature is unchanged.
    std::optional<CardRelease> release(const CardIdentity& card) const;

    /// Strict reading: every key required, types checked. Throws on damage.
    static CardReleaseBook decode(const QByteArray& bytes);
    QByteArray encode() const;

    bool operator==(const CardReleaseBook&) const = default;
};

class CardReleaseStore : public QObject {
    Q_OBJECT
public:
    /// Reads "cardReleases" from the standard defaults (damage is kept aside).
    CardReleaseStore();

    const CardReleaseBook& book() const { return m_book; }
    /// Stores the book under "cardReleases" on every assignment; notifies
    /// only when it changed.
    void setBook(const CardReleaseBook& book);

signals:
    void bookChanged();

private:
    CardReleaseBook m_book;
};

} // namespace quorvel
