#pragma once

// What the today page and its sheets open and close in the window: the setup
// sheets, the night upload sheet and the sync details. `WindowState`
// implements it; the today page reaches the rest of the window's state not
// at all.

#include "Quorvel/WindowState/WindowSheets.h"
#include "core/ModelPointer.h"

#include <QObject>

#include <optional>

namespace quorvel {

class TodayWindowModel {
public:
    /// The object behind the surface, held weakly by the views.
    virtual QObject* todayWindowObject() = 0;
    /// Opens (or, with none, closes) a setup sheet.
    virtual void setSetupSheet(const std::optional<SetupSheet>& sheet) = 0;
    /// Opens or closes the night upload sheet.
    virtual void setShowsNightUpload(bool shows) = 0;
    /// Opens or closes the sync details.
    virtual void setShowsSyncDetails(bool shows) = 0;

protected:
    ~TodayWindowModel() = default;
};

/// The today page's window surface held so that it reads null once the
/// window state is gone.
using TodayWindowPointer = kelvast::ModelPointer<TodayWindowModel, &TodayWindowModel::todayWindowObject>;

} // namespace quorvel
