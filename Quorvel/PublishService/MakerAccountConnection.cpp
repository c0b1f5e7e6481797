/*
 * Passes the account surface on to the account model held by reference and keeps no state of its
 * own. A reading is assembled from the model's getters at each call, so a caller that hears of a
 * change has to ask for a new one. The requests return the model's own futures unchanged.
 */
#include "Quorvel/PublishService/MakerAccountConnection.h"

#include "KelvastCloud/MorvaneAccountModel.h"

namespace quorvel {

using kelvast::MorvaneAccountModel;

MakerAccountConnection::MakerAccountConnection(MorvaneAccountModel& account, QObject* parent)
    : QObject(parent), m_account(account)
{}

MakerAccountReading MakerAccountConnection::accountReading() const
{
    // The reading is a copy: it does not follow later changes, and two readings can be compared to
    // see whether anything differs.
    MakerAccountReading reading;
    reading.email = m_account.email();
    reading.busy = m_account.isBusy();
    reading.problem = m_account.problem();
    reading.pendingEmail = m_account.pendingEmail();
    return reading;
}

void MakerAccountConnection::connectAccountChanges(QObject* context, std::function<void()> changed)
{
    // Passing context as the receiver makes Qt drop the connection when that object is destroyed.
    QObject::connect(&m_account, &MorvaneAccountModel::changed, context, std::move(changed));
}

void MakerAccountConnection::connectSignInChanges(QObject* context, std::function<void()> changed)
{
    QObject::connect(&m_account, &MorvaneAccountModel::stateChanged, context, std::move(changed));
}

void MakerAccountConnection::connectBusyChanges(QObject* context, std::function<void()> changed)
{
    QObject::connect(&m_account, &MorvaneAccountModel::isBusyChanged, context, std::move(changed));
}

QFuture<bool> MakerAccountConnection::requestCode(const QString& typed)
{
    return m_account.requestCode(typed);
}

QFuture<bool> MakerAccountConnection::confirm(const QString& typed)
{
    return m_account.confirm(typed);
}

void MakerAccountConnection::startOver()
{
    m_account.startOver();
}

QFuture<void> MakerAccountConnection::signOut()
{
    return m_account.signOut();
}

QFuture<kelvast::AccountDeletionOutcome> MakerAccountConnection::deleteAccount()
{
    return m_account.deleteAccount();
}

} // namespace quorvel
