#pragma once

// What the settings' Claude rows and the journey's Claude step read and
// change of the assistant's server: whether the user wants it, whether it
// listens and where, its key, its last problem and contact as one reading,
// switching it on and off, the port a start asks for and a new key. The
// server's own connection (`AutomationServerConnection`) implements it over
// the automation service; the views reach it only through this surface.

#include "core/ModelPointer.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace quorvel {

/// The assistant's server as it is now.
struct AutomationServerReading {
    /// The user wants the server ("automationEnabled").
    bool enabled = false;
    bool running = false;
    /// The port the server listens on, while it listens.
    std::optional<quint16> port;
    /// The bearer key clients send.
    std::optional<QString> token;
    /// The German sentence why the server does not run.
    std::optional<QString> problem;
    /// The last tool call of a client.
    std::optional<QDateTime> lastContact;
    /// The port a start asks for.
    quint16 requestedPort = 0;
    /// "kelvast verbinden <port> <key>" while the server listens.
    std::optional<QString> terminalCommand;
    bool operator==(const AutomationServerReading&) const = default;
};

class AutomationServerModel {
public:
    /// The ports a user may choose.
    static constexpr qint64 lowestPort = 1024;
    static constexpr qint64 highestPort = 65535;

    /// The object behind the surface, held weakly by the views.
    virtual QObject* automationServerObject() = 0;
    /// The server now; `connectAutomationServerChanges` tells its changes.
    virtual AutomationServerReading automationServer() const = 0;
    /// Calls `changed` on each change of whether the server runs, of its
    /// port, key, problem or last contact while `context` lives.
    virtual void connectAutomationServerChanges(QObject* context, std::function<void()> changed) = 0;
    /// Stores the user's wish at once, then starts or stops the server.
    virtual void switchServer(bool on) = 0;
    /// Stores the port the next start asks for and starts the server anew
    /// on it.
    virtual void useServerPort(quint16 port) = 0;
    /// A new key: the server restarts and the clients must connect anew.
    virtual void renewKey() = 0;

protected:
    ~AutomationServerModel() = default;
};

/// The server's surface held so that it reads null once its object is gone.
using AutomationServerPointer =
    kelvast::ModelPointer<AutomationServerModel, &AutomationServerModel::automationServerObject>;

} // namespace quorvel
