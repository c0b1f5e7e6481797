#pragma once

// What the night sheet's check before a run reads and asks of the night
// organize: a look at what tonight would do, what the organize line says and
// when its stage changes. `NightOrganizeCheck` implements it over the night
// organize and the organize watcher; the sheet reaches them only through
// this surface.

#include "core/ModelPointer.h"
#include "sync/NightCheck.h"

#include <QObject>

#include <functional>
#include <optional>

namespace quorvel {

class NightOrganizeModel {
public:
    /// The object behind the surface, held weakly by the views.
    virtual QObject* nightOrganizeObject() = 0;
    /// Lets the night organize look at what tonight would do.
    virtual void scanNightOrganize() = 0;
    /// Calls `changed` on each stage change of the night organize while
    /// `context` lives.
    virtual void connectNightOrganizeStage(QObject* context, std::function<void()> changed) = 0;
    /// What the night run's organize check says: the night organize's own
    /// state, else not set up, open steps or clean.
    virtual std::optional<kelvast::NightCheck::Organize> nightOrganizeState() const = 0;

protected:
    ~NightOrganizeModel() = default;
};

/// The night organize's surface held so that it reads null once its object
/// is gone.
using NightOrganizePointer = kelvast::ModelPointer<NightOrganizeModel, &NightOrganizeModel::nightOrganizeObject>;

} // namespace quorvel
