/*
 * Shows a board's open shot wishes as a header over one-line rows, each with a button that fulfils
 * or reopens its wish. OpenShotRequests keeps a copy of the last board it was given and builds its
 * rows anew when the wishes in it differ. A row works out its suggestions, subtitle and button
 * title once, in its constructor, so a changed wish needs a new row. A click hands a change
 * function to the commands model and leaves the row as it is; the new state arrives through
 * setBoard.
 */
#include "Quorvel/AssignmentViews/List/ShotRequestViews.h"

#include "Quorvel/Assignments/AssignmentBoardsModel.h"
#include "Quorvel/Assignments/AssignmentCommandsModel.h"
#include "Quorvel/Assignments/AssignmentReadingsModel.h"
#include "Quorvel/Components/Headers.h"
#include "Quorvel/ContentPlan/ContentPlanModel.h"
#include "Quorvel/Design/Appear.h"
#include "Quorvel/Design/Buttons.h"
#include "Quorvel/Design/Font.h"
#include "Quorvel/Design/PaintedAccessibility.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/Symbols.h"
#include "Quorvel/Design/TextLines.h"

#include "core/GermanFormat.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace quorvel {

using kelvast::tasks::ShotRequest;

namespace detail_shotrequestviews {

/// The scope the service holds the wish in; personal when it holds none.
AssignmentScope shotScope(const AssignmentBoardsModel& boards, const QUuid& id)
{
    // Matched by id alone, so a copy of the wish with other contents still finds its entry.
    const QList<ShotEntry>& shots = boards.shots();
    const auto held = std::find_if(shots.begin(), shots.end(), [&](const ShotEntry& e) { return e.id() == id; });
    return held != shots.end() ? held->scope : AssignmentScope::solo();
}

/// A symbol drawn 16 wide at the size of a 12 point glyph.
class ShotSymbol : public QWidget {
public:
    ShotSymbol(QString name, QColor colour, QWidget* parent)
        : QWidget(parent), m_name(std::move(name)), m_colour(std::move(colour))
    {
        // A glyph of 12 centred in 16 leaves 2 free on each side, and the fixed width lets the
        // texts of all rows start at the same x.
        setFixedSize(16, 16);
        hideFromAccessibility(this);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        Symbols::paintAt(painter, QRectF(rect()).center(), 12, m_name, m_colour);
    }

private:
    QString m_name;
    QColor m_colour;
};

} // namespace detail_shotrequestviews

using namespace detail_shotrequestviews;

// ---------------------------------------------------------------------------
// ShotRequestRow

ShotRequestRow::ShotRequestRow(const ContentPlanFaces& faces, const ShotRequest& request,
                               const kelvast::tasks::AssignmentBoard& board, QWidget* parent)
    : QWidget(parent), m_faces(faces), m_request(request)
{
    Q_UNUSED(board);
    setObjectName(QStringLiteral("shotRequestRow"));
    setMinimumHeight(minimumRowHeight);
    setAttribute(Qt::WA_Hover);
    AssignmentBoardsModel* boards = m_faces.assignmentBoards;
    const AssignmentScope scope = boards ? shotScope(*boards, request.id) : AssignmentScope::solo();
    // Stays empty for a fulfilled wish or without a boards model. Subtitle, button title and act()
    // share this one list, so the number on the button is the number of paths handed over.
    if (!request.isFulfilled() && boards)
        m_suggestions = boards->shotSuggestions(request);
    if (m_faces.assignments)
        m_subtitle = subtitleFor(*m_faces.assignments, request, scope, m_suggestions.size());

    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(8, 0, 8, 0);
    line->setSpacing(12);
    line->addWidget(new ShotSymbol(symbol(), request.isFulfilled() ? Palette::ok() : Palette::inkFaint(), this), 0,
                    Qt::AlignVCenter);
    auto* text = new ClampedText(request.text, Font::text(13, Font::Weight::medium), Palette::ink(), 1, this);
    text->setObjectName(QStringLiteral("text"));
    line->addWidget(text, 0, Qt::AlignVCenter);
    if (!m_subtitle.isEmpty()) {
        auto* subtitle = new ClampedText(m_subtitle, Font::text(12), Palette::inkMuted(), 1, this);
        subtitle->setObjectName(QStringLiteral("subtitle"));
        // Ignored drops the text's own width from the layout: the subtitle gets just the space
        // left over, and a long one cannot push the button out of the row.
        subtitle->setSizePolicy(QSizePolicy::Ignored, subtitle->sizePolicy().verticalPolicy());
        line->addWidget(subtitle, 1, Qt::AlignVCenter);
    }
    line->addSpacing(12);
    // One item has to take the spare width to keep the button at the right edge. With a subtitle
    // that is the subtitle itself (stretch 1, spacer 0); without one it is this spacer.
    line->addStretch(m_subtitle.isEmpty() ? 1 : 0);

    QString title;
    QString tip;
    // Fulfilled is asked first, then suggestions. An open wish with 3 suggestions reads "Mit 3
    // erfüllen", one with none reads "Erfüllt"; act() branches on the same state.
    if (request.isFulfilled()) {
        title = QStringLiteral("Wieder öffnen");
    } else if (!m_suggestions.isEmpty()) {
        title = QStringLiteral("Mit %1 erfüllen").arg(m_suggestions.size());
        tip = QStringLiteral("Übernimmt die neuen Aufnahmen aus dem Abenteuer als Verweise.");
    } else {
        title = QStringLiteral("Erfüllt");
        tip = QStringLiteral("Markiert den Wunsch als erfüllt.");
    }
    m_action = new LinkButton(title, false, this);
    m_action->setObjectName(QStringLiteral("shotAction"));
    m_action->setToolTip(tip);
    line->addWidget(m_action, 0, Qt::AlignVCenter);
    connect(m_action, &QAbstractButton::clicked, this, &ShotRequestRow::act);
    new HoverTint(this, 6, false);
}

QString ShotRequestRow::symbol() const
{
    return m_request.isFulfilled() ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("camera");
}

// Builds the parts in a fixed order and skips those without content, so no stray separator
// appears. Place "Hafen", a team wish requested by "ich" and 2 suggestions give "Hafen · von dir ·
// 2 Dateien neu aus dem Abenteuer".
QString ShotRequestRow::subtitleFor(const AssignmentReadingsModel& assignments, const ShotRequest& request,
                                    const AssignmentScope& scope, qsizetype suggestions)
{
    QStringList parts;
    if (request.place && !request.place->isEmpty())
        parts.append(*request.place);
    if (scope.isTeam()) {
        // The requester can be stored as the literal "ich" or as an address, so both count as the
        // user's own wish; otherwise the name is looked up in the scope.
        const bool mine =
            request.requestedBy == QStringLiteral("ich") || request.requestedBy == assignments.myAddress(scope);
        parts.append(mine ? QStringLiteral("von dir")
                          : QStringLiteral("von ") + assignments.personName(request.requestedBy, scope));
    }
    if (suggestions == 1)
        parts.append(QStringLiteral("eine Datei neu aus dem Abenteuer"));
    else if (suggestions > 1)
        parts.append(kelvast::GermanFormat::number(suggestions) + QStringLiteral(" Dateien neu aus dem Abenteuer"));
    return parts.join(QStringLiteral(" · "));
}

// Does nothing without a commands model. Both change functions capture no pointer to the row,
// which may be deleted before they run.
void ShotRequestRow::act()
{
    AssignmentCommandsModel* commands = m_faces.assignmentCommands;
    if (!commands)
        return;
    // The change runs on the service's own task; the row neither waits for
    // it nor must outlive it.
    if (m_request.isFulfilled()) {
        commands->updateShot(m_request.id, [](ShotRequest& wish, const QString&) { wish.reopen(); });
        return;
    }
    const QList<kelvast::RelativePath> paths = m_suggestions;
    // Paths and time are copied at the click, so the wish records when the button was pressed and
    // not when the service gets to it. An empty path list is passed on too: that is the plain
    // "Erfüllt" case.
    const QDateTime at = QDateTime::currentDateTimeUtc();
    commands->updateShot(m_request.id,
                         [paths, at](ShotRequest& wish, const QString& me) { wish.fulfill(paths, me, at); });
}

void ShotRequestRow::paintEvent(QPaintEvent*)
{
    // The hover tint lies behind, painted by its own helper.
    QPainter painter(this);
    // Covers the last pixel row: y = 39 at a height of 40.
    painter.fillRect(QRectF(0, height() - 1, width(), 1), Palette::hairline());
}

// ---------------------------------------------------------------------------
// OpenShotRequests

OpenShotRequests::OpenShotRequests(const ContentPlanFaces& faces, QWidget* parent) : QWidget(parent), m_faces(faces)
{
    setObjectName(QStringLiteral("OpenShotRequests"));
    setMaximumWidth(maximumWidth);
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(8);
    rebuild();
}

void OpenShotRequests::setBoard(const kelvast::tasks::AssignmentBoard& board)
{
    // The rows change only with the wishes; the rest of the board is kept
    // for what the rows are handed.
    const bool sameWishes = board.shotRequests() == m_board.shotRequests();
    // The comparison has to come before this assignment, or the board would be compared with
    // itself and the rows would stay as they were.
    m_board = board;
    if (!sameWishes)
        rebuild();
}

void OpenShotRequests::rebuild()
{
    // True whenever nothing was on show, thus also after the list was empty for a while. Rows that
    // replace visible ones come without the staggered appearance.
    const bool first = m_header == nullptr && m_rows.isEmpty();
    // The rows go before the box that is their parent; a deleted child leaves its parent, so
    // nothing is deleted twice. m_rowsColumn goes with the box and is set again below before its
    // next use.
    qDeleteAll(m_rows);
    m_rows.clear();
    delete m_header;
    m_header = nullptr;
    delete m_rowsBox;
    m_rowsBox = nullptr;
    const QList<ShotRequest> open = m_board.openShotRequests();
    // Without wishes or a boards model the whole widget hides, and m_header and m_rowsBox stay
    // null, which paintEvent relies on.
    if (open.isEmpty() || !m_faces.assignmentBoards) {
        setVisible(false);
        return;
    }
    m_header = new CampaignSectionHeader(QStringLiteral("Für den nächsten Drehtag"), open.size(), nullptr, this);
    m_column->addWidget(m_header, 0, Qt::AlignLeft);
    m_rowsBox = new QWidget(this);
    m_rowsColumn = new QVBoxLayout(m_rowsBox);
    // The top margin of 1 keeps the rows off the pixel row where paintEvent draws the hairline;
    // child widgets paint over their parent and would cover it.
    m_rowsColumn->setContentsMargins(0, 1, 0, 0);
    m_rowsColumn->setSpacing(0);
    for (qsizetype i = 0; i < open.size(); ++i) {
        auto* row = new ShotRequestRow(m_faces, open[i], m_board, m_rowsBox);
        m_rowsColumn->addWidget(row);
        m_rows.append(row);
        if (first)
            new StaggeredAppear(row, int(i));
    }
    m_column->addWidget(m_rowsBox);
    setVisible(true);
    update();
}

void OpenShotRequests::paintEvent(QPaintEvent*)
{
    if (!m_rowsBox)
        return;
    // The hairline over the top edge of the rows.
    QPainter painter(this);
    painter.fillRect(QRectF(0, m_rowsBox->geometry().top(), width(), 1), Palette::hairline());
}

} // namespace quorvel
