#pragma once

// The sheet "Wo deine Aufnahmen liegen": per adventure its size and how much
// of it lies on the backup disk and in OneDrive, with a tick that takes it
// out of the backups or puts it back; the next OneDrive uploads; and the
// folders that lie only in OneDrive, each with "Holen". It keeps nothing of
// its own: every value is read from the model when it builds, and both
// actions are model calls.

#include "Quorvel/AppModel/SyncDetails.h"
#include "Quorvel/Surfaces/DataTable.h"
#include "library/TripArrangement.h"
#include "library/TripCatalog.h"
#include "sync/UploadPriority.h"

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

class QAbstractButton;
class QCheckBox;
class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace quorvel {

class AppModel;
class StatusPill;
class TodayWatch;

namespace detail_syncdetailssheet {
struct TripCells;
struct CloudOnlyCells;
} // namespace detail_syncdetailssheet

/// One adventure of the table: tick, cover, title and period, size, and the
/// backup and OneDrive place cells.
class TripPlacesRow : public DataTableRow {
    Q_OBJECT
public:
    /// The five columns shared by the header and every row.
    static const QList<DataColumn>& columns();

    /// `cover`: the file path of the adventure's cover, when there is one.
    TripPlacesRow(AppModel* model, const kelvast::Trip& trip, int index, const std::optional<QString>& cover,
                  QWidget* parent = nullptr);

    bool included() const { return m_included; }
    /// What the tick does: the model puts the adventure into both scopes or
    /// takes it out of both.
    void setIncluded(bool on);
    QCheckBox* checkBox() const { return m_check; }
    const kelvast::Trip& trip() const { return m_trip; }
    QString secondLine() const;
    const SyncDetails::PlaceCell& backupCell() const { return m_backup; }
    const SyncDetails::PlaceCell& oneDriveCell() const { return m_oneDrive; }

private:
    TripPlacesRow(AppModel* model, const kelvast::Trip& trip, int index, const std::optional<QString>& cover,
                  const detail_syncdetailssheet::TripCells& cells, QWidget* parent);
    QPointer<AppModel> m_model;
    kelvast::Trip m_trip;
    bool m_included;
    QCheckBox* m_check;
    QLabel* m_second;
    SyncDetails::PlaceCell m_backup;
    SyncDetails::PlaceCell m_oneDrive;
};

// Placeholder until the departure check's views are built: the next upload
// groups as plain lines, one per group, without their numbered circles.
class NextUploadsList : public QWidget {
    Q_OBJECT
public:
    NextUploadsList(const QList<kelvast::UploadPriority::Group>& groups, int limit, QWidget* parent = nullptr);
    /// "Für Aufträge mit nahem Termin", "Bearbeitet", "1 Stern" / "n Sterne", "Rest", "Ausschuss, zuletzt".
    static QString tierLabel(const kelvast::UploadPriority::Group& group);
    QStringList lines() const;

private:
    QStringList m_lines;
};

/// One folder that lies only in OneDrive, with "Holen".
class CloudOnlyRowView : public DataTableRow {
    Q_OBJECT
public:
    CloudOnlyRowView(AppModel* model, const SyncDetails::CloudOnlyRow& row, int index, bool canFetch,
                     QWidget* parent = nullptr);
    QAbstractButton* fetchButton() const { return m_fetch; }
    QString amount() const;

private:
    CloudOnlyRowView(AppModel* model, const SyncDetails::CloudOnlyRow& row, int index,
                     const detail_syncdetailssheet::CloudOnlyCells& cells, QWidget* parent);
    QAbstractButton* m_fetch;
    QLabel* m_amount;
};

class SyncDetailsSheet : public QDialog {
    Q_OBJECT
public:
    static constexpr int sheetWidth = 820;
    static constexpr int sheetHeight = 640;

    explicit SyncDetailsSheet(AppModel* model, QWidget* parent = nullptr);

    /// Rows built at once; the rest follow in batches, one per event-loop turn.
    static constexpr qsizetype firstRows = 30;
    static constexpr qsizetype batchRows = 100;

    /// Builds the content again from the model.
    void rebuild();
    /// Every adventure has its row.
    bool isComplete() const;
    int rebuildCount() const { return m_rebuilds; }

    StatusPill* pill() const { return m_pill; }
    QList<TripPlacesRow*> tripRows() const;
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
    /// The adventures whose rows are still to be built.
    struct PendingRows {
        QPointer<QWidget> table;
        QList<kelvast::Trip> trips;
        kelvast::ArrangedLibrary arranged;
        std::optional<QString> folder;
        qsizetype next = 0;
    };
    void addRows(qsizetype count);

    QPointer<AppModel> m_model;
    TodayWatch* m_watch = nullptr;
    std::shared_ptr<PendingRows> m_pending;
    SyncDetailsRefresh* m_refresh;
    StatusPill* m_pill = nullptr;
    QWidget* m_header;
    QScrollArea* m_scroll;
    QWidget* m_content = nullptr;
    NextUploadsList* m_nextUploads = nullptr;
    QAbstractButton* m_done;
    int m_rebuilds = 0;
};

} // namespace quorvel
