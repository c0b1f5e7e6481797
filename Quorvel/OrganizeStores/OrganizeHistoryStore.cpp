/*
 * Keeps the organize history in memory and on disk: the constructor reads the stored document, the
 * setters signal only on a difference, and `record` passes its change through `setHistory` before
 * it saves.
 */
#include "Quorvel/OrganizeStores/OrganizeHistoryStore.h"

#include "Quorvel/OrganizeStores/StoreDocuments.h"

namespace quorvel {

OrganizeHistoryStore::OrganizeHistoryStore(QObject* parent) : QObject(parent)
{
    m_history = StoreDocuments::load<kelvast::OrganizeHistory>(file()).value_or(kelvast::OrganizeHistory{});
}

QString OrganizeHistoryStore::file()
{
    return StoreDocuments::path(QStringLiteral("ordnen-verlauf.json"));
}

void OrganizeHistoryStore::setHistory(const kelvast::OrganizeHistory& history)
{
    if (history == m_history)
        return;
    m_history = history;
    emit historyChanged();
}

void OrganizeHistoryStore::setNews(const QList<kelvast::OrganizeHistory::News>& news)
{
    if (news == m_news)
        return;
    m_news = news;
    emit newsChanged();
}

void OrganizeHistoryStore::record(const kelvast::OrganizeCleanup::Outcome& run, int score)
{
    // Works on a copy because `setHistory` compares with m_history: recorded in place, both sides
    // would be equal and historyChanged would stay silent.
    kelvast::OrganizeHistory changed = m_history;
    changed.record(run, score, now());
    setHistory(changed);
    save();
}

void OrganizeHistoryStore::save()
{
    StoreDocuments::saveSoon(m_history, file());
}

} // namespace quorvel
