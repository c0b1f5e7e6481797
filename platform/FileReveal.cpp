#include "platform/FileReveal.h"

#include "platform/DesktopHandoff.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QPromise>

#include <functional>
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

// Opens each folder that holds one of the files; `finish` gets how that
// went, on the GUI thread. When none opened, the user is told so at once.
void openFolders(const QStringList& paths, std::function<void(FileReveal::Route)> finish)
{
    FileReveal::FolderOpener opener;
    {
        OpenerSlot& slot = openerSlot();
        QMutexLocker locker(&slot.mutex);
        opener = slot.opener;
    }
    const QStringList folders = FileReveal::parentFolders(paths);
    auto conclude = [folders, finish](bool opened) {
        if (!opened)
            DesktopHandoff::report(DesktopHandoff::Missing::fileManager,
                                   folders.size() == 1 ? folders.first() : QString());
        finish(opened ? FileReveal::Route::folders : FileReveal::Route::nothing);
    };
    if (opener) {
        bool opened = false;
        for (const QString& folder : folders) {
            const bool done = opener(QUrl::fromLocalFile(folder));
            if (!done)
                qWarning("Could not open the folder %s", qPrintable(folder));
            opened = opened || done;
        }
        conclude(opened);
        return;
    }
    struct Progress {
        qsizetype left;
        bool opened = false;
    };
    auto progress = std::make_shared<Progress>(Progress{folders.size()});
    for (const QString& folder : folders) {
        DesktopHandoff::open(QUrl::fromLocalFile(folder), QCoreApplication::instance(),
                             [progress, conclude, folder](bool done) {
                                 if (!done)
                                     qWarning("Could not open the folder %s", qPrintable(folder));
                                 progress->opened = progress->opened || done;
                                 if (--progress->left == 0)
                                     conclude(progress->opened);
                             });
    }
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
    auto promise = std::make_shared<QPromise<Route>>();
    promise->start();
    auto settle = [promise](Route route) {
        promise->addResult(route);
        promise->finish();
    };
    if (!bus.isConnected()) {
        openFolders(paths, settle);
        return promise->future();
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << itemUris(paths) << QString();
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, callTimeoutMs));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [settle, paths](QDBusPendingCallWatcher* self) {
                         // Not registered, not activatable, refused or too
                         // slow: the folders are opened instead.
                         if (self->isError())
                             openFolders(paths, settle);
                         else
                             settle(Route::fileManager);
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
