/*
 * Adapts the export watch store to the surface the settings section uses. Readings are assembled
 * from the store's current values, commands are handed straight on to it, and its change signals
 * are tied to plain callbacks. It keeps no watch state of its own, so a caller reads again after
 * each callback.
 */
#include "Quorvel/ExportWatch/ExportWatchSettingsConnection.h"

#include "Quorvel/ExportWatch/ExportWatchStore.h"

namespace quorvel {

ExportWatchSettingsConnection::ExportWatchSettingsConnection(ExportWatchStore& watch, QObject* parent)
    : QObject(parent), m_watch(watch)
{}

ExportWatchReading ExportWatchSettingsConnection::exportWatchReading() const
{
    ExportWatchReading reading;
    reading.folders = m_watch.folders();
    reading.copiesIntoLibrary = m_watch.copiesIntoLibrary();
    reading.checking = m_watch.isChecking();
    reading.lastReport = m_watch.lastReport();
    return reading;
}

void ExportWatchSettingsConnection::connectFolderChanges(QObject* context, std::function<void()> changed)
{
    connect(&m_watch, &ExportWatchStore::foldersChanged, context, std::move(changed));
}

void ExportWatchSettingsConnection::connectWatchChanges(QObject* context, std::function<void()> changed)
{
    // All three signals lead to the same callback, so `changed` is copied per connection; moving
    // it, as the single connection above does, would leave the second and third signal with an
    // empty function.
    for (auto signal : {&ExportWatchStore::copiesIntoLibraryChanged, &ExportWatchStore::isCheckingChanged,
                        &ExportWatchStore::lastReportChanged})
        connect(&m_watch, signal, context, changed);
}

void ExportWatchSettingsConnection::chooseWatchedFolders()
{
    m_watch.chooseFolders();
}

void ExportWatchSettingsConnection::removeWatchedFolder(const QString& folder)
{
    m_watch.remove(folder);
}

void ExportWatchSettingsConnection::setCopiesIntoLibrary(bool copies)
{
    m_watch.setCopiesIntoLibrary(copies);
}

void ExportWatchSettingsConnection::checkExports()
{
    m_watch.check();
}

} // namespace quorvel
