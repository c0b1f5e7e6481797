#pragma once

// The main window as the setup views reach it: bringing it up and the
// window itself. It calls the hooks the window side fills in on the
// central model (or a test gives), which builds it and outlives it.

#include "Quorvel/AppModel/SetupModel.h"

#include <QObject>

#include <functional>

class QWindow;

namespace quorvel {

class WindowAttention : public QObject, public SetupModel {
    Q_OBJECT
public:
    /// The hooks it calls; each is read when called, so a hook filled in
    /// later counts.
    struct Hooks {
        /// Brings the main window up.
        const std::function<void()>& open;
        /// The main window, when one exists.
        const std::function<QWindow*()>& window;
    };

    explicit WindowAttention(Hooks hooks, QObject* parent = nullptr);

    QObject* setupModelObject() override { return this; }
    void activateApplication() override;
    QWindow* mainWindow() override;

private:
    Hooks m_hooks;
};

} // namespace quorvel
