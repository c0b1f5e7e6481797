#pragma once

// What the tray's icon, panel and menu and the dock's menu read and call of
// the app-wide status (`TrayStatusModel`: values and commands), and what
// Heute reads besides (`StatusModel`). The central model implements both;
// the tray's views reach the model only through the first and never include
// the model's own header.

#include "Quorvel/AppModel/SystemStatus.h"
#include "core/ModelPointer.h"
#include "glance/MenuBarStatus.h"

#include <QObject>

#include <functional>
#include <optional>

namespace quorvel {

class Protection;
class TodayWatch;

class TrayStatusModel {
public:
    /// The model object: the context of work a view starts, held weakly.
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

class StatusModel : public TrayStatusModel {
public:
    /// A new watch of the stores the status reads, owned by `parent`.
    virtual TodayWatch* watchToday(QObject* parent) = 0;
    /// The copies, their comparison and the securing run.
    virtual Protection& protection() = 0;

protected:
    ~StatusModel() = default;
};

/// The tray's status surface held so that it reads null once the model
/// object is gone.
using StatusPointer = kelvast::ModelPointer<TrayStatusModel, &TrayStatusModel::statusModelObject>;

} // namespace quorvel
