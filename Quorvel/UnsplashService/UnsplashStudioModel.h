#pragma once

// What the Unsplash studio reads of the central model besides the Unsplash
// service: the library's folder and adventures, the assignments that use a
// photo, the maker account's sign-in, how the user works (whether the
// photos' menus offer "Für Unsplash") and the previews of the photo list. The
// model implements it; the studio's views reach the model only through this
// surface.

#include "core/ModelPointer.h"
#include "core/WorkSetup.h"

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

namespace kelvast {
class MorvaneAccountModel;
}

namespace quorvel {

class AssignmentService;
class LibraryStore;

class UnsplashStudioModel {
public:
    virtual LibraryStore& library() = 0;
    virtual AssignmentService& assignments() = 0;
    /// The maker account: its sign-in and its changes.
    virtual kelvast::MorvaneAccountModel& account() = 0;
    /// How the user works; `connectWorkSetupChanges` tells its changes.
    virtual kelvast::WorkSetup workSetup() const = 0;
    virtual void connectWorkSetupChanges(QObject* context, std::function<void()> changed) = 0;
    /// Asks for one preview of `path` at `side` and calls `done` once it is
    /// made (or could not be made); nothing after `context` is gone.
    virtual void thumbnailImage(const QString& path, double side, QObject* context,
                                std::function<void(const std::optional<QImage>&)> done) = 0;
    /// The object whose end ends the model (the views let go of it then).
    virtual QObject* unsplashStudioModelObject() = 0;

protected:
    ~UnsplashStudioModel() = default;
};

/// The studio's surface held so that it reads null once the model object is
/// gone.
using UnsplashStudioModelRef =
    kelvast::ModelPointer<UnsplashStudioModel, &UnsplashStudioModel::unsplashStudioModelObject>;

} // namespace quorvel
