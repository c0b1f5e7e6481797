#include "files/RecordedFiles.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace kelvast::RecordedFiles {

namespace detail_recordedfiles {

/// A plain relative path: no leading "/", no empty, "." or ".." part.
bool staysInside(const QString& path)
{
    if (path.isEmpty() || path.startsWith(QLatin1Char('/')))
        return false;
    for (const QStringView part : QStringView(path).split(QLatin1Char('/')))
        if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String(".."))
            return false;
    return true;
}

} // namespace detail_recordedfiles

QList<File> ofCache(const FingerprintCache& cache)
{
    QList<File> files;
    files.reserve(cache.entries.size());
    for (auto it = cache.entries.cbegin(); it != cache.entries.cend(); ++it) {
        File file{it.key(), it->size, std::nullopt};
        if (it->modified && std::isfinite(*it->modified) && std::fabs(*it->modified) < 1e15)
            file.modified = qint64(std::floor(*it->modified));
        files.append(std::move(file));
    }
    std::sort(files.begin(), files.end(), [](const File& a, const File& b) { return a.path < b.path; });
    return files;
}

QList<File> looked(const QList<File>& files)
{
    constexpr qsizetype kLooks = 16;
    const qsizetype step = std::max<qsizetype>(1, files.size() / kLooks);
    QList<File> result;
    for (qsizetype i = 0; i < files.size(); i += step)
        result.append(files.at(i));
    return result;
}

bool heldIn(const QString& folder, const QList<File>& files)
{
    if (files.isEmpty())
        return false;
    for (const File& file : looked(files)) {
        if (!detail_recordedfiles::staysInside(file.path))
            return false;
        const QFileInfo info(folder + QLatin1Char('/') + file.path);
        if (info.isSymLink() || !info.isFile() || info.size() != file.size)
            return false;
        if (file.modified && *file.modified != info.lastModified().toSecsSinceEpoch())
            return false;
    }
    return true;
}

} // namespace kelvast::RecordedFiles
