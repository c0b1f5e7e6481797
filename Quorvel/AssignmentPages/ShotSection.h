#pragma once

// The "Shot-Wünsche" group of a team assignment's page: the open wishes of
// the assignment's adventure, in the order of the scope's board, each as
// one row with its one action, and "Noch drehen …", which opens the shot
// wish sheet for the adventure and the scope. Without an adventure there is
// no wish to show.

#include "Quorvel/AssignmentViews/Detail/DetailGroup.h"
#include "Quorvel/Assignments/AssignmentEntry.h"
#include "Quorvel/ContentPlan/ContentPlanModel.h"

#include "tasks/AssignmentBoard.h"
#include "tasks/ShotRequest.h"

#include <QList>
#include <QPointer>

class QLabel;
class QVBoxLayout;

namespace quorvel {

class LinkButton;
class ShotRequestRow;
class ShotWishSheet;

class ShotSection : public DetailGroup {
    Q_OBJECT
public:
    ShotSection(const ContentPlanFaces& faces, AssignmentEntry entry, kelvast::tasks::AssignmentBoard board,
                QWidget* parent = nullptr);

    void setEntry(const AssignmentEntry& entry);
    void setBoard(const kelvast::tasks::AssignmentBoard& board);
    const AssignmentEntry& entry() const { return m_entry; }

    /// The open wishes of the board whose adventure is the assignment's.
    static QList<kelvast::tasks::ShotRequest> requestsFor(const kelvast::tasks::Assignment& assignment,
                                                          const kelvast::tasks::AssignmentBoard& board);
    const QList<kelvast::tasks::ShotRequest>& requests() const { return m_requests; }

    /// "Noch drehen …".
    LinkButton* addButton() const { return m_add; }
    /// "Kein offener Wunsch."; hidden while there are rows.
    QLabel* emptyLabel() const { return m_empty; }
    const QList<ShotRequestRow*>& rows() const { return m_rows; }

    /// Opens the shot wish sheet over the window; the open one while it is open.
    ShotWishSheet* openSheet();
    bool isAdding() const { return !m_sheet.isNull(); }

private:
    void rebuild();

    ContentPlanFacesPointer m_model;
    AssignmentEntry m_entry;
    kelvast::tasks::AssignmentBoard m_board;
    QList<kelvast::tasks::ShotRequest> m_requests;
    LinkButton* m_add = nullptr;
    QLabel* m_empty = nullptr;
    QVBoxLayout* m_column = nullptr;
    QList<ShotRequestRow*> m_rows;
    QPointer<ShotWishSheet> m_sheet;
};

} // namespace quorvel
