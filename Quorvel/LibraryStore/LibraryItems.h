#pragma once

// The library's recordings as the pages' items, over the library's readings
// and the edited versions (see `LibraryItemsModel`). Made and owned by the
// central model after both, and gone before them; bound to the GUI thread.

#include "Quorvel/LibraryStore/LibraryItemsModel.h"

#include <QObject>

namespace quorvel {

class EditedVersionsModel;
class LibraryReadingsModel;

class LibraryItems : public QObject, public LibraryItemsModel {
    Q_OBJECT
public:
    /// Both outlive the items.
    LibraryItems(const LibraryReadingsModel& library, const EditedVersionsModel& edited, QObject* parent = nullptr);

    QObject* libraryItemsObject() override { return this; }
    QList<MediaItem> mediaItems(const QList<kelvast::RelativePath>& paths, const kelvast::Trip& trip) const override;
    QList<MediaItem> versionFamily(const MediaItem& item) const override;
    QHash<QString, QString> adventureTitles() const override;
    std::optional<kelvast::Trip> trip(const QString& containing) const override;

private:
    const LibraryReadingsModel& m_library;
    const EditedVersionsModel& m_edited;
};

} // namespace quorvel
