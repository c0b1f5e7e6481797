#pragma once

// The cleanup run: a list of cleanup actions carried out one after the
// other. A plan may be hours or days old, so each action is tested again
// right before it runs (protection, then `check`); an action that fails a
// test or its execution is recorded as skipped with its German sentence and
// the run goes on. The run itself never fails.
//
// Before it returns, the run puts every file system it changed on its
// medium (`syncfs`): the moves of the execution are not flushed one by one,
// and the caller records the outcome as the protocol of the cleanup, which
// must never name a move the disk may still lose.
//
// Blocking; runs on the caller's worker thread, never on the GUI thread.

#include "library/OrganizeCleanup.h"
#include "library/OrganizeCleanupExecution.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace kelvast::OrganizeCleanup {

/// Receives the position (from 0) of the action about to be tested.
using RunProgress = std::function<void(qint64 index)>;

/// Whether the action may run now: absent when it may, else the German
/// reason. The place must still be a folder, the path a safe relative path
/// inside it, the item there and no link, reached without leaving the
/// place; then the check of the action's kind decides. `volumes` are the
/// roots that were mounted volumes when the plan was made: an action on
/// such a root (or below it) whose root is no longer a mount root finds
/// only the empty folder an unplugged drive leaves behind, and is refused,
/// as is a copy, transfer or kept twin on such a drive. Only reads.
std::optional<QString> check(const Action& action, const QStringList& volumes = {});

/// Carries out `actions` in list order and records what became of each.
/// `progress(i)` comes before the tests of the action at position i. Every
/// kind but `trash` is first held against `protectedPaths`
/// (`isProtected`). Never throws.
///
/// `journal.done` receives every done entry in the order of the outcome:
/// the record of a move before the item moves (a move whose record cannot
/// be written does not happen), that of any other step right after the
/// step, as soon as its place in the Trash or its copy is known. A record
/// that cannot be written after its step leaves the step done. Before the
/// first action `journal.list` hears of the whole list; each action that
/// passed its tests is told to `journal.begin` before its first change (an
/// action whose begin cannot be written is skipped, untouched), its file by
/// file changes to `journal.step`, and every skipped entry to
/// `journal.skipped`.
Outcome run(const QList<Action>& actions, const QStringList& protectedPaths, const std::optional<QString>& library,
            bool reorganizes, const TrashOperation& trash, const RunProgress& progress = {},
            const QStringList& volumes = {}, const JournalSink& journal = {});

/// Whether `path` is one of the `volumes` roots, or lies below one, whose
/// root is no longer the root of a mounted file system.
bool onMissingVolume(const QString& path, const QStringList& volumes);

} // namespace kelvast::OrganizeCleanup
