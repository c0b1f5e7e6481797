/*
 * Lists the open shot wishes that belong to the same adventure as the assignment and opens the
 * sheet for adding one. The entry and the board are the two inputs: setEntry() and setBoard() each
 * store a changed value and call rebuild(), which filters the board's requests and creates all
 * rows anew. The sheet is opened for the entry's adventure and scope, at most one at a time.
 */
#include "Quorvel/AssignmentPages/ShotSection.h"

#include "Quorvel/AssignmentViews/Detail/ShotWishSheet.h"
#include "Quorvel/AssignmentViews/List/ShotRequestViews.h"
#include "Quorvel/Design/Buttons.h"
#include "Quorvel/Design/Font.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/Text.h"

#include <QLabel>
#include <QVBoxLayout>

namespace quorvel {

ShotSection::ShotSection(const ContentPlanFaces& faces, AssignmentEntry entry, kelvast::tasks::AssignmentBoard board,
                         QWidget* parent)
    : DetailGroup(QStringLiteral("Shot-Wünsche"), nullptr, nullptr, parent), m_model(faces), m_entry(std::move(entry)),
      m_board(std::move(board))
{
    setObjectName(QStringLiteral("shotSection"));
    m_add = new LinkButton(QStringLiteral("Noch drehen …"));
    m_add->setObjectName(QStringLiteral("shotWishAdd"));
    connect(m_add, &QAbstractButton::clicked, this, [this] { openSheet(); });
    setAccessory(m_add);
    auto* body = new QWidget(this);
    m_column = new QVBoxLayout(body);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    m_empty = makeLabel(QStringLiteral("Kein offener Wunsch."), Font::text(12), Palette::inkFaint(), body);
    m_empty->setObjectName(QStringLiteral("shotWishesEmpty"));
    m_column->addWidget(m_empty);
    layout()->addWidget(body);
    // Needs m_column and m_empty, so it runs after both are created.
    rebuild();
}

// An assignment without an adventure gets an empty list, and a request without one never matches.
// The order of the board is kept.
QList<kelvast::tasks::ShotRequest> ShotSection::requestsFor(const kelvast::tasks::Assignment& assignment,
                                                            const kelvast::tasks::AssignmentBoard& board)
{
    QList<kelvast::tasks::ShotRequest> requests;
    if (!assignment.adventureID)
        return requests;
    for (const kelvast::tasks::ShotRequest& request : board.openShotRequests())
        if (request.adventureID && *request.adventureID == *assignment.adventureID)
            requests << request;
    return requests;
}

void ShotSection::setEntry(const AssignmentEntry& entry)
{
    if (entry == m_entry)
        return;
    m_entry = entry;
    rebuild();
}

void ShotSection::setBoard(const kelvast::tasks::AssignmentBoard& board)
{
    if (board == m_board)
        return;
    m_board = board;
    rebuild();
}

// Rows receive the board when they are created, so they are replaced even if the filtered requests
// stay the same.
void ShotSection::rebuild()
{
    m_requests = requestsFor(m_entry.assignment, m_board);
    // Deleting a row at once also takes it out of the layout and its parent. The list is cleared
    // right after, so no pointer to a deleted row remains.
    for (ShotRequestRow* row : std::as_const(m_rows))
        delete row;
    m_rows.clear();
    m_empty->setVisible(m_requests.isEmpty());
    for (const kelvast::tasks::ShotRequest& request : std::as_const(m_requests)) {
        // The parent of the empty sentence is the body that holds the column, so the rows get the
        // same one.
        auto* row = new ShotRequestRow(m_model, request, m_board, m_empty->parentWidget());
        m_column->addWidget(row);
        m_rows << row;
    }
}

ShotWishSheet* ShotSection::openSheet()
{
    // A second click while a sheet is open returns that sheet instead of creating another.
    if (m_sheet)
        return m_sheet;
    if (!m_model)
        return nullptr;
    // The section's window is the parent, so the window modality set below blocks that whole
    // window.
    auto* sheet = new ShotWishSheet(m_model.faces(), m_entry.assignment.adventureID, m_entry.scope, window());
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setWindowModality(Qt::WindowModal);
    m_sheet = sheet;
    sheet->open();
    return sheet;
}

} // namespace quorvel
