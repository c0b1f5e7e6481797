#pragma once
// Neutral placeholders until workflow, organize and the automation bridge are built: they hold nothing.

#include "Quorvel/Protection/Protection.h"
#include "core/LibraryFile.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace quorvel {

class WorkflowStore {
public:
    WorkflowStore() = default;
    virtual ~WorkflowStore() = default;
    virtual void load(const QString& folder) { m_folder = folder; }
    std::optional<QString> folder() const { return m_folder; }

private:
    std::optional<QString> m_folder;
};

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

class OrganizeCloudModel {
public:
    OrganizeCloudModel(Protection& protection, kelvast::OneDriveService& oneDrive)
        : m_protection(&protection), m_oneDrive(&oneDrive)
    {}

    /// None before the first check.
    const std::optional<OrganizeCloudSummary>& summary() const { return m_summary; }
    bool isChecking() const { return m_isChecking; }
    /// Recomputes the summary when its inputs changed; `done` follows.
    void refresh(std::function<void()> done)
    {
        if (done)
            done();
    }
    void moveInOneDrive() {}

private:
    Protection* m_protection;
    kelvast::OneDriveService* m_oneDrive;
    std::optional<OrganizeCloudSummary> m_summary;
    bool m_isChecking = false;
};

class AutomationService {
public:
    AutomationService() = default;
    virtual ~AutomationService() = default;
    virtual void attach(QObject* model) { m_model = model; }
    void removeConnectionFile() {}

private:
    QPointer<QObject> m_model;
};

class ExportWatchStore {
public:
    ExportWatchStore() = default;
    virtual ~ExportWatchStore() = default;
    virtual void attach(QObject* model) { m_model = model; }

private:
    QPointer<QObject> m_model;
};

} // namespace quorvel
