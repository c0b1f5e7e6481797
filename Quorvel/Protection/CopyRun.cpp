/*
 * Adapts the protection to the narrower surface the pages use, keeping no state of its own.
 * Readings are fetched from the protection at each call, commands go straight to it, and the
 * connect methods tie a callback to groups of its signals. A caller therefore reads once, then
 * reads again whenever its callback runs.
 */
#include "Quorvel/Protection/CopyRun.h"

#include "Quorvel/NetworkMonitor/NetworkMonitor.h"
#include "Quorvel/Protection/Protection.h"

namespace quorvel {

// Only a reference is kept, so the protection must outlive this object.
CopyRun::CopyRun(Protection& protection, QObject* parent) : QObject(parent), m_protection(protection)
{}

CopyRunReading CopyRun::copyRunReading() const
{
    CopyRunReading reading;
    // Both flags are false while the protection hashes or lists, so not idle does not mean
    // copying.
    reading.idle = m_protection.phase() == Protection::Phase::idle;
    reading.copying = m_protection.phase() == Protection::Phase::copying;
    reading.bytesDone = m_protection.phaseBytesDone();
    reading.bytesTotal = m_protection.phaseBytesTotal();
    return reading;
}

kelvast::CopyStatus CopyRun::copyStatus() const
{
    return m_protection.status();
}

QList<kelvast::UploadPriority::Group> CopyRun::uploadGroups() const
{
    return m_protection.uploadGroups();
}

std::optional<kelvast::DepartureCheck> CopyRun::departureCheck() const
{
    return m_protection.departureCheck();
}

qsizetype CopyRun::pendingFiles()
{
    return m_protection.pendingCount().files;
}

void CopyRun::compareNow()
{
    // While other work runs, the protection just notes the wish and compares once that work has
    // ended.
    m_protection.startCompare();
}

void CopyRun::secure(const std::optional<kelvast::SyncScope>& backupScope,
                     const std::optional<kelvast::SyncScope>& cloudScope)
{
    m_protection.startSecuring(backupScope, cloudScope);
}

void CopyRun::connectCompareChecks(QObject* context, std::function<void()> checked)
{
    connect(&m_protection, &Protection::lastCheckedChanged, context, std::move(checked));
}

void CopyRun::connectRunChanges(QObject* context, std::function<void()> changed)
{
    // The first connection takes a copy of `changed`; only the last may move it, or the earlier
    // one would hold an empty function.
    connect(&m_protection, &Protection::phaseChanged, context, changed);
    connect(&m_protection.network(), &NetworkMonitor::changed, context, std::move(changed));
}

void CopyRun::connectDepartureChanges(QObject* context, std::function<void()> changed)
{
    // The braced list needs one common pointer type, so each signal named here must be a
    // Protection signal without arguments. Qt drops the connections when `context` is destroyed.
    for (auto signal : {&Protection::phaseChanged, &Protection::departureChanged, &Protection::copiesChanged,
                        &Protection::inventoryChanged, &Protection::backupChanged, &Protection::planChanged,
                        &Protection::cloudPlanChanged, &Protection::speedChanged, &Protection::backupScopeChanged,
                        &Protection::cloudScopeChanged})
        connect(&m_protection, signal, context, changed);
}

const std::optional<Protection::CompareProgress>& CopyRun::compare() const
{
    return m_protection.compare();
}

CopyPhaseReading CopyRun::phaseReading() const
{
    // Filled by position: the order must match the fields of CopyPhaseReading. Swapped file and
    // byte figures would still compile.
    return {m_protection.phase(),      m_protection.phasePlace(),     m_protection.phaseDone(),
            m_protection.phaseTotal(), m_protection.phaseBytesDone(), m_protection.phaseBytesTotal(),
            m_protection.remaining()};
}

void CopyRun::connectCopiesChanges(QObject* context, std::function<void()> changed)
{
    connect(&m_protection, &Protection::copiesChanged, context, std::move(changed));
}

void CopyRun::connectSecuringChanges(QObject* context, std::function<void()> changed)
{
    for (auto signal : {&Protection::copiesChanged, &Protection::compareChanged, &Protection::phaseChanged,
                        &Protection::remainingChanged, &Protection::backupChanged})
        connect(&m_protection, signal, context, changed);
}

} // namespace quorvel
