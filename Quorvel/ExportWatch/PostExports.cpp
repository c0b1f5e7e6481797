/*
 * Forwards each call to the one export watch, which keeps the ledger and the folders; nothing is
 * cached here, so answers follow the watch's current state.
 */
#include "Quorvel/ExportWatch/PostExports.h"

#include "Quorvel/ExportWatch/ExportWatchStore.h"

namespace quorvel {

PostExports::PostExports(ExportWatchStore& watch) : m_watch(watch)
{}

std::optional<QString> PostExports::exportURL(const kelvast::tasks::ExportRef& ref) const
{
    return m_watch.url(ref);
}

kelvast::tasks::ExportLedger PostExports::ledger() const
{
    // The watch answers a reference; returning by value hands out a snapshot that later ledger
    // changes leave alone.
    return m_watch.ledger();
}

void PostExports::connectLedgerChanges(QObject* context, std::function<void()> changed)
{
    // Tied to the watch and `context`, not to this object.
    QObject::connect(&m_watch, &ExportWatchStore::ledgerChanged, context, std::move(changed));
}

void PostExports::connectFoldersChanges(QObject* context, std::function<void()> changed)
{
    QObject::connect(&m_watch, &ExportWatchStore::foldersChanged, context, std::move(changed));
}

void PostExports::startPosting(const QDateTime& at)
{
    m_watch.startPosting(at);
}

void PostExports::markNeverPost(const QStringList& hashes)
{
    m_watch.markNeverPost(hashes);
}

} // namespace quorvel
