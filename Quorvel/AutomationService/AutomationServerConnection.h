#pragma once

// The assistant's server's surface of the settings and the journey over the
// automation service. Built by the central model over the service, which
// outlives it; bound to the GUI thread.

#include "Quorvel/AutomationService/AutomationServerModel.h"

#include <QObject>

namespace quorvel {

class AutomationService;

class AutomationServerConnection : public QObject, public AutomationServerModel {
    Q_OBJECT
public:
    explicit AutomationServerConnection(AutomationService& automation);

    QObject* automationServerObject() override { return this; }
    AutomationServerReading automationServer() const override;
    void connectAutomationServerChanges(QObject* context, std::function<void()> changed) override;
    void switchServer(bool on) override;
    void useServerPort(quint16 port) override;
    void renewKey() override;

private:
    AutomationService& m_automation;
};

} // namespace quorvel
