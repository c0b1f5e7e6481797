// The questions the assistant's changes wait on: the one pending change the
// window's sheet answers, and the backup request its alert answers.

#include "Quorvel/AutomationService/AutomationService.h"

#include "Quorvel/SupportFile/AppNotices.h"
#include "core/ErrorMessage.h"
#include "core/GermanFormat.h"
#include "core/RunDetached.h"
#include "mcp/MCPForeignText.h"
#include "sync/SyncScope.h"

#include <QMetaObject>

namespace quorvel {

QString AutomationService::waitingAnswer()
{
    return QStringLiteral(
        "Im Fenster von Quorvel wartet eine Rückfrage. Geändert wird erst, wenn der Nutzer zustimmt.");
}

QString AutomationService::alreadyWaitingAnswer()
{
    return QStringLiteral("Im Fenster von Quorvel wartet schon eine Rückfrage. Erst die beantworten.");
}

void AutomationService::setConfirmation(const std::optional<Confirmation>& confirmation)
{
    // Every assignment is news: a request equal in its texts may carry
    // another action.
    m_confirmation = confirmation;
    emit confirmationChanged();
}

QString AutomationService::proposeConfirmation(Confirmation confirmation, AutomationModel& model)
{
    if (m_confirmation)
        return alreadyWaitingAnswer();
    setConfirmation(std::move(confirmation));
    model.askForAttention();
    return waitingAnswer();
}

void AutomationService::confirmPending()
{
    if (!m_confirmation)
        return;
    const Confirmation accepted = std::move(*m_confirmation);
    m_confirmation.reset();
    emit confirmationChanged();
    if (!accepted.action)
        return;

    // The notices outlive every window and the model, so the outcome is told
    // even when the action ends while the application is quitting.
    QPointer<AppNotices> told(&AppNotices::shared());
    const QString failed = accepted.title.plain() + QStringLiteral(" ging nicht: ");
    const auto tell = [told, failed](const std::exception_ptr& error) {
        if (told)
            told->addMessage(kelvast::MCPForeignText::forPeople(failed + kelvast::errorMessage(error)));
    };
    QFuture<QString> running;
    try {
        running = accepted.action();
    } catch (...) {
        tell(std::current_exception());
        return;
    }
    kelvast::whenFinished(told.data(), running, [told, tell](QFuture<QString> done) {
        try {
            done.waitForFinished(); // rethrows the action's error
            if (done.resultCount() == 0 || !told)
                return; // cancelled without a sentence: nothing to tell
            const QString sentence = done.result();
            // The sentence may quote outside words in the assistant's
            // markers; the window shows them as quotes.
            if (!sentence.isEmpty())
                told->addInfo(kelvast::MCPForeignText::forPeople(sentence));
        } catch (...) {
            tell(std::current_exception());
        }
    });
}

void AutomationService::confirmSecureRequest(AutomationModel& model)
{
    const qint64 asked = m_secureRequestCount;
    setSecureRequest(std::nullopt);
    const qint64 pending = model.protection().pendingCount().files;
    if (pending == asked) {
        // No scopes given: the stored backup and cloud choices apply.
        model.protection().startSecuring(std::nullopt, std::nullopt);
        return;
    }
    if (pending == 0)
        return;
    // The number changed: the alert closes first, then asks again with the
    // new number; nothing is copied until the user agrees to that one.
    QPointer<AutomationService> self(this);
    QMetaObject::invokeMethod(
        this,
        [self, pending] {
            if (!self)
                return;
            self->setSecureRequestCount(pending);
            self->setSecureRequest(QStringLiteral("Inzwischen ") + kelvast::GermanFormat::number(pending)
                                   + QStringLiteral(" Dateien"));
        },
        Qt::QueuedConnection);
}

QString AutomationService::requestBackup(AutomationModel& model)
{
    const qint64 pending = model.protection().pendingCount().files;
    // A backup that is no second place takes nothing: the answer says why.
    if (pending == 0 && model.protection().backupNotSecondPlace())
        return *model.protection().backupNotSecondPlace();
    if (pending == 0)
        return QStringLiteral("Es gibt gerade nichts zu sichern (oder es wurde noch nicht verglichen).");
    // A request still open is replaced by this one.
    setSecureRequestCount(pending);
    setSecureRequest(kelvast::GermanFormat::number(pending) + QStringLiteral(" Dateien"));
    model.showTodayInFront();
    return QStringLiteral("Im Fenster von Quorvel wartet eine Rückfrage. Gesichert wird erst, wenn der Nutzer "
                          "zustimmt.");
}

} // namespace quorvel
