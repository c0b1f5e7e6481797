#pragma once

// The store of the card release book under "cardReleases" in the user
// defaults: read once with the damage-keeping reader, written on every
// assignment of the book.

#include "ingest/CardReleaseBook.h"

#include <QDateTime>
#include <QList>
#include <QObject>

namespace quorvel {

using kelvast::CardIdentity;
using kelvast::CardRelease;
using kelvast::CardReleaseBook;
using ReleaseCheck = kelvast::CardSafety::ReleaseCheck;

class CardSession;

class CardReleaseStore : public QObject {
    Q_OBJECT
public:
    /// Reads "cardReleases" from the standard defaults (damage is kept aside).
    CardReleaseStore();

    const CardReleaseBook& book() const { return m_book; }
    /// Stores the book under "cardReleases" on every assignment; notifies
    /// only when it changed.
    void setBook(const CardReleaseBook& book);

    /// The releases worth showing: those of the plugged-in cards, in session
    /// order; when none of them is released, the releases of the last seven
    /// days, or their newest two when there are three or more.
    QList<CardRelease> recentReleases(const QList<CardSession*>& sessions,
                                      const QDateTime& now = QDateTime::currentDateTimeUtc()) const;
    /// How far back the releases of no plugged-in card are shown.
    static constexpr qint64 recentSeconds = 604800;

signals:
    void bookChanged();

private:
    CardReleaseBook m_book;
};

} // namespace quorvel
