#pragma once

// The owner of the usage mode, the way of working, the chosen realm and
// the workspace: it reads them from the settings once and writes each
// change back before it tells anyone.

#include "Quorvel/WindowState/WorkingModeModel.h"

#include <QObject>

namespace quorvel {

class WorkingMode : public QObject, public WorkingModeModel {
    Q_OBJECT
public:
    /// Reads the stored values from the standard settings.
    explicit WorkingMode(QObject* parent = nullptr);

    QObject* workingModeObject() override { return this; }

    kelvast::UsageMode usageMode() const override { return m_usageMode; }
    /// Stores the usage mode alone (the way of working stays as it is).
    void setUsageMode(kelvast::UsageMode mode);
    void connectUsageModeChanges(QObject* context, std::function<void()> changed) override;

    kelvast::WorkSetup workSetup() const override { return m_workSetup; }
    void setWorkSetup(const kelvast::WorkSetup& setup) override;
    void connectWorkSetupChanges(QObject* context, std::function<void()> changed) override;

    kelvast::Realm realm() const override { return m_realm; }
    void setRealm(kelvast::Realm realm) override;
    void connectRealmChanges(QObject* context, std::function<void()> changed) override;

    /// The workspace as chosen, whatever the usage mode allows.
    kelvast::Workspace workspace() const { return m_workspace; }
    kelvast::Workspace activeWorkspace() const override;
    void setWorkspace(kelvast::Workspace workspace) override;
    void connectWorkspaceChanges(QObject* context, std::function<void()> changed) override;

signals:
    void usageModeChanged();
    void workSetupChanged();
    void realmChanged();
    void workspaceChanged();

private:
    template <typename T> void assign(T& member, const T& value, void (WorkingMode::*changed)())
    {
        if (member == value)
            return;
        member = value;
        emit(this->*changed)();
    }

    kelvast::Realm m_realm = kelvast::Realm::personal;
    kelvast::UsageMode m_usageMode = kelvast::UsageMode::solo;
    kelvast::WorkSetup m_workSetup;
    kelvast::Workspace m_workspace = kelvast::Workspace::secure;
};

} // namespace quorvel
