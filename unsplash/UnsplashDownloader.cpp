#include "unsplash/UnsplashDownloader.h"

#include "core/PosixError.h"
#include "files/VerifiedCopier.h"
#include "platform/Posix.h"
#include "unsplash/UnsplashError.h"

#include <QByteArray>
#include <QFile>
#include <QUrlQuery>

#include <string>
#include <vector>

namespace kelvast::unsplash::UnsplashDownloader {

namespace detail_UnsplashDownloader {

/// How many names are tried before the folder counts as full.
constexpr int kMostNames = 100000;

/// Removes a file when it goes out of scope, ignoring any failure (after a
/// move there is nothing left to remove).
class Leftover {
public:
    explicit Leftover(QByteArray path) : m_path(std::move(path)) {}
    ~Leftover()
    {
        if (!m_path.isEmpty())
            posix::unlink(m_path.constData());
    }
    Leftover(const Leftover&) = delete;
    Leftover& operator=(const Leftover&) = delete;

private:
    QByteArray m_path;
};

/// Closes a descriptor when it goes out of scope unless it was closed.
class Descriptor {
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor()
    {
        if (m_fd >= 0)
            posix::close(m_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return m_fd; }
    /// Closes now; the errno of a failing close, else 0.
    int close()
    {
        const int fd = m_fd;
        m_fd = -1;
        return posix::close(fd) == 0 ? 0 : errno;
    }

private:
    int m_fd;
};

/// Copies the file `from` into the new file `to` (created exclusively,
/// never through a link) and flushes it. Throws PosixError.
void copyFlushed(const QByteArray& from, const QByteArray& to)
{
    Descriptor source(posix::open(from.constData(), O_RDONLY | O_CLOEXEC));
    if (source.get() < 0)
        posix::throwError(errno);
    Descriptor target(posix::open(to.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
    if (target.get() < 0)
        posix::throwError(errno);
    std::vector<char> buffer(size_t(1) << 20);
    for (;;) {
        const ssize_t got = posix::read(source.get(), buffer.data(), buffer.size());
        if (got < 0)
            posix::throwError(errno);
        if (got == 0)
            break;
        if (posix::writeAll(target.get(), buffer.data(), size_t(got)) < 0)
            posix::throwError(errno);
    }
    if (posix::fsync(target.get()) != 0)
        posix::throwError(errno);
    if (const int error = target.close())
        posix::throwError(error);
}

/// The folder without trailing "/" (the root stays "/").
QString plainFolder(QString folder)
{
    while (folder.size() > 1 && folder.endsWith(u'/'))
        folder.chop(1);
    return folder;
}

} // namespace detail_UnsplashDownloader

QString fileExtension(const QUrl& url)
{
    const QUrlQuery query(url);
    for (const auto& [name, value] : query.queryItems(QUrl::FullyDecoded)) {
        if (name != u"fm")
            continue;
        const QString format = value.toLower();
        if (format == u"png" || format == u"webp" || format == u"avif")
            return format;
        break;
    }
    return QStringLiteral("jpg");
}

QString fileName(const QString& photoID, const QString& extension, int number)
{
    const QString stem = QStringLiteral("unsplash-") + photoID;
    if (number <= 1)
        return stem + u'.' + extension;
    return stem + QStringLiteral(" (") + QString::number(number) + QStringLiteral(").") + extension;
}

QString download(const UnsplashPhoto& photo, UnsplashClient& client, const QString& folder, std::stop_token stop)
{
    using namespace detail_UnsplashDownloader;
    // The id becomes part of a file name: one read back from a stored file
    // has not passed the rule of the replies.
    if (!UnsplashPhoto::isValidID(photo.id))
        throw UnsplashError::invalidResponse();

    const QUrl source = client.registerDownload(photo, stop);
    const QString temporary = client.downloadFile(source, stop);
    const Leftover temporaryGone(QFile::encodeName(temporary));

    const QString extension = fileExtension(source);
    const QString target = plainFolder(folder);
    if (const int error = posix::makeFolder(QFile::encodeName(target).toStdString()))
        posix::throwError(error);

    const QString prefix = target.endsWith(u'/') ? target : target + u'/';
    const QByteArray partial = QFile::encodeName(VerifiedCopier::partialURL(prefix + fileName(photo.id, extension, 1)));
    const Leftover partialGone(partial);
    copyFlushed(QFile::encodeName(temporary), partial);

    for (int number = 1; number <= kMostNames; ++number) {
        const QString candidate = prefix + fileName(photo.id, extension, number);
        const QByteArray name = QFile::encodeName(candidate);
        struct stat info {};
        if (posix::lstat(name.constData(), &info) == 0)
            continue; // taken by anything, a link that leads nowhere included
        const int error = posix::commitNoReplace(partial.constData(), name.constData());
        if (error == 0)
            return candidate;
        if (error != EEXIST)
            posix::throwError(error);
        // Taken since the look: the next number.
    }
    posix::throwError(EEXIST);
}

} // namespace kelvast::unsplash::UnsplashDownloader
