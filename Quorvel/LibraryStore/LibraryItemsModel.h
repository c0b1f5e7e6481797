#pragma once

// What the library's pages read of the library's recordings as items and of
// its adventures: the displayable items of an adventure's recordings, the
// strip of an original and its edited versions, the adventures' titles and
// the adventure a library path lies in. `LibraryItems` implements it over the
// library's readings and the edited versions; the pages take it in
// `LibraryPagesFaces` beside the model's own surface.

#include "Quorvel/LibraryStore/MediaItem.h"
#include "core/ModelPointer.h"
#include "core/RelativePath.h"
#include "library/TripCatalog.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <optional>

namespace quorvel {

class LibraryItemsModel {
public:
    /// The object behind the surface, held weakly by the views.
    virtual QObject* libraryItemsObject() = 0;
    /// The displayable items of the requested recordings of the adventure,
    /// in the order asked; none without a library folder.
    virtual QList<MediaItem> mediaItems(const QList<kelvast::RelativePath>& paths, const kelvast::Trip& trip) const = 0;
    /// The original and its edited versions the viewer shows as a strip;
    /// none for a recording without versions.
    virtual QList<MediaItem> versionFamily(const MediaItem& item) const = 0;
    /// Each adventure's folder (its id) to its title.
    virtual QHash<QString, QString> adventureTitles() const = 0;
    /// The first adventure of the library whose folder holds the library path.
    virtual std::optional<kelvast::Trip> trip(const QString& containing) const = 0;

protected:
    ~LibraryItemsModel() = default;
};

/// The library's items held so that they read null once their object is gone.
using LibraryItemsPointer = kelvast::ModelPointer<LibraryItemsModel, &LibraryItemsModel::libraryItemsObject>;

} // namespace quorvel
