#pragma once

// What the tray's icon, panel and menu and the dock's menu read and call of
// the app-wide status (`TrayStatusModel`: values and commands); Heute reads it
// too, beneath its own surface. `TodaySurface` implements it; the tray's
// views reach the status only through it and never include the model's
// own header.

#include "Quorvel/AppModel/SystemStatus.h"
#include "core/ModelPointer.h"
#include "glance/MenuBarStatus.h"

#include <QObject>

#include <functional>
#include <optional>

namespace quorvel {

class TrayStatusModel {
public:
    /// The object behind the surface: the context of work a view starts,
    /// held weakly.
    virtual QObject* statusModelObject() = 0;
    /// The status mark and line, from the stores now.
    virtual SystemStatus menuBarStatus() = 0;
    /// Carries out the status button's step.
    virtual void perform(kelvast::MenuBarStatus::Step step) = 0;
    /// The running import's or copy run's share of its bytes; absent otherwise.
    virtual std::optional<double> statusProgress() const = 0;
    /// Whether the recordings can lie in a second place.
    virtual bool hasSecondPlace() const = 0;
    /// Calls `changed` at most once per event-loop turn after any store the
    /// status reads changed, and `ticked` (when given) on a tick of the
    /// copy's progress that changes nothing else, while `context` lives.
    virtual void connectStatusChanges(QObject* context, std::function<void()> changed,
                                      std::function<void()> ticked) = 0;

protected:
    ~TrayStatusModel() = default;
};

/// The tray's status surface held so that it reads null once its object is
/// gone.
using StatusPointer = kelvast::ModelPointer<TrayStatusModel, &TrayStatusModel::statusModelObject>;

} // namespace quorvel
