#pragma once

// What the tray's icon, panel and menu read and call of the app-wide status.
// The central model implements it; the tray's views reach the model only
// through this surface and never include the model's own header.

#include "Quorvel/AppModel/SystemStatus.h"
#include "core/ModelPointer.h"
#include "glance/MenuBarStatus.h"

#include <QObject>

#include <optional>

namespace quorvel {

class Protection;
class TodayWatch;

class StatusModel {
public:
    /// The model object: the context of work a view starts, held weakly.
    virtual QObject* statusModelObject() = 0;
    /// A new watch of the stores the status reads, owned by `parent`.
    virtual TodayWatch* watchToday(QObject* parent) = 0;
    /// The status mark and line, from the stores now.
    virtual SystemStatus menuBarStatus() = 0;
    /// Carries out the status button's step.
    virtual void perform(kelvast::MenuBarStatus::Step step) = 0;
    /// The running import's or copy run's share of its bytes; absent otherwise.
    virtual std::optional<double> statusProgress() const = 0;
    /// Whether the recordings can lie in a second place.
    virtual Protection& protection() = 0;

protected:
    ~StatusModel() = default;
};

/// The status surface held so that it reads null once the model object is
/// gone.
using StatusPointer = kelvast::ModelPointer<StatusModel, &StatusModel::statusModelObject>;

} // namespace quorvel
