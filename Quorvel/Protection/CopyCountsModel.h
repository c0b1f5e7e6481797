#pragma once

// How many places hold each recording, as the protection's last comparison
// counted them: what the adventure's devices read per recording. The
// protection's `RecordingCopies` implements it; the model hands it to the
// secure station, which hands it to the devices.

#include "core/ModelPointer.h"
#include "core/RelativePath.h"

#include <QObject>

#include <functional>
#include <optional>

namespace quorvel {

class CopyCountsModel {
public:
    /// The object behind the surface, held weakly by the views.
    virtual QObject* copyCountsObject() = 0;
    /// How many places hold the recording; absent before the first comparison.
    virtual std::optional<qint64> copyCount(const kelvast::RelativePath& path) const = 0;
    /// Whether the copies were compared since the start.
    virtual bool copiesCompared() const = 0;
    /// Calls `changed` on each change of the counted copies while `context` lives.
    virtual void connectCopyCountChanges(QObject* context, std::function<void()> changed) = 0;

protected:
    ~CopyCountsModel() = default;
};

/// A pointer to the copy counts that reads null once they are gone.
using CopyCountsPointer = kelvast::ModelPointer<CopyCountsModel, &CopyCountsModel::copyCountsObject>;

} // namespace quorvel
