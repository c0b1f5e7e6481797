#pragma once

// The sidebar's lists over the stores that own them: the library's
// adventures and their arrangement, the planned adventures, the manual and
// smart collections, the copies the protection counted, the ratings and the
// assignments' posts. Built by the central model over its stores, which
// outlive it; bound to the GUI thread.

#include "Quorvel/OrganizeStores/SidebarListsModel.h"

#include <QObject>

namespace quorvel {

class AssignmentService;
class CollectionStore;
class FolderStore;
class LibraryStore;
class PlannedAdventureStore;
class Protection;
class Ratings;

class SidebarLists : public QObject, public SidebarListsModel {
    Q_OBJECT
public:
    /// The stores the lists come from.
    struct Sources {
        LibraryStore& library;
        PlannedAdventureStore& plannedAdventures;
        FolderStore& folders;
        CollectionStore& collections;
        Protection& protection;
        Ratings& ratings;
        AssignmentService& assignments;
    };

    explicit SidebarLists(Sources sources);

    QObject* sidebarListsObject() override { return this; }

    kelvast::ArrangedLibrary arrangedAdventures() const override;
    const kelvast::TripArrangement& arrangement() const override;
    std::optional<kelvast::Trip> adventure(const QString& folder) const override;
    std::optional<QString> coverPath(const kelvast::Trip& trip) const override;
    QList<kelvast::PlannedAdventure> plannedAdventuresWithoutContent() const override;
    std::optional<qint64> singleCopyCount(const kelvast::Trip& trip) const override;
    kelvast::StageSummary stageSummary(const kelvast::Trip& trip) const override;
    const kelvast::LogicalFolderList& manualCollections() const override;
    QStringList droppedPaths(const QStringList& texts) const override;

    void setGroupCollapsed(bool collapsed, const QString& groupID) override;
    void setGroupSort(kelvast::TripSort sort, const QString& groupID) override;
    void moveAdventure(const QString& folder, const QString& groupID) override;
    void removeManualCollection(const QUuid& id) override;
    void readCollectionFacts() override;
    void connectListChanges(QObject* context, Change which, std::function<void()> changed) override;

private:
    Sources m_sources;
};

} // namespace quorvel
