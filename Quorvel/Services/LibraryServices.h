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

} // namespace quorvel
