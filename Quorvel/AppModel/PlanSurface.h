#pragma once

// What the post, brand, project, team and assignment views read beside the
// module faces of their set: the ratings and edited versions of the
// material they show, one preview picture, the maker account's state, the
// copy counts, the realm in effect and the collection facts they follow,
// and the leave to show notices. It reads the stores those come from; the
// central model builds it once its services are there and hands it as the
// planning set's own surface (`ContentPlanFaces::plan`).

#include "Quorvel/ContentPlan/ContentPlanModel.h"

#include <QObject>

#include <functional>

namespace kelvast {
class MorvaneAccountModel;
} // namespace kelvast

namespace quorvel {

class CollectionFacts;
class EditedStore;
class Protection;
class Ratings;
class SidebarNavigation;
class WorkingMode;

class PlanSurface : public QObject, public ContentPlanModel {
    Q_OBJECT
public:
    /// What a preview request calls once the picture is made (or could not be).
    using ThumbnailDone = std::function<void(const std::optional<QImage>&)>;

    /// What the readings read; each outlives this object.
    struct Links {
        Ratings& ratings;
        EditedStore& edited;
        kelvast::MorvaneAccountModel& account;
        Protection& protection;
        SidebarNavigation& navigation;
        WorkingMode& workingMode;
        CollectionFacts& collectionFacts;
        /// One preview picture of `path` at `side`, as the model makes them.
        std::function<void(const QString& path, double side, QObject* context, ThumbnailDone done)> thumbnail;
    };

    explicit PlanSurface(Links links, QObject* parent = nullptr);

    QObject* contentPlanObject() override { return this; }
    std::optional<qint64> ratingValue(const QString& path) const override;
    void connectRatingChanges(QObject* context, std::function<void()> changed) override;
    const kelvast::EditedVersionIndex& editedIndex() const override;
    void connectEditedChanges(QObject* context, std::function<void()> changed) override;
    void thumbnailImage(const QString& path, double side, QObject* context, ThumbnailDone done) override;
    bool isSignedIn() const override;
    void connectSignInChanges(QObject* context, std::function<void()> changed) override;
    std::optional<QHash<kelvast::RelativePath, qint64>> recordingCopies() const override;
    bool hasTeam() const override;
    kelvast::Realm activeRealm() const override;
    void connectRealmChanges(QObject* context, std::function<void()> changed) override;
    void followCollectionFacts(QObject* receiver, const std::function<void()>& changed) override;
    void requestNoticePermission() override;

private:
    Links m_links;
};

} // namespace quorvel
