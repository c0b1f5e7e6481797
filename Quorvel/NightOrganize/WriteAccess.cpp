/*
 * Answers which folders an organize run may write to, all or nothing: one refusal discards the
 * folders gathered before it.
 */
#include "Quorvel/NightOrganize/WriteAccess.h"

#include "Quorvel/FolderAccess/FolderAccess.h"
#include "Quorvel/OrganizeStores/OrganizeCleanupLog.h"

namespace quorvel {

std::optional<QStringList> writeAccess(const QStringList& paths)
{
    QStringList granted;
    granted.reserve(paths.size());
    // Read once for the whole list. Outside a confined run the test below stops at its first half,
    // so no folder is probed and no panel opens.
    const bool confined = FolderAccess::isSandboxed();
    for (const QString& path : paths) {
        if (!confined || FolderAccess::isWritable(path)) {
            granted.append(path);
            continue;
        }
        const FolderAccess::Answer answer =
            FolderAccess::shared().requestGrant(path, writeAccessMessage(path), false, std::nullopt, true);
        if (answer.kind != FolderAccess::Answer::Kind::granted)
            return std::nullopt;
        granted.append(answer.url);
    }
    return granted;
}

QString writeAccessMessage(const QString& path)
{
    return OrganizeCleanupLog::accessMessage(path);
}

} // namespace quorvel
