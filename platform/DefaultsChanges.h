#pragma once

// Following a few keys of the process-wide user defaults: the owner of a
// setting offers its change as one call, so a page that shows the setting
// never listens to the whole store.

#include <QMetaObject>
#include <QStringList>

#include <functional>

class QObject;

namespace kelvast::platform {

/// Calls `changed` after each change (set to another value or removed) of
/// one of `keys` in the store that is the standard one now, while `context`
/// lives, on `context`'s thread.
QMetaObject::Connection connectKeyChanges(QObject* context, QStringList keys, std::function<void()> changed);

} // namespace kelvast::platform
