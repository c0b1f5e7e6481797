#pragma once

// What a page reads of the application-wide notices: the messages that
// stay until the user dismisses them, with their changes. `AppNotices`
// implements it; the pages take this face instead of the shared object.

#include "core/ModelPointer.h"

#include <QObject>
#include <QStringList>

#include <functional>

namespace quorvel {

class AppNoticesModel {
public:
    /// The object behind the face, held weakly by the views.
    virtual QObject* appNoticesObject() = 0;
    /// The messages that stay until the user dismisses them, oldest first.
    virtual QStringList notices() const = 0;
    /// Calls `changed` on each change of those messages while `context` lives.
    virtual void connectNoticeChanges(QObject* context, std::function<void()> changed) = 0;

protected:
    ~AppNoticesModel() = default;
};

/// The notices held so that they read null once their object is gone.
using AppNoticesPointer = kelvast::ModelPointer<AppNoticesModel, &AppNoticesModel::appNoticesObject>;

} // namespace quorvel
