#include "platform/FileReveal.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QDesktopServices>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QPromise>

#include <memory>

namespace kelvast::platform {

namespace detail_filereveal {

// A file manager that has not answered within this time counts as absent.
constexpr int callTimeoutMs = 1000;

struct OpenerSlot {
    QMutex mutex;
    FileReveal::FolderOpener opener;
};

OpenerSlot& openerSlot()
{
    static OpenerSlot slot;
    return slot;
}

FileReveal::Route openFolders(const QStringList& paths)
{
    FileReveal::FolderOpener opener;
    {
        OpenerSlot& slot = openerSlot();
        QMutexLocker locker(&slot.mutex);
        opener = slot.opener;
    }
    bool opened = false;
    for (const QString& folder : FileReveal::parentFolders(paths)) {
        const QUrl url = QUrl::fromLocalFile(folder);
        const bool done = opener ? opener(url) : QDesktopServices::openUrl(url);
        if (!done)
            qWarning("Could not open the folder %s", qPrintable(folder));
        opened = opened || done;
    }
    return opened ? FileReveal::Route::folders : FileReveal::Route::nothing;
}

QFuture<FileReveal::Route> finished(FileReveal::Route route)
{
    QPromise<FileReveal::Route> promise;
    promise.start();
    promise.addResult(route);
    promise.finish();
    return promise.future();
}

} // namespace detail_filereveal

QStringList FileReveal::itemUris(const QStringList& paths)
{
    QStringList uris;
    for (const QString& path : paths)
        uris.append(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString(QUrl::FullyEncoded));
    return uris;
}

QStringList FileReveal::parentFolders(const QStringList& paths)
{
    QStringList folders;
    for (const QString& path : paths) {
        const QString folder = QFileInfo(QFileInfo(path).absoluteFilePath()).absolutePath();
        if (!folders.contains(folder))
            folders.append(folder);
    }
    return folders;
}

QFuture<FileReveal::Route> FileReveal::showItems(const QStringList& paths)
{
    return showItems(paths, QDBusConnection::sessionBus());
}

QFuture<FileReveal::Route> FileReveal::showItems(const QStringList& paths, const QDBusConnection& bus)
{
    using namespace detail_filereveal;
    if (paths.isEmpty())
        return finished(Route::nothing);
    if (!bus.isConnected())
        return finished(openFolders(paths));
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << itemUris(paths) << QString();
    auto promise = std::make_shared<QPromise<Route>>();
    promise->start();
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, callTimeoutMs));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [promise, paths](QDBusPendingCallWatcher* self) {
                         // Not registered, not activatable, refused or too
                         // slow: the folders are opened instead.
                         const Route route = self->isError() ? openFolders(paths) : Route::fileManager;
                         promise->addResult(route);
                         promise->finish();
                         self->deleteLater();
                     });
    return promise->future();
}

void FileReveal::setFolderOpener(FolderOpener opener)
{
    detail_filereveal::OpenerSlot& slot = detail_filereveal::openerSlot();
    QMutexLocker locker(&slot.mutex);
    slot.opener = std::move(opener);
}

} // namespace kelvast::platform
