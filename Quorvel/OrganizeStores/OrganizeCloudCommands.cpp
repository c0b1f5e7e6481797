/*
 * Wraps the check in a struct of closures that share one weak pointer, so a view may keep its copy
 * of the commands longer than the check lives. Each closure tests the pointer when it is called
 * and then forwards straight to the model, or through it to the protection controller. The retry
 * is the exception: it is posted to the event loop.
 */
#include "Quorvel/OrganizeStores/OrganizeCloudCommands.h"

#include "Quorvel/Protection/Protection.h"

#include <QMetaObject>
#include <QPointer>

namespace quorvel {

OrganizeCloudCommands OrganizeCloudCommands::of(OrganizeCloudModel* check)
{
    // Without a check all functions stay empty, and calling an empty std::function throws, so
    // `valid()` has to be asked first.
    if (!check)
        return {};
    const QPointer<OrganizeCloudModel> held(check);
    OrganizeCloudCommands commands;
    commands.object = [held]() -> QObject* { return held.data(); };
    commands.isAvailable = [held] { return held && held->isAvailable(); };
    commands.summary = [held] { return held ? held->summary() : std::nullopt; };
    commands.isChecking = [held] { return held && held->isChecking(); };
    commands.isComparing = [held] { return held && held->isComparing(); };
    commands.key = [held] { return held ? held->key() : std::nullopt; };
    commands.mirrorFolder = [held] { return held ? held->mirrorFolder() : QString(); };
    commands.refresh = [held] { return held ? held->refresh() : QtFuture::makeReadyFuture(std::optional<Summary>()); };
    commands.compare = [held] {
        if (held)
            held->protection().startCompare();
    };
    commands.moveInOneDrive = [held] {
        if (held)
            held->moveInOneDrive();
    };
    commands.retryMoves = [held] {
        if (!held)
            return;
        // Set before the retry is posted, so the wish already stands when a later check finds the
        // listing outdated.
        held->setComparesAfterMoves(true);
        // The retry runs on its own turn of the event loop, with the check as
        // its context: the card that asked may be gone by then.
        QMetaObject::invokeMethod(
            held.data(),
            [held] {
                if (held)
                    held->retryMoves();
            },
            Qt::QueuedConnection);
    };
    commands.cloudOnlyNotes = [held](const std::optional<QString>& library) {
        return held ? held->cloudOnlyNotes(library)
                    : QtFuture::makeReadyFuture(QList<kelvast::OrganizeCleanup::Action>());
    };
    commands.connectChanges = [held](QObject* context, std::function<void()> changed) {
        if (!held)
            return;
        QObject::connect(held.data(), &OrganizeCloudModel::summaryChanged, context, changed);
        QObject::connect(held.data(), &OrganizeCloudModel::isCheckingChanged, context, changed);
        // Only the last connection may move `changed`; the two before it need their own copies.
        QObject::connect(held.data(), &OrganizeCloudModel::inputsChanged, context, std::move(changed));
    };
    return commands;
}

} // namespace quorvel
