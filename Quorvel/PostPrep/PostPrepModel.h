#pragma once

// What the assignment page's cover and crop fields, the inspector and the
// viewer read and start of the post preparation: a video's cover suggestion
// and a photo's crop proposal, the searches in progress, the searches
// themselves, the hand-set crops and the changes of all of these.
// `PostPrepService` implements it; the model hands its post preparation to
// the fields and the library's pages as this surface.

#include "Quorvel/LibraryStore/MediaItem.h"
#include "core/ModelPointer.h"
#include "core/UnitRect.h"
#include "workflow/CoverPicker.h"
#include "workflow/CropPlanner.h"

#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

namespace quorvel {

class PostPrepModel {
public:
    /// The object behind the surface, held weakly by the views.
    virtual QObject* postPrepObject() = 0;
    /// The cover suggestion of the video at the path, when shown or found.
    virtual std::optional<kelvast::CoverSuggestion> coverSuggestion(const QString& key) const = 0;
    /// The crop proposal with the hand-set crops laid over it.
    virtual std::optional<kelvast::CropProposal> cropProposal(const QString& key) const = 0;
    /// Whether a crop search for the photo at the path is running.
    virtual bool searchesCrops(const QString& path) const = 0;
    /// The keys of the searches in progress.
    virtual QSet<QString> working() const = 0;
    /// Whether the user set the crop of this format by hand.
    virtual bool hasChosenCrop(const QString& key, const QString& format) const = 0;
    /// Fills the crop proposal of the item from the store or by a search.
    virtual void proposeCrops(const MediaItem& item, const QString& folder) = 0;
    /// Fills the cover suggestion of a video from the store or by a search.
    virtual void suggestCover(const MediaItem& item, const QString& folder) = 0;
    /// Remembers a hand-set crop of one format and writes it down.
    virtual void setCrop(const kelvast::UnitRect& rect, const QString& format, const MediaItem& item,
                         const QString& folder) = 0;
    /// Forgets the hand-set crop of one format: the computed one shows again.
    virtual void resetCrop(const QString& format, const MediaItem& item, const QString& folder) = 0;
    /// Calls `changed` on each change of the crop proposals while `context` lives.
    virtual void connectProposalChanges(QObject* context, std::function<void()> changed) = 0;
    /// Calls `changed` each time a search starts or ends while `context` lives.
    virtual void connectSearchChanges(QObject* context, std::function<void()> changed) = 0;
    /// Calls `changed` on each change of the cover suggestions while `context` lives.
    virtual void connectCoverChanges(QObject* context, std::function<void()> changed) = 0;

protected:
    ~PostPrepModel() = default;
};

/// A pointer to the post preparation that reads null once it is gone.
using PostPrepPointer = kelvast::ModelPointer<PostPrepModel, &PostPrepModel::postPrepObject>;

} // namespace quorvel
