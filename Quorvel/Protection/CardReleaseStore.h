#pragma once

// The store of the card release book under "cardReleases" in the user
// defaults: read once with the damage-keeping reader, written on every
// assignment of the book.

#include "ingest/CardReleaseBook.h"

#include <QObject>

namespace quorvel {

using kelvast::CardIdentity;
using kelvast::CardRelease;
using kelvast::CardReleaseBook;
using ReleaseCheck = kelvast::CardSafety::ReleaseCheck;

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
