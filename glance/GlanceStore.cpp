#include "glance/GlanceStore.h"

#include "core/PosixError.h"
#include "platform/AppFolders.h"
#include "platform/Posix.h"

#include <QDir>
#include <QFile>

#include <exception>
#include <utility>

#ifndef KELVAST_APP_GROUP
#define KELVAST_APP_GROUP ""
#endif

namespace kelvast {

namespace detail_glancestore {

std::string nativePath(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}

} // namespace detail_glancestore

QString GlanceStore::file() const
{
    return QDir(directory).filePath(fileName);
}

GlanceStore GlanceStore::library(const QString& root)
{
    return GlanceStore{QDir(root).filePath(QStringLiteral(".kelvast")), QStringLiteral("ueberblick.json"), false};
}

QString GlanceStore::appGroupIdentifier()
{
    return QStringLiteral(KELVAST_APP_GROUP);
}

std::optional<GlanceStore> GlanceStore::shared()
{
    return shared(appGroupIdentifier(), platform::AppFolders::support());
}

std::optional<GlanceStore> GlanceStore::shared(const QString& appGroup, const QString& container)
{
    if (appGroup.isEmpty() || appGroup.contains(QLatin1String("$(")) || container.isEmpty())
        return std::nullopt;
    return GlanceStore{container, GlanceSnapshot::fileName(), true};
}

GlanceSnapshot::Read GlanceStore::read() const
{
    QByteArray bytes;
    switch (posix::readRegularFile(detail_glancestore::nativePath(file()), readCap, bytes)) {
    case 0:
        return GlanceSnapshot::read(bytes);
    case posix::kTooLarge:
        return GlanceSnapshot::Read::unreadable();
    default:
        return GlanceSnapshot::read(std::nullopt);
    }
}

void GlanceStore::write(const GlanceSnapshot& snapshot) const
{
    using namespace detail_glancestore;
    // Encoded first: a snapshot that cannot be written touches nothing.
    const QByteArray bytes = snapshot.encoded();
    if (createsParentFolders) {
        if (const int error = posix::makeFolders(nativePath(directory), 0700); error != 0)
            posix::throwError(error);
    } else {
        if (const int error = posix::makeFolder(nativePath(QDir::cleanPath(directory)), 0700); error != 0)
            posix::throwError(error);
    }
    if (const int error = posix::replaceAtomically(nativePath(file()), bytes.constData(), size_t(bytes.size()), 0600))
        posix::throwError(error);
}

GlanceStoreWriter::GlanceStoreWriter(GlanceStore store, Finished finished, Starting starting)
    : m_store(std::move(store)), m_finished(std::move(finished)), m_starting(std::move(starting))
{}

GlanceStoreWriter::~GlanceStoreWriter()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    // The thread writes what is pending before it ends.
    if (m_thread.joinable())
        m_thread.join();
}

quint64 GlanceStoreWriter::post(GlanceSnapshot snapshot)
{
    quint64 number = 0;
    {
        std::lock_guard lock(m_mutex);
        number = ++m_posted;
        m_pending = std::move(snapshot);
        m_pendingNumber = number;
        // Started with the first snapshot: a writer that never writes has no thread.
        if (!m_thread.joinable())
            m_thread = std::thread([this] { run(); });
    }
    m_wake.notify_one();
    return number;
}

void GlanceStoreWriter::flush()
{
    std::unique_lock lock(m_mutex);
    m_idle.wait(lock, [this] { return !m_pending && !m_busy; });
}

void GlanceStoreWriter::run()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_pending || m_stopping; });
        if (!m_pending)
            return; // stopping with nothing left
        GlanceSnapshot snapshot = std::move(*m_pending);
        m_pending.reset();
        const quint64 number = m_pendingNumber;
        m_busy = true;
        lock.unlock();
        if (m_starting)
            m_starting(snapshot);
        bool written = true;
        try {
            m_store.write(snapshot);
        } catch (const std::exception&) {
            written = false;
        }
        if (m_finished)
            m_finished(number, written);
        lock.lock();
        m_busy = false;
        if (!m_pending)
            m_idle.notify_all();
    }
}

} // namespace kelvast
