#pragma once

// What the Unsplash studio reads of the rest of the program besides the
// Unsplash service: the library's folder and adventures, when the
// assignments change (the posted material with them), the maker account's
// sign-in, how the user works (whether the photos' menus offer "Für
// Unsplash") and the previews of the photo list. Values and commands only;
// `UnsplashStudioReadings` implements it over the stores, and the studio's
// views reach the program only through this surface.

#include "core/ModelPointer.h"
#include "core/WorkSetup.h"
#include "library/TripCatalog.h"

#include <QImage>
#include <QList>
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
    /// The library folder, when one is set.
    virtual std::optional<QString> libraryFolder() const = 0;
    /// The library's adventures.
    virtual QList<kelvast::Trip> adventures() const = 0;
    /// Calls `changed` on `context` whenever the library folder changes.
    virtual void connectLibraryFolderChanges(QObject* context, std::function<void()> changed) = 0;
    /// Calls `changed` on `context` whenever the library's adventures change.
    virtual void connectAdventureChanges(QObject* context, std::function<void()> changed) = 0;
    /// Stops the calls of the library's changes to `context`.
    virtual void disconnectLibraryChanges(QObject* context) = 0;
    /// Calls `changed` on `context` whenever the assignments change.
    virtual void connectAssignmentChanges(QObject* context, std::function<void()> changed) = 0;
    /// Whether the maker account is signed in; `connectSignInChanges` tells
    /// each change of the account's state.
    virtual bool isAccountSignedIn() const = 0;
    virtual void connectSignInChanges(QObject* context, std::function<void()> changed) = 0;
    /// How the user works; `connectWorkSetupChanges` tells its changes.
    virtual kelvast::WorkSetup workSetup() const = 0;
    virtual void connectWorkSetupChanges(QObject* context, std::function<void()> changed) = 0;
    /// Asks for one preview of `path` at `side` and calls `done` once it is
    /// made (or could not be made); nothing after `context` is gone.
    virtual void thumbnailImage(const QString& path, double side, QObject* context,
                                std::function<void(const std::optional<QImage>&)> done) = 0;
    /// The object whose end ends the surface (the views let go of it then).
    virtual QObject* unsplashStudioModelObject() = 0;

protected:
    ~UnsplashStudioModel() = default;
};

/// The studio's surface held so that it reads null once its object is gone.
using UnsplashStudioModelRef =
    kelvast::ModelPointer<UnsplashStudioModel, &UnsplashStudioModel::unsplashStudioModelObject>;

/// The studio's surface over the library, the assignments and the maker
/// account, with how the user works and the previews handed in as commands.
/// Built by the central model over its own services, which outlive it.
class UnsplashStudioReadings : public QObject, public UnsplashStudioModel {
    Q_OBJECT
public:
    struct Links {
        LibraryStore& library;
        AssignmentService& assignments;
        kelvast::MorvaneAccountModel& account;
        std::function<kelvast::WorkSetup()> readWorkSetup;
        std::function<void(QObject* context, std::function<void()> changed)> followWorkSetup;
        std::function<void(const QString& path, double side, QObject* context,
                           std::function<void(const std::optional<QImage>&)> done)>
            previewImage;
    };

    explicit UnsplashStudioReadings(Links links, QObject* parent = nullptr);

    std::optional<QString> libraryFolder() const override;
    QList<kelvast::Trip> adventures() const override;
    void connectLibraryFolderChanges(QObject* context, std::function<void()> changed) override;
    void connectAdventureChanges(QObject* context, std::function<void()> changed) override;
    void disconnectLibraryChanges(QObject* context) override;
    void connectAssignmentChanges(QObject* context, std::function<void()> changed) override;
    bool isAccountSignedIn() const override;
    void connectSignInChanges(QObject* context, std::function<void()> changed) override;
    kelvast::WorkSetup workSetup() const override;
    void connectWorkSetupChanges(QObject* context, std::function<void()> changed) override;
    void thumbnailImage(const QString& path, double side, QObject* context,
                        std::function<void(const std::optional<QImage>&)> done) override;
    QObject* unsplashStudioModelObject() override { return this; }

private:
    Links m_links;
};

} // namespace quorvel
