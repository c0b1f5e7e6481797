#pragma once

// The sheet "Wo deine Aufnahmen liegen": per adventure its size and how much
// of it lies on the backup disk and in OneDrive, with a tick that takes it
// out of the backups or puts it back; the next OneDrive uploads; and the
// folders that lie only in OneDrive, each with "Holen". It keeps nothing of
// its own: every value is read from the model when it builds, and both
// actions are model calls.

#include "Quorvel/AppModel/SyncDetails.h"
#include "Quorvel/AppModel/TodayModel.h"
#include "Quorvel/CloudTargetViews/DepartureCheckViews.h"
#include "Quorvel/Design/Appear.h"
#include "Quorvel/Surfaces/DataTable.h"
#include "library/TripArrangement.h"
#include "library/TripCatalog.h"
#include "sync/UploadPriority.h"

#include <QAbstractListModel>
#include <QDialog>
#include <QHash>
#include <QImage>
#include <QList>
#include <QListView>
#include <QPointer>
#include <QSet>
#include <QStyledItemDelegate>
#include <QWidget>

#include <optional>
#include <vector>

class QAbstractButton;
class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace quorvel {

class StatusPill;

namespace detail_syncdetailssheet {
struct CloudOnlyCells;
} // namespace detail_syncdetailssheet

/// The adventures of the table, one row each in the order of the library's
/// adventures. A row's values (`SyncDetails::TripPlacesRow`) are worked out
/// when a view first asks for that row and kept until the stores change
/// (`refresh`), so painting the visible rows never walks the whole library.
class TripPlacesModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit TripPlacesModel(const TodayFaces& faces, QObject* parent = nullptr);

    /// Takes the library's adventures again and forgets every row worked out.
    void refresh();
    int rowCount(const QModelIndex& parent = {}) const override;
    /// Title (display, accessible text), tick (check state), the parts for
    /// screen readers (accessible description) and the tick's help (tool tip).
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    /// Writing the check state ticks the adventure in or out of both scopes.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    /// Whether the adventure of `row` lies in both scopes.
    bool included(int row) const { return this->row(row).included; }
    /// What the tick does: the model puts the adventure into both scopes or
    /// takes it out of both; the row reads the scopes again.
    void setIncluded(int row, bool on);
    /// The values of the row at `row` (worked out on first use).
    const SyncDetails::TripPlacesRow& row(int row) const;
    const kelvast::Trip& trip(int row) const { return m_trips.at(row); }
    /// The cover's picture once the thumbnail cache has made it (null before).
    QImage coverImage(int row) const;
    /// The thumbnail cache answered that the cover has no picture.
    bool isCoverMissing(int row) const;
    /// How many rows were worked out since the last refresh.
    int rowsWorkedOut() const { return m_workedOut; }
    /// The side the covers are asked for.
    static constexpr double coverSide = 60;

private:
    TodayFacesPointer m_model;
    QList<kelvast::Trip> m_trips;
    kelvast::ArrangedLibrary m_arranged;
    std::optional<QString> m_folder;
    /// The rows worked out so far, by position (absent: not asked for yet).
    mutable std::vector<std::optional<SyncDetails::TripPlacesRow>> m_rows;
    mutable int m_workedOut = 0;
    mutable QHash<QString, QImage> m_covers;
    mutable QSet<QString> m_coverRequests;
};

/// Paints one adventure row: tick, cover, title and second line, size and
/// the backup and OneDrive place cells in the table's five columns, with the
/// row's staggered appearance and hover tint; a click on the tick (or Space
/// on the current row) ticks the adventure in or out.
class TripPlacesDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    TripPlacesDelegate(ListRowEffects* effects, QObject* parent = nullptr);
    /// The five columns shared by the table's header and every row.
    static const QList<DataColumn>& columns();
    static constexpr int rowHeight = 40;
    /// Where the cells of a row lie in `row`: the tick's box, the adventure
    /// column, size, backup and OneDrive.
    struct Cells {
        QRectF check;
        QRectF adventure;
        QRectF size;
        QRectF backup;
        QRectF oneDrive;
    };
    static Cells cells(const QRectF& row, int indicatorSide);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

private:
    QPointer<ListRowEffects> m_effects;
};

/// The adventure table's rows. The list does not scroll itself: it is as
/// high as its rows and lies in the sheet's scroll area with the sections
/// below it; it paints only the rows in sight.
class TripPlacesList : public QListView {
    Q_OBJECT
public:
    explicit TripPlacesList(TripPlacesModel* model, QWidget* parent = nullptr);
    TripPlacesModel* tripModel() const { return m_model; }
    ListRowEffects* effects() const { return m_effects; }
    /// Where the tick of `row` lies, in the viewport's coordinates.
    QRect checkRect(int row) const;
    /// Keeps the current row in sight within the scroll area around the list.
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void wheelEvent(QWheelEvent* event) override;

private:
    /// The sheet's scroll area the list lies in.
    QScrollArea* outerArea() const;
    TripPlacesModel* m_model;
    ListRowEffects* m_effects;
};

/// One folder that lies only in OneDrive, with "Holen".
class CloudOnlyRowView : public DataTableRow {
    Q_OBJECT
public:
    CloudOnlyRowView(CopyRunModel* run, const SyncDetails::CloudOnlyRow& row, int index, bool canFetch,
                     QWidget* parent = nullptr);
    QAbstractButton* fetchButton() const { return m_fetch; }
    QString amount() const;

private:
    CloudOnlyRowView(CopyRunModel* run, const SyncDetails::CloudOnlyRow& row, int index,
                     const detail_syncdetailssheet::CloudOnlyCells& cells, QWidget* parent);
    QAbstractButton* m_fetch;
    QLabel* m_amount;
};

class SyncDetailsSheet : public QDialog {
    Q_OBJECT
public:
    static constexpr int sheetWidth = 820;
    static constexpr int sheetHeight = 640;

    explicit SyncDetailsSheet(const TodayFaces& faces, QWidget* parent = nullptr);

    /// Builds the content again from the model.
    void rebuild();
    int rebuildCount() const { return m_rebuilds; }

    StatusPill* pill() const { return m_pill; }
    /// The adventure table's rows (hidden while the library has no adventures).
    TripPlacesList* adventures() const { return m_adventures; }
    QList<CloudOnlyRowView*> cloudOnlyRows() const;
    NextUploadsList* nextUploads() const { return m_nextUploads; }
    QAbstractButton* doneButton() const { return m_done; }
    /// The job that keeps the OneDrive order check current while the sheet shows.
    SyncDetailsRefresh* refreshJob() const { return m_refresh; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    TodayFacesPointer m_model;
    SyncDetailsRefresh* m_refresh;
    StatusPill* m_pill = nullptr;
    QWidget* m_header;
    QScrollArea* m_scroll;
    QWidget* m_content = nullptr;
    /// The adventure table: header and rows.
    QWidget* m_table = nullptr;
    TripPlacesList* m_adventures = nullptr;
    /// The sections below the table, built anew on every change.
    QWidget* m_sections = nullptr;
    NextUploadsList* m_nextUploads = nullptr;
    QAbstractButton* m_done;
    int m_rebuilds = 0;
};

} // namespace quorvel
