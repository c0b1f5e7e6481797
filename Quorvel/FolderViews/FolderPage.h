#pragma once

// The page of one manual collection ("Sammlung"): a header with its facts,
// the recordings it points to in the media grid, the references that point
// to nothing right now, and the edit menu "Bearbeiten" in the page bar
// (rename, assign to an adventure, remove). A collection holds references
// only: nothing here copies, moves or removes a file.
//
// The name, the number of references and the adventure show at once.
// Resolving the references against the library is a pass over every
// recording: for a small library it runs in place, otherwise on a pool
// thread, and changes while a pass runs are gathered into one pass after
// it; the grid and what is missing show when it is back, and values of a
// library or references that changed meanwhile are dropped. Until then the page keeps the values it showed of the same
// library folder.

#include "Quorvel/LibraryStore/LibraryPagesModel.h"
#include "Quorvel/LibraryStore/MediaGridModel.h"
#include "Quorvel/LibraryStore/MediaItem.h"
#include "Quorvel/OrganizeStores/CollectionFactsModel.h"
#include "Quorvel/OrganizeStores/ManualCollectionsModel.h"
#include "library/CollectionRule.h"
#include "library/LogicalFolder.h"

#include <QFuture>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <optional>

class QLabel;
class QMenu;
class QVBoxLayout;

namespace quorvel {

class DeleteFolderDialog;
class EmptyState;
class LibraryReachLine;
class MediaGrid;
class MediaPageHeader;
class PageBarButton;
class PageFactRow;
class StatusPill;

class FolderPage : public QWidget {
    Q_OBJECT
public:
    /// What the page shows of its collection, derived from the library.
    struct Values {
        /// One item per reference that is a collection candidate, in
        /// collection order; none without a library folder.
        QList<MediaItem> items;
        /// The references without a file in the library, in collection order.
        QList<kelvast::RelativePath> missing;

        bool operator==(const Values&) const = default;
    };

    /// The references resolved against the library's files, the found ones
    /// matched with the candidates (the first of a path wins), then made
    /// into grid items under the library folder; `alert` marks a path whose
    /// copy count is exactly 1.
    static Values values(const kelvast::LogicalFolder& folder, const QList<kelvast::LibraryFile>& files,
                         const QList<kelvast::CollectionHit>& candidates, const std::optional<QString>& libraryFolder,
                         const std::optional<QHash<kelvast::RelativePath, qint64>>& copies);
    /// "1 Aufnahme", else "<n> Aufnahmen" (n in German digits).
    static QString countText(qsizetype count);
    /// The adventure's title, else the last non-empty part of its id.
    static QString adventureText(const QString& adventureID, const std::optional<kelvast::Trip>& trip);
    /// The missing section's line: the reach sentence while the library is
    /// offline, else the plain explanation.
    static QString missingText(LibraryReadingsModel::State state, bool needsAccess);

    /// Without either surface the page shows the folder as without a model;
    /// its grid takes `grid`, its edit menu changes `collections`.
    FolderPage(const LibraryPagesFaces& model, const MediaGridFaces& grid, CollectionFactsModel* facts,
               ManualCollectionsModel* collections, kelvast::LogicalFolder folder, QWidget* parent = nullptr);
    ~FolderPage() override;

    const kelvast::LogicalFolder& folder() const { return m_folder; }
    const Values& shown() const { return m_values; }
    MediaPageHeader* header() const { return m_header; }
    /// "<m> nicht gefunden"; hidden while nothing is missing.
    StatusPill* missingPill() const { return m_pill; }
    /// The adventure fact after the pill; hidden without an adventure.
    PageFactRow* adventureFact() const { return m_adventure; }
    /// Shown only for a collection without references.
    EmptyState* emptyState() const { return m_empty; }
    /// Made while there are grid items.
    MediaGrid* grid() const { return m_grid; }
    /// The section "Nicht gefunden"; hidden while nothing is missing.
    QWidget* missingSection() const { return m_missingSection; }
    /// The reach line while the library is offline, else the plain text.
    LibraryReachLine* reachLine() const { return m_reachLine; }
    QLabel* missingNote() const { return m_missingNote; }
    /// One row per missing reference.
    QList<QWidget*> missingRows() const { return m_missingRows; }
    /// The page-bar item "bearbeiten" and its menu.
    PageBarButton* editButton() const { return m_edit; }
    QMenu* editMenu() const { return m_editMenu; }
    DeleteFolderDialog* folderRemoval() const { return m_removal; }
    /// The references are being resolved on a pool thread.
    bool isResolving() const { return m_isResolving; }

signals:
    /// Values resolved on the pool are shown.
    void resolved();

private:
    void refresh();
    void present(Values values);
    void showMissing(const QList<kelvast::RelativePath>& missing);
    void showReach();
    void fillEditMenu();

    LibraryFacesPointer m_model;
    MediaGridFacesPointer m_gridModel;
    /// The facts the derived values read.
    CollectionFactsPointer m_facts;
    ManualCollectionsPointer m_collections;
    kelvast::LogicalFolder m_folder;
    Values m_values;
    /// The library folder of the values shown.
    std::optional<QString> m_shownFolder;
    int m_request = 0;
    bool m_isResolving = false;
    /// The facts changed while a pass ran: another follows it.
    bool m_again = false;
    QFuture<void> m_working;
    QVBoxLayout* m_column = nullptr;
    MediaPageHeader* m_header = nullptr;
    StatusPill* m_pill = nullptr;
    PageFactRow* m_adventure = nullptr;
    EmptyState* m_empty = nullptr;
    MediaGrid* m_grid = nullptr;
    QWidget* m_missingSection = nullptr;
    QVBoxLayout* m_missingColumn = nullptr;
    LibraryReachLine* m_reachLine = nullptr;
    QLabel* m_missingNote = nullptr;
    QList<QWidget*> m_missingRows;
    PageBarButton* m_edit = nullptr;
    QMenu* m_editMenu = nullptr;
    DeleteFolderDialog* m_removal = nullptr;
};

} // namespace quorvel
