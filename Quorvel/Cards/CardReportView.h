#pragma once

// The backup report of one camera card as a sheet: what became of every file
// on the card, whether it lies verified in the library, on the backup disk
// and in OneDrive, and whether the card is free; "Speichern …" keeps the
// report as a text file beside the recordings. The sheet shows the report it
// was opened with and does not follow later changes.
//
// The table is one list of painted lines (a card may hold a quarter of a
// million files): the "Nur auf der Karte" callout, the table head, one line
// per file and the note on management files, each answered by the model
// only when it is on screen.

#include "ingest/CardReport.h"

#include <QAbstractListModel>
#include <QColor>
#include <QDialog>
#include <QFont>
#include <QStyledItemDelegate>
#include <QTimeZone>

#include <functional>
#include <optional>

class QLabel;
class QListView;
class QAbstractButton;

namespace quorvel {

/// One line of the report's table: a file's row with whether the report
/// knows a backup disk and OneDrive at all.
struct CardReportRow {
    kelvast::CardReport::Row row;
    bool hasBackup = false;
    bool hasOneDrive = false;

    /// A mark of the Bibliothek, Backup or OneDrive column and its colour.
    struct Mark {
        QString text;
        QColor colour;
        bool operator==(const Mark&) const = default;
    };

    QString fileLine() const;
    QString fileHelp() const;
    QString outcomeLine() const;
    QString outcomeHelp() const;
    QColor outcomeColour() const;
    QString sizeText() const;
    QString checkedText(const QTimeZone& zone) const;
    Mark libraryMark() const;
    Mark backupMark() const;
    Mark oneDriveMark() const;
    /// The row as one element for a screen reader, its parts joined by ", ".
    QString accessibleLabel(const QTimeZone& zone) const;
};

/// The lines of the sheet's scrolling table, in order: the callout (its
/// title, one line per file only on the card, its end), the head, one line
/// per row and the management-file note. Only the asked lines are computed.
class CardReportTableModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum class Kind { calloutTitle, calloutLine, calloutEnd, head, row, note };
    enum Role { KindRole = Qt::UserRole + 1 };

    CardReportTableModel(const kelvast::CardReport& report, QTimeZone zone, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    Kind kind(int line) const;
    /// The table row of a `row` line.
    CardReportRow tableRow(int line) const;
    /// The file only on the card of a `calloutLine` line.
    const kelvast::CardReport::Row& calloutRow(int line) const;
    /// The first line of the table rows.
    int firstRowLine() const { return m_firstRow; }
    const QTimeZone& zone() const { return m_zone; }
    /// The note on management files; empty without any.
    QString noteText() const;
    /// Its hover help: the first 40 skipped paths, one per line.
    QString noteHelp() const;
    /// Number of times a table row was read for showing (tests check that
    /// opening the sheet reads only what is shown).
    qint64 rowReads() const { return m_rowReads; }

    static constexpr int calloutTitleHeight = 16 + 22 + 8;
    static constexpr int calloutLineHeight = 24;
    static constexpr int calloutEndHeight = 16 - 8 + 24;
    static constexpr int headHeight = 16 + 8 + 1;
    static constexpr int rowHeight = 8 + 17 + 2 + 14 + 8 + 1;
    static constexpr int noteHeight = 16 + 18;

private:
    kelvast::CardReport m_report;
    QList<kelvast::CardReport::Row> m_onlyOnCard;
    QTimeZone m_zone;
    int m_calloutLines = 0;
    int m_firstRow = 0;
    mutable qint64 m_rowReads = 0;
};

/// Paints the lines of `CardReportTableModel` and answers their hover help.
class CardReportDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;
    /// The hover help at `point` of a line painted into `rect`.
    static QString helpAt(const QModelIndex& index, const QRect& rect, const QPoint& point);
    /// Left edge and width of each table column inside a line of `width`
    /// (32 points of padding each side, 12 between the columns).
    static QList<std::pair<int, int>> columns(int width);
};

class CardReportView : public QDialog {
    Q_OBJECT
public:
    struct Environment {
        /// Asks the user where to save: title, proposed file name; the
        /// chosen path, or absent when cancelled.
        std::function<std::optional<QString>(QWidget* parent, const QString& title, const QString& proposed)>
            choosePath;
        /// The time zone dates are shown and saved in.
        std::function<QTimeZone()> timeZone;
        static Environment standard();
    };

    explicit CardReportView(kelvast::CardReport report, QWidget* parent = nullptr,
                            Environment environment = Environment::standard());
    ~CardReportView() override;

    const kelvast::CardReport& report() const { return m_report; }
    const std::optional<QString>& saved() const { return m_saved; }
    const std::optional<QString>& problem() const { return m_problem; }
    /// Asks where to save and writes the report's text there.
    void save();

    // The sheet's parts, for tests and for the card sheet.
    QLabel* kickerLabel() const { return m_kicker; }
    QLabel* summaryLabel() const { return m_summary; }
    QLabel* freeLabel() const { return m_free; }
    QLabel* methodLabel() const { return m_method; }
    QLabel* footerLabel() const { return m_footer; }
    QListView* table() const { return m_table; }
    CardReportTableModel* tableModel() const { return m_model; }
    QAbstractButton* doneButton() const { return m_done; }
    QAbstractButton* saveButton() const { return m_saveButton; }
    /// The footer's whole line: the problem, "Gespeichert als „…“." or empty.
    QString footerText() const;

private:
    void showFooter();

    kelvast::CardReport m_report;
    Environment m_environment;
    QTimeZone m_zone;
    std::optional<QString> m_saved;
    std::optional<QString> m_problem;
    QLabel* m_kicker = nullptr;
    QLabel* m_summary = nullptr;
    QLabel* m_free = nullptr;
    QLabel* m_method = nullptr;
    QLabel* m_footerIcon = nullptr;
    QLabel* m_footer = nullptr;
    QListView* m_table = nullptr;
    CardReportTableModel* m_model = nullptr;
    QAbstractButton* m_done = nullptr;
    QAbstractButton* m_saveButton = nullptr;
};

} // namespace quorvel
