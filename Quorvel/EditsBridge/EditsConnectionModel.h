#pragma once

// What the hand-off settings and the Edits sheet read and change of the
// connection to Edits: the key, whether the last check verified it and that
// check's sentence, and storing and checking a new key. The bridge's own
// connection (`EditsConnection`) implements it over the Edits bridge; the
// views reach it only through this surface.

#include "core/ModelPointer.h"

#include <QFuture>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace quorvel {

/// The last check of the connection to Edits.
struct EditsConnectionReading {
    /// The last check reached the endpoint and it listed its tools.
    bool verified = false;
    /// The sentence of the last check; none before the first.
    std::optional<QString> lastCheck;
    bool operator==(const EditsConnectionReading&) const = default;
};

class EditsConnectionModel {
public:
    /// The object behind the surface, held weakly by the views.
    virtual QObject* editsConnectionObject() = 0;
    /// The last check now; its changes come through the two calls below.
    virtual EditsConnectionReading editsConnection() const = 0;
    /// The key, possibly empty: read from the keychain on first use, then
    /// from the bridge's cache.
    virtual QString editsToken() = 0;
    /// Calls `changed` on each change of the verdict while `context` lives.
    virtual void connectVerifiedChanges(QObject* context, std::function<void()> changed) = 0;
    /// Calls `changed` on each new sentence of a check while `context` lives.
    virtual void connectCheckChanges(QObject* context, std::function<void()> changed) = 0;
    /// Stores `token` in the keychain as Edits' key, hands it to the bridge
    /// and checks the connection; the future finishes once the verdict and
    /// its sentence are set.
    virtual QFuture<void> useToken(const QString& token) = 0;

protected:
    ~EditsConnectionModel() = default;
};

/// The Edits surface held so that it reads null once its object is gone.
using EditsConnectionPointer =
    kelvast::ModelPointer<EditsConnectionModel, &EditsConnectionModel::editsConnectionObject>;

} // namespace quorvel
