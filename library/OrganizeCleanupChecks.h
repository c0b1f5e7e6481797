#pragma once

// The safety checks of the cleanup. A cleanup step is planned from a survey
// that may be hours or days old, so right before it runs it is tested
// again: each check answers nothing (the step may run) or the German
// sentence that the run records as the reason it was left out. Whatever
// cannot be read or proved counts against the step. Also the protection
// test that keeps steps away from the library, the backup and system
// folders, and the small path rules the checks share with other steps.
//
// Each per-kind check relies on what the run's general check has tested
// before it: the place resolves to an existing folder, the step's path is a
// safe relative path, the item's attributes can be read, the item is not a
// link, and the item, resolved, lies inside the resolved place.
//
// Only reads the disk; never throws; safe on any thread.

#include "library/OrganizeCleanup.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace kelvast::OrganizeCleanup {

/// A trash step: allowed junk still looking like that junk, a folder still
/// empty, nothing of value inside, previews without their catalog, proxies
/// only beside their original.
std::optional<QString> checkTrash(const Action& action, const QString& item);

/// A trashDuplicate step: the copy that stays (`keep` below `keepPlace`,
/// else below `place`) is there, is another file than the item, not a link,
/// and has the same size and the same SHA-256. `place` is the place already
/// resolved, when the caller has it.
std::optional<QString> checkDuplicate(const Action& action, const QString& item,
                                      const std::optional<QString>& place = std::nullopt);

/// A move step within its place; `place` is the place already resolved.
/// The target stays inside the place on the same disk, is not reached
/// through a link, is free (a merge of a folder into a folder excepted, and
/// a second name of the same file), and is not inside the item itself.
std::optional<QString> checkMove(const Action& action, const QString& item, const QString& place);

/// A copy step (camera originals of a folder to another drive): the drive is
/// there, on the volume it was planned on, and the target stays inside it
/// without passing through a link. An existing target folder is fine.
std::optional<QString> checkCopy(const Action& action, const QString& item);

/// A transfer step (to another drive, then the source to the trash): the
/// drive is there on the volume it was planned on, nothing lies at the target (not even a dangling link),
/// and the target stays inside the drive without passing through a link.
std::optional<QString> checkTransfer(const Action& action, const QString& item);

/// Whether a step must not run because it touches a protected path (the
/// library, the backup, system folders). With `reorganizes`, steps on items
/// inside the library itself are allowed, except in its hidden parts
/// (names beginning with ".", "_gsdata_" or "$", "System Volume
/// Information"); a target strictly inside the library is never protected
/// by the library entry. A note step is allowed only inside the library
/// and away from its hidden parts and from every other protected path.
bool isProtected(const Action& action, const QStringList& protectedPaths, const std::optional<QString>& library,
                 bool reorganizes);

/// A relative path that names something below its root: not empty, no
/// leading "/", no ".." component, no NUL character, and at least one
/// component other than ".".
bool isSafeRelativePath(const QString& path);

/// Whether a relative path passes through a folder the system manages:
/// any component ending in ".localized" (any case).
bool isSystemFolder(const QString& relativePath);

/// Whether the camera original of a proxy (".lrv", ".thm", …) lies beside
/// it: a name whose stem is one of the proxy's original stems
/// (`stemVariants`) with a video extension ("mp4", "mov", "m4v", "insv",
/// "360"), any case. `names` are the names in the proxy's folder; when
/// absent the folder is listed, and a folder that cannot be listed has none.
bool hasOriginalBeside(const QString& item, const std::optional<QStringList>& names = std::nullopt);

} // namespace kelvast::OrganizeCleanup
