// The assistant's request to secure what waits: approved here, once the
// user agreed.

#include "Quorvel/AppModel/AppModel.h"

#include "core/GermanFormat.h"
#include "sync/SyncScope.h"

namespace quorvel {

void AppModel::approveSecureRequest()
{
    AutomationService& automation = *m_automation;
    const qint64 asked = automation.secureRequestCount();
    automation.setSecureRequest(std::nullopt);
    const qint64 pending = m_protection->pendingCount().files;
    if (pending == asked) {
        m_protection->startSecuring(kelvast::SyncScope(), kelvast::SyncScope());
        return;
    }
    if (pending == 0)
        return;
    // The count changed: ask again with the new number, after this turn.
    QPointer<AppModel> self(this);
    QMetaObject::invokeMethod(
        this,
        [self, pending] {
            if (!self)
                return;
            self->automation().setSecureRequestCount(pending);
            self->automation().setSecureRequest(QStringLiteral("Inzwischen ") + kelvast::GermanFormat::number(pending)
                                                + QStringLiteral(" Dateien"));
        },
        Qt::QueuedConnection);
}

} // namespace quorvel
