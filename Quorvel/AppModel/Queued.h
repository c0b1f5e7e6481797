#pragma once

// Runs an action on an object after the current call has returned (queued on
// the object's thread), and only while the object still exists. Callbacks
// from services reach the model this way, never from inside the call that
// triggered them.

#include <QMetaObject>
#include <QPointer>

#include <functional>

namespace quorvel {

template <typename T> void postQueued(T* target, std::function<void(T&)> action)
{
    QPointer<T> weak(target);
    QMetaObject::invokeMethod(
        target,
        [weak, action = std::move(action)] {
            if (weak)
                action(*weak);
        },
        Qt::QueuedConnection);
}

} // namespace quorvel
