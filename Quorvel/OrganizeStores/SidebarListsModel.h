#pragma once

// What the sidebar lists and changes of the library's adventures and the
// manual collections: the adventures in their groups, the planned ones
// without content, an adventure's cover and how far it has come, the drops
// that move an adventure or add recordings, and the reads of the facts the
// smart collections need. `SidebarLists` implements it over the stores that
// own these; the model builds one and hands it to the sidebar.

#include "library/AdventurePlanner.h"
#include "library/LogicalFolder.h"
#include "library/TripArrangement.h"
#include "library/TripCatalog.h"
#include "workflow/StageSummary.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <functional>
#include <optional>

namespace quorvel {

class SidebarListsModel {
public:
    /// The object behind the surface.
    virtual QObject* sidebarListsObject() = 0;

    /// The library's adventures in their groups as the sidebar arranges them.
    virtual kelvast::ArrangedLibrary arrangedAdventures() const = 0;
    /// How the adventures are grouped, sorted and covered.
    virtual const kelvast::TripArrangement& arrangement() const = 0;
    /// The adventure of the library folder, if the library has it.
    virtual std::optional<kelvast::Trip> adventure(const QString& folder) const = 0;
    /// The path of the adventure's cover image; none without a library or cover.
    virtual std::optional<QString> coverPath(const kelvast::Trip& trip) const = 0;
    /// The planned adventures, in stored order, that the library has no
    /// adventure for yet.
    virtual QList<kelvast::PlannedAdventure> plannedAdventuresWithoutContent() const = 0;
    /// The recordings of the adventure held in fewer than two places; none
    /// before the first comparison.
    virtual std::optional<qint64> singleCopyCount(const kelvast::Trip& trip) const = 0;
    /// How far the adventure has come.
    virtual kelvast::StageSummary stageSummary(const kelvast::Trip& trip) const = 0;
    /// The manual collections.
    virtual const kelvast::LogicalFolderList& manualCollections() const = 0;
    /// The library paths among dropped texts.
    virtual QStringList droppedPaths(const QStringList& texts) const = 0;

    /// Folds the group in or out.
    virtual void setGroupCollapsed(bool collapsed, const QString& groupID) = 0;
    /// Sorts the group's adventures.
    virtual void setGroupSort(kelvast::TripSort sort, const QString& groupID) = 0;
    /// Moves the adventure into the group.
    virtual void moveAdventure(const QString& folder, const QString& groupID) = 0;
    /// Removes the manual collection (its recordings stay in the library).
    virtual void removeManualCollection(const QUuid& id) = 0;
    /// Starts the reads of the pixel sizes and durations for the library's
    /// present state where a smart collection needs them.
    virtual void readCollectionFacts() = 0;
    /// What `connectListChanges` tells: a change of the adventures, their
    /// arrangement, the library folder or the manual collections; a new
    /// state of the library's files.
    enum class Change { lists, generation };
    /// Calls `changed` on each such change while `context` lives.
    virtual void connectListChanges(QObject* context, Change which, std::function<void()> changed) = 0;

protected:
    ~SidebarListsModel() = default;
};

} // namespace quorvel
