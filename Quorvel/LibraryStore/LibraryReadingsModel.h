#pragma once

// What the pages read of the library: its folder, whether it can be reached,
// its files, its adventures and their arrangement, with the changes of each.
// `LibraryStore` implements it; a page that shows the library holds this
// surface, never the store, and changes the library only through the
// commands it is given beside it.

#include "core/LibraryFile.h"
#include "core/ModelPointer.h"
#include "library/TripArrangement.h"
#include "library/TripCatalog.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace quorvel {

class LibraryReadingsModel {
public:
    enum class State { notChosen, offline, scanning, ready };

    /// The object behind the surface, held weakly by the views.
    virtual QObject* libraryReadingsObject() = 0;
    /// The library folder, when one is chosen.
    virtual std::optional<QString> folder() const = 0;
    virtual State state() const = 0;
    /// The library folder exists but may not be read.
    virtual bool needsAccess() const = 0;
    /// Every regular file of the library as last scanned.
    virtual const QList<kelvast::LibraryFile>& files() const = 0;
    /// How often a scan result replaced `files`: a view keys what it read of
    /// the files by it.
    virtual qint64 generation() const = 0;
    /// The adventures of the library, in catalogue order.
    virtual const QList<kelvast::Trip>& trips() const = 0;
    /// The first adventure whose folder is exactly `tripFolder`.
    virtual std::optional<kelvast::Trip> trip(const QString& tripFolder) const = 0;
    /// The user's arrangement of the adventures: groups, covers, kinds.
    virtual const kelvast::TripArrangement& arrangement() const = 0;

    /// Each calls `changed` on each change of its value while `context` lives.
    virtual void connectFolderChanges(QObject* context, std::function<void()> changed) = 0;
    virtual void connectStateChanges(QObject* context, std::function<void()> changed) = 0;
    virtual void connectNeedsAccessChanges(QObject* context, std::function<void()> changed) = 0;
    virtual void connectFilesChanges(QObject* context, std::function<void()> changed) = 0;
    virtual void connectTripsChanges(QObject* context, std::function<void()> changed) = 0;
    virtual void connectArrangementChanges(QObject* context, std::function<void()> changed) = 0;

protected:
    ~LibraryReadingsModel() = default;
};

/// A pointer to the library's readings that reads null once the store is gone.
using LibraryReadingsPointer =
    kelvast::ModelPointer<LibraryReadingsModel, &LibraryReadingsModel::libraryReadingsObject>;

} // namespace quorvel
