#pragma once

// The rows of the sidebar as a two-level item model: the realm switch, the
// entries of the usage profile for the active workspace, the adventure
// groups as expandable sections with their adventure rows, and the blocks
// other areas supply (collections, projects). A selectable row carries its
// `SidebarSelection` as item data; everything else a row shows is read from
// the model and cached per row until the store it comes from tells a change.
//
// The structure is built again only when the adventures, the arrangement,
// the planned adventures, the usage mode, the workspace or the realm change;
// a count, the copy progress or the card badge updates its own row.

#include "Quorvel/AppModel/NavigationModel.h"
#include "Quorvel/WindowState/SidebarSelection.h"
#include "core/Trail.h"
#include "core/UsageMode.h"
#include "library/TripArrangement.h"

#include <QAbstractItemModel>
#include <QHash>
#include <QImage>
#include <QPointer>
#include <QSet>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace quorvel {

class CollectionsSidebarSection;

/// One row of the sidebar.
struct SidebarRow {
    enum class Kind {
        realmSwitch,
        today,
        organize,
        assignments,
        postPlan,
        brands,
        unsplash,
        /// An adventure group; its rows are its children.
        section,
        trip,
        prepared,
        /// "Zieh ein … hierher" in an empty group.
        placeholder,
        /// A header of a block another area supplies (collections, projects).
        block,
        /// A row of such a block.
        item,
        /// A button inside such a block (an empty projects block's
        /// "Projekt anlegen …").
        action
    };
    Kind kind = Kind::today;
    QString title;
    QString symbol;
    std::optional<SidebarSelection> tag;
    /// The group of a section, and of the rows and placeholder inside it.
    QString groupID;
    /// The adventure folder of a trip or planned row.
    QString folder;
    /// Rows of a tree inside a block (the projects): the level below the
    /// block's top (0), and the fold state: absent without subrows, true
    /// while they show, false while they are folded away.
    int depth = 0;
    std::optional<bool> expansion;
    QList<SidebarRow> children;

    /// Same row and the same children, in order.
    bool operator==(const SidebarRow& other) const;
};

/// Same rows, in order.
bool sameRows(const QList<SidebarRow>& a, const QList<SidebarRow>& b);

/// What other areas add to the sidebar; each is optional.
struct SidebarProviders {
    /// The collections block (rows tagged `collection` and `folder`).
    std::function<QList<SidebarRow>(const SidebarPointer&)> collections;
    /// (With a collections block the model keeps a `CollectionsSidebarSection`
    /// for the counts of the rule-based rows.)
    /// The projects block (rows tagged `project`).
    std::function<QList<SidebarRow>(const SidebarPointer&)> projects;
};

class SidebarModel : public QAbstractItemModel {
    Q_OBJECT
public:
    enum Role {
        /// The row's `SidebarSelection`; invalid for rows that cannot be selected.
        SelectionRole = Qt::UserRole + 1,
        KindRole,
        SymbolRole,
        GroupRole,
        FolderRole,
        /// The number of the count badge (0: none).
        CountRole,
        /// Whether the count is drawn in the alert colour.
        AlertRole,
        /// "Heute": the copy percentage text while copying.
        ProgressTextRole,
        /// "Heute": an unreleased card is in (the "sdcard.fill" badge).
        CardBadgeRole,
        /// Trip rows: the `kelvast::Trail` (as QVariant::fromValue).
        TrailRole,
        /// Trip rows: whether any mark is single.
        HasSingleRole,
        /// Trip rows: the cover's absolute path, when there is one.
        CoverRole,
        /// Trip rows: the cover's picture once the thumbnail cache has made it.
        CoverImageRole,
        /// Rows of a tree inside a block: the depth below the block's top.
        DepthRole,
        /// Rows of a tree inside a block: invalid without subrows, else
        /// whether they show (true) or are folded away (false).
        ExpansionRole,
    };

    /// The side the covers are asked for (the size the model warms the cache with).
    static constexpr double coverSide = 40;

    explicit SidebarModel(const SidebarFaces& model, SidebarProviders providers = {}, QObject* parent = nullptr);

    /// The rows of the current state; tests compare them with a table.
    const QList<SidebarRow>& rows() const { return m_rows; }
    /// How often the structure was built (a count change must not build it).
    int builds() const { return m_builds; }
    /// Builds the structure from the model now.
    void rebuild();
    /// Builds it once the current turn of the event loop is done.
    void scheduleRebuild();
    bool isRebuildScheduled() const { return m_rebuildScheduled; }
    /// The rows for the model's state (without building the item model).
    static QList<SidebarRow> rowsFor(const SidebarPointer& model, const SidebarProviders& providers);

    /// The index of the row carrying the selection, when one does.
    QModelIndex indexOf(const SidebarSelection& selection) const;
    /// The section index of a group.
    QModelIndex sectionIndex(const QString& groupID) const;
    const SidebarRow* row(const QModelIndex& index) const;

    /// The counts, removal and facts reading of the collections block;
    /// none without a collections provider.
    CollectionsSidebarSection* collectionsSection() const { return m_collectionsSection; }

    /// The manual collection whose row a drag hovers over; its row shows
    /// the drop symbol meanwhile.
    const std::optional<QUuid>& dropTarget() const { return m_dropTarget; }
    void setDropTarget(const std::optional<QUuid>& id);
    /// The same for the project rows.
    const std::optional<QUuid>& projectDropTarget() const { return m_projectDropTarget; }
    void setProjectDropTarget(const std::optional<QUuid>& id);

    /// The help text of an adventure row.
    QString tripHelp(const QString& folder) const;
    /// The help texts of a group header: the way of stages, and the group's own.
    static QString sectionHelp(const kelvast::ModeProfile& profile);
    static QString groupHelp(const QString& groupID);
    /// The help of the "Marken" row, with the brands sheet's keys.
    static QString brandsHelp();
    /// The Unsplash row's help, with its shortcut.
    static QString unsplashHelp();
    /// "Zieh ein <Abenteuer> hierher".
    static QString placeholderText(const kelvast::ModeProfile& profile);

    /// Keeps the lines of `text` that are folders of library adventures.
    QStringList adventureFolders(const QString& text) const;
    /// Moves the folders into the group, storing after each; whether any was kept.
    bool dropFolders(const QString& text, const QString& groupID);

    // QAbstractItemModel
    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    Qt::DropActions supportedDropActions() const override;
    Qt::DropActions supportedDragActions() const override;
    bool canDropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                         const QModelIndex& parent) const override;
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                      const QModelIndex& parent) override;

private:
    struct TripValues {
        kelvast::Trail trail;
        std::optional<qint64> singleCopies;
        bool hasSingle = false;
        std::optional<QString> cover;
    };
    const TripValues& tripValues(const QString& folder) const;
    void rowChanged(SidebarRow::Kind kind);
    void forgetTripValues();
    QString groupAt(const QModelIndex& parent) const;
    QVariant coverImage(const QString& file, const QString& folder) const;

    SidebarPointer m_model;
    SidebarProviders m_providers;
    CollectionsSidebarSection* m_collectionsSection = nullptr;
    QList<SidebarRow> m_rows;
    int m_builds = 0;
    bool m_rebuildScheduled = false;
    std::optional<QUuid> m_dropTarget;
    std::optional<QUuid> m_projectDropTarget;
    mutable QHash<QString, TripValues> m_tripValues;
    /// Cover pictures by file (a null image: none could be made), and the
    /// files asked for.
    mutable QHash<QString, QImage> m_coverImages;
    mutable QSet<QString> m_coverRequests;
};

} // namespace quorvel

Q_DECLARE_METATYPE(kelvast::Trail)
