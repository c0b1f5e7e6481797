#pragma once

// The protection's run as the today page reads it (`CopyRunModel`): values
// read from the protection now, its two commands, and its signals passed on
// as change hooks.

#include "Quorvel/Protection/CopyRunModel.h"

#include <QObject>

namespace quorvel {

class Protection;

class CopyRun : public QObject, public CopyRunModel {
    Q_OBJECT
public:
    explicit CopyRun(Protection& protection, QObject* parent = nullptr);

    QObject* copyRunObject() override { return this; }
    CopyRunReading copyRunReading() const override;
    kelvast::CopyStatus copyStatus() const override;
    QList<kelvast::UploadPriority::Group> uploadGroups() const override;
    std::optional<kelvast::DepartureCheck> departureCheck() const override;
    qsizetype pendingFiles() override;
    void compareNow() override;
    void secure(const std::optional<kelvast::SyncScope>& backupScope,
                const std::optional<kelvast::SyncScope>& cloudScope) override;
    void connectCompareChecks(QObject* context, std::function<void()> checked) override;
    void connectRunChanges(QObject* context, std::function<void()> changed) override;
    const std::optional<Protection::CompareProgress>& compare() const override;
    CopyPhaseReading phaseReading() const override;
    void connectDepartureChanges(QObject* context, std::function<void()> changed) override;
    void connectCopiesChanges(QObject* context, std::function<void()> changed) override;
    void connectSecuringChanges(QObject* context, std::function<void()> changed) override;

private:
    Protection& m_protection;
};

} // namespace quorvel
