/*
 * Holds the release book in memory and mirrors it to the user defaults. The constructor loads it,
 * and setBook is the one way to replace it, so memory, stored copy and signal stay together.
 */
#include "Quorvel/CardRoad/CardReleaseStore.h"

#include "Quorvel/CardRoad/CardSession.h"
#include "Quorvel/SupportFile/DefaultsRecords.h"
#include "platform/Defaults.h"

namespace quorvel {

CardReleaseStore::CardReleaseStore()
{
    // Damaged data stays under its key (and is kept aside once): it is only
    // replaced when the book changes.
    m_book = decodeDefaultsJSON<CardReleaseBook>(CardReleaseBook::defaultsKey(),
                                                 kelvast::platform::Defaults::standard(), &CardReleaseBook::decoded)
                 .value_or(CardReleaseBook{});
}

void CardReleaseStore::setBook(const CardReleaseBook& book)
{
    // Compared before the assignment, since afterwards both books are equal.
    const bool changed = !(book == m_book);
    m_book = book;
    try {
        kelvast::platform::Defaults::standard().setData(CardReleaseBook::defaultsKey(), m_book.encoded());
    } catch (...) {
        // If encoding or storing throws, the old entry goes too, so the next start does not read
        // an outdated book; memory keeps the new one.
        kelvast::platform::Defaults::standard().remove(CardReleaseBook::defaultsKey());
    }
    if (changed)
        emit bookChanged();
}

QList<CardRelease> CardReleaseStore::recentReleases(const QList<CardSession*>& sessions, const QDateTime& now) const
{
    QList<CardRelease> plugged;
    for (const CardSession* session : sessions)
        if (session)
            if (std::optional<CardRelease> release = m_book.release(session->identity))
                plugged.append(*release);
    if (!plugged.isEmpty())
        return plugged;
    QList<CardRelease> recent = m_book.recent(now.addSecs(-recentSeconds));
    // Five recent releases are cut to two, while two stay as they are.
    if (recent.size() >= 3)
        recent = recent.mid(0, 2);
    return recent;
}

} // namespace quorvel
