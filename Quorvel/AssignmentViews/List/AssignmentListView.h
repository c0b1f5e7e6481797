#pragma once

// The table mode of the assignments page: the board the page has filtered,
// in status sections (ungrouped) or in the groups of the page's grouping,
// under one header whose columns every row shares. A row shows the
// assignment's preview, platform, title, summary and progress, its date,
// in a team its assignee, and its status menu; a click opens it, the
// context menu archives or deletes it. The list keeps no state of its own:
// it is worked out anew from the board, the grouping, the usage mode and
// the assignment service whenever one of them changes.
//
// Long boards: headings and rows have fixed heights, so the list knows
// where every line lies without making it. It makes the widgets of the
// lines on screen (and one screen above and below) and drops those far
// away, so the number of row widgets stays near one screenful whatever the
// board holds.

#include "Quorvel/ContentPlan/ContentPlanModel.h"
#include "Quorvel/Design/PaintedAccessibility.h"
#include "Quorvel/Surfaces/DataTable.h"

#include "tasks/AssignmentBoard.h"
#include "tasks/AssignmentFilter.h"

#include <QList>
#include <QPointer>
#include <QToolButton>
#include <QWidget>

#include <optional>

class QAbstractScrollArea;

namespace quorvel {

class ContentPlanModel;
class MemberAvatar;

/// The status menu of a row: the status as a pill, without indicator; its
/// entries are the statuses the assignment may take, the current one
/// disabled.
class AssignmentStatusMenu : public QToolButton {
    Q_OBJECT
public:
    AssignmentStatusMenu(const ContentPlanFaces& faces, const kelvast::tasks::Assignment& assignment,
                         QWidget* parent = nullptr);
    QString pillText() const { return m_text; }
    bool isNeutral() const { return m_neutral; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    bool m_neutral = false;
};

/// One assignment in the table.
class AssignmentListRow : public DataTableRow {
    Q_OBJECT
public:
    static constexpr int rowHeight = 40;

    AssignmentListRow(const ContentPlanFaces& faces, const kelvast::tasks::Assignment& assignment,
                      const QList<DataColumn>& columns, int index, QWidget* parent = nullptr);
    const kelvast::tasks::Assignment& assignment() const { return m_assignment; }
    QString summary() const { return m_summary; }
    AssignmentStatusMenu* statusMenu() const { return m_status; }
    /// The assignee's avatar in a team row; null in a solo row and in a
    /// table without "Wer".
    MemberAvatar* avatar() const { return m_avatar; }
    /// Whether the row has a cell for "Wer".
    bool hasPersonCell() const { return m_personCell; }
    /// Whether the row shows a cover (else the format's placeholder).
    bool showsCover() const { return m_cover; }
    /// "Öffnen", a divider, "Archivieren" and "Löschen".
    void fillContextMenu(QMenu& menu);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    struct Cells;
    static Cells cellsFor(const ContentPlanFaces& faces, const kelvast::tasks::Assignment& assignment,
                          const QList<DataColumn>& columns);
    AssignmentListRow(const ContentPlanFaces& faces, const kelvast::tasks::Assignment& assignment, Cells cells,
                      int index, QWidget* parent);

    ContentPlanFaces m_faces;
    kelvast::tasks::Assignment m_assignment;
    QString m_summary;
    AssignmentStatusMenu* m_status = nullptr;
    MemberAvatar* m_avatar = nullptr;
    bool m_personCell = false;
    bool m_cover = false;
};

/// The heading line of a section: the status symbol (status sections
/// only), the title and the count.
class AssignmentListHeading : public QWidget, public PaintedElements {
    Q_OBJECT
public:
    static constexpr int headingHeight = 30;

    AssignmentListHeading(const QString& title, qsizetype count, std::optional<kelvast::tasks::AssignmentStatus> symbol,
                          QWidget* parent = nullptr);
    QString title() const { return m_title; }
    QString countText() const { return m_count; }
    /// The status whose symbol is drawn; none for groups.
    std::optional<kelvast::tasks::AssignmentStatus> symbolStatus() const { return m_symbol; }

    QList<PaintedElement> accessibleElements() const override;
    void pressAccessibleElement(qsizetype) override {}

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_title;
    QString m_count;
    std::optional<kelvast::tasks::AssignmentStatus> m_symbol;
};

class AssignmentListView : public QWidget {
    Q_OBJECT
public:
    static constexpr int maximumWidth = 960;

    /// A section of the table: a status column or a group.
    struct Section {
        QString id;
        QString title;
        /// The status whose symbol the heading carries (status sections).
        std::optional<kelvast::tasks::AssignmentStatus> symbol;
        QList<kelvast::tasks::Assignment> assignments;
        bool operator==(const Section&) const = default;
    };

    AssignmentListView(const ContentPlanFaces& faces, kelvast::tasks::AssignmentBoard board,
                       kelvast::tasks::AssignmentGrouping grouping, QWidget* parent = nullptr);

    const kelvast::tasks::AssignmentBoard& board() const { return m_board; }
    void setBoard(const kelvast::tasks::AssignmentBoard& board);
    kelvast::tasks::AssignmentGrouping grouping() const { return m_grouping; }
    void setGrouping(kelvast::tasks::AssignmentGrouping grouping);

    /// The table's columns: "Auftrag", "Termin", "Wer" when some assignment
    /// is shared (not held by the service, or held in a team), "Stand".
    static QList<DataColumn> columnsFor(const kelvast::tasks::AssignmentBoard& board, const ContentPlanFaces& faces);
    /// The non-empty status sections, or the groups of the grouping.
    static QList<Section> sectionsFor(const kelvast::tasks::AssignmentBoard& board,
                                      kelvast::tasks::AssignmentGrouping grouping, const ContentPlanFaces& faces);
    /// The row's summary: the format summary, the adventure, the client and
    /// the team project, those present, joined by " · ".
    static QString summaryFor(const kelvast::tasks::Assignment& assignment, const ContentPlanFaces& faces);

    const QList<DataColumn>& columns() const { return m_columns; }
    const QList<Section>& sections() const { return m_sections; }
    DataTableHeader* header() const { return m_header; }
    /// The titles of every row in table order (made or not).
    QStringList rowTitles() const;
    /// The rows and headings made now, in table order.
    QList<AssignmentListRow*> rows() const;
    QList<AssignmentListHeading*> headings() const;
    /// Row widgets made since the list was built (for the benchmark).
    qsizetype rowsMade() const { return m_rowsMade; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    /// One line of the table below the header.
    struct Line {
        int section = 0;
        /// -1 for the heading, else the row within the section.
        int row = -1;
        int top = 0;
        int height = 0;
        QPointer<QWidget> widget;
    };

    void refill();
    void relayoutLines();
    /// Makes the lines near the visible part, drops those far from it.
    void realize();
    void scheduleRealize();
    void watchScrollAreas();
    QWidget* makeLine(const Line& line);
    int contentHeight() const;

    ContentPlanFacesPointer m_model;
    kelvast::tasks::AssignmentBoard m_board;
    kelvast::tasks::AssignmentGrouping m_grouping;
    QList<DataColumn> m_columns;
    QList<Section> m_sections;
    QList<Line> m_lines;
    DataTableHeader* m_header = nullptr;
    QList<QPointer<QAbstractScrollArea>> m_watched;
    bool m_realizeQueued = false;
    bool m_firstScreenMade = false;
    qsizetype m_rowsMade = 0;
};

} // namespace quorvel
