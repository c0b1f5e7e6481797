/*
 * Walks a tree of folder ids with a stack of its own instead of recursion, so depth costs heap
 * memory and not call stack. Each entry carries the path that led to it, from which the file paths
 * are built.
 */
#include "KelvastCloud/FolderWalk.h"

#include "KelvastCloud/CloudServiceError.h"

#include <utility>
#include <vector>

namespace kelvast {

CloudListing walkFolders(const QString& startID, const std::function<QList<WalkedChild>(const QString& id)>& children,
                         const std::function<void(qint64)>& progress)
{
    CloudListing result;
    struct Pending {
        QString id;
        QString prefix;
    };
    // The folder pushed last is listed first. The start has an empty prefix, so a.txt in it
    // becomes a.txt and not /a.txt.
    std::vector<Pending> stack{{startID, QString()}};
    while (!stack.empty()) {
        const Pending next = std::move(stack.back());
        stack.pop_back();
        QList<WalkedChild> found;
        try {
            found = children(next.id);
        } catch (const CloudServiceError& error) {
            if (error.kind() == CloudServiceError::Kind::requestFailed
                && (error.status() == 403 || error.status() == 404)) {
                result.skippedFolders.append(next.prefix);
                continue;
            }
            throw;
        }
        for (const WalkedChild& child : found) {
            const QString path = next.prefix.isEmpty() ? child.name : next.prefix + QLatin1Char('/') + child.name;
            if (child.isFolder) {
                stack.push_back({child.id, path});
                continue;
            }
            // A file whose path makes no valid relative path is left out without ending the walk.
            const std::optional<RelativePath> relative = RelativePath::make(path);
            if (!relative)
                continue;
            result.files.insert(*relative, CloudRemoteFile(child.size, child.hash, child.id));
        }
        if (progress)
            progress(result.files.size());
    }
    return result;
}

} // namespace kelvast
