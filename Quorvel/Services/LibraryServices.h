#pragma once
// Neutral placeholders until organize is built: they hold nothing.

#include "Quorvel/Protection/Protection.h"
#include "Quorvel/WorkflowStore/WorkflowStore.h"
#include "core/LibraryFile.h"
#include "library/TripCatalog.h"
#include "workflow/StageSummary.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <functional>
#include <optional>

namespace quorvel {

class OrganizeWatcher {
public:
    OrganizeWatcher() = default;
    virtual ~OrganizeWatcher() = default;
    std::function<QStringList()> protectedPaths;
    std::function<std::optional<QString>()> libraryPath;
    virtual void start() { m_started = true; }
    bool isStarted() const { return m_started; }
    /// Starts the read-only check when the last one is a week old or there is none.
    void checkIfDue() {}
    virtual int openSteps() const { return 0; }

private:
    bool m_started = false;
};

/// The OneDrive order check as the window reads it: its last summary and
/// the key of the input it was made from. The check itself is installed by
/// the OneDrive order service (`check`); until then there is no summary.
class OrganizeCloudModel {
public:
    OrganizeCloudModel(Protection& protection, kelvast::OneDriveService& oneDrive)
        : m_protection(&protection), m_oneDrive(&oneDrive)
    {}

    /// None before the first check.
    const std::optional<OrganizeCloudSummary>& summary() const { return m_summary; }
    bool isChecking() const { return m_isChecking; }
    /// The input of the check: absent unless OneDrive is connected and the
    /// protection's plans belong to the current library; otherwise the date
    /// of the last comparison, the OneDrive mirror folder and the cloud scope.
    std::optional<QString> currentKey() const
    {
        if (!m_oneDrive->isConnected() || !m_protection->planMatchesLibrary())
            return std::nullopt;
        const std::optional<QDateTime> checked = m_protection->lastChecked();
        return (checked ? checked->toString(Qt::ISODateWithMs) : QString()) + QLatin1Char('\n')
            + m_oneDrive->mirrorFolder() + QLatin1Char('\n') + QString::fromUtf8(m_protection->cloudScope().encoded());
    }
    /// Computes the summary from the current input; none installed: no check.
    std::function<std::optional<OrganizeCloudSummary>()> check;
    /// Recomputes the summary when the key differs from the key of the last
    /// check; `done` follows in every case.
    void refresh(std::function<void()> done)
    {
        const std::optional<QString> key = currentKey();
        if (check && !(m_checked && m_checkedKey == key)) {
            m_isChecking = true;
            m_summary = check();
            m_isChecking = false;
            m_checked = true;
            m_checkedKey = key;
        }
        if (done)
            done();
    }
    void moveInOneDrive() {}

private:
    Protection* m_protection;
    kelvast::OneDriveService* m_oneDrive;
    std::optional<OrganizeCloudSummary> m_summary;
    bool m_isChecking = false;
    bool m_checked = false;
    std::optional<QString> m_checkedKey;
};

} // namespace quorvel
