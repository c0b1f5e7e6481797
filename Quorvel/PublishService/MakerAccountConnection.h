#pragma once

// The account surface of the setup and the settings over the maker account
// model. Built by the central model over the account, which outlives it;
// bound to the GUI thread.

#include "Quorvel/PublishService/MakerAccountModel.h"

#include <QObject>

namespace kelvast {
class MorvaneAccountModel;
} // namespace kelvast

namespace quorvel {

class MakerAccountConnection : public QObject, public MakerAccountModel {
    Q_OBJECT
public:
    explicit MakerAccountConnection(kelvast::MorvaneAccountModel& account, QObject* parent = nullptr);

    QObject* accountObject() override { return this; }
    MakerAccountReading accountReading() const override;
    void connectAccountChanges(QObject* context, std::function<void()> changed) override;
    void connectSignInChanges(QObject* context, std::function<void()> changed) override;
    void connectBusyChanges(QObject* context, std::function<void()> changed) override;
    QFuture<bool> requestCode(const QString& typed) override;
    QFuture<bool> confirm(const QString& typed) override;
    void startOver() override;
    QFuture<void> signOut() override;
    QFuture<kelvast::AccountDeletionOutcome> deleteAccount() override;

private:
    kelvast::MorvaneAccountModel& m_account;
};

} // namespace quorvel
