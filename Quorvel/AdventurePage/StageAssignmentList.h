#pragma once

// The assignments of an adventure's hand-off and post stages as one list of
// rows: each tells the assignment's title, status, format, number of
// material files and post time, shows its material as thumbnails and opens
// the assignment's page; the first row also offers the next status step.
// An empty list offers to create an assignment for the adventure.

#include "Quorvel/Assignments/AssignmentEntry.h"
#include "Quorvel/ContentPlan/AdventureModel.h"
#include "library/TripCatalog.h"
#include "tasks/Assignment.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QTimeZone>
#include <QWidget>

#include <functional>

class QLabel;
class QVBoxLayout;

namespace quorvel {

class LinkButton;
class NextStepButton;
class PostStrip;
class PrimaryButton;
class StatusPill;

/// The entries of the assignments, in the assignments' order: the first
/// entry of each id counts, an assignment without an entry is left out.
QList<AssignmentEntry> orderedEntries(const QList<kelvast::tasks::Assignment>& assignments,
                                      const QList<AssignmentEntry>& entries);

using StageReport = std::function<void(const QString&)>;

class StageAssignmentRow : public QWidget {
    Q_OBJECT
public:
    static constexpr int padding = 14;
    static constexpr int minimumHeight = 76;

    StageAssignmentRow(const AdventureFaces& faces, AssignmentEntry entry, kelvast::Trip trip, bool isFirst,
                       StageReport report, QWidget* parent = nullptr);
    const AssignmentEntry& entry() const { return m_entry; }
    bool isFirst() const { return m_isFirst; }
    /// The format word, the number of material files and, for a dated
    /// assignment, "online " with its post time, joined by " · ".
    static QString detailLine(const kelvast::tasks::Assignment& assignment, const QTimeZone& home,
                              const QTimeZone& local = QTimeZone::systemTimeZone());
    /// "eine Datei", else "<n> Dateien".
    static QString fileCount(qsizetype count);

    QLabel* titleLabel() const { return m_title; }
    StatusPill* statusPill() const { return m_pill; }
    QLabel* detailLabel() const { return m_detail; }
    PostStrip* strip() const { return m_strip; }
    LinkButton* openButton() const { return m_open; }
    /// Only in the first row.
    NextStepButton* nextStep() const { return m_next; }
    /// The part of the row that holds the title and the detail line.
    QWidget* textBlock() const { return m_text; }
    /// The part of the row that holds the actions.
    QWidget* actions() const { return m_actions; }

private:
    void openAssignment();

    AdventureFacesPointer m_model;
    AssignmentEntry m_entry;
    kelvast::Trip m_trip;
    bool m_isFirst;
    QWidget* m_text = nullptr;
    QLabel* m_title = nullptr;
    StatusPill* m_pill = nullptr;
    QLabel* m_detail = nullptr;
    PostStrip* m_strip = nullptr;
    QWidget* m_actions = nullptr;
    LinkButton* m_open = nullptr;
    NextStepButton* m_next = nullptr;
};

class StageAssignmentList : public QWidget {
    Q_OBJECT
public:
    static constexpr int maximumListWidth = 960;

    StageAssignmentList(const AdventureFaces& faces, kelvast::Trip trip, QList<AssignmentEntry> entries,
                        StageReport report, QWidget* parent = nullptr);
    /// Builds the list again for these entries.
    void setEntries(kelvast::Trip trip, QList<AssignmentEntry> entries);
    const QList<AssignmentEntry>& entries() const { return m_entries; }

    /// "Neuer Auftrag …", only while the list is empty.
    PrimaryButton* newButton() const { return m_new; }
    const QList<StageAssignmentRow*>& rows() const { return m_rows; }
    /// The lines above each row and below the last one, top to bottom.
    const QList<QWidget*>& hairlines() const { return m_hairlines; }
    /// Opens the new-assignment sheet with a draft for the adventure only.
    void startNewAssignment();

private:
    void rebuild();

    AdventureFacesPointer m_model;
    kelvast::Trip m_trip;
    QList<AssignmentEntry> m_entries;
    StageReport m_report;
    QVBoxLayout* m_column;
    QWidget* m_content = nullptr;
    PrimaryButton* m_new = nullptr;
    QList<StageAssignmentRow*> m_rows;
    QList<QWidget*> m_hairlines;
};

} // namespace quorvel
