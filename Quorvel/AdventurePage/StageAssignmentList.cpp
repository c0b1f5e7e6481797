/*
 * Builds the list of assignments of one adventure and the single rows in it. The list throws away
 * its content and makes it again on each change of entries, so a row is built once from its entry
 * and has no update of its own. A row lays out a text block, the material strip and the actions
 * from left to right. Its links lead out through the selection model, and the list's button
 * through the adventure model. Texts come from static functions that depend only on their
 * arguments.
 */
#include "Quorvel/AdventurePage/StageAssignmentList.h"

#include "Quorvel/AdventurePage/PublishStageView.h"
#include "Quorvel/AssignmentViews/Detail/NextStepButton.h"
#include "Quorvel/Components/StatusPill.h"
#include "Quorvel/ContentPlan/AdventureModel.h"
#include "Quorvel/Design/Buttons.h"
#include "Quorvel/Design/Font.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/Text.h"
#include "Quorvel/WindowState/SidebarSelection.h"
#include "Quorvel/WorkflowStore/WorkflowStore.h"

#include "core/GermanFormat.h"
#include "tasks/AssignmentFormat.h"
#include "workflow/PostTime.h"

#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <iterator>

namespace quorvel {

namespace detail_StageAssignmentList {

/// A label of one line that ends in "…" when it gets less than its width;
/// its text stays whole.
class OneLineLabel : public QLabel {
public:
    using QLabel::QLabel;
    // The plain label asks for the width of its whole text, which would keep the layout from ever
    // making it narrower. The cap is four ellipsis widths: with an ellipsis of 12 pixels a text of
    // 300 may shrink to 48, while one of 30 keeps its 30.
    QSize minimumSizeHint() const override
    {
        const QSize hint = QLabel::minimumSizeHint();
        return {std::min(hint.width(), fontMetrics().horizontalAdvance(QStringLiteral("…")) * 4), hint.height()};
    }

protected:
    // Shortens the text at paint time for the width of that moment, so text() and whoever reads it
    // still get the full string. The base class paints nothing here: alignment is fixed to the
    // leading edge and the text is drawn as plain text.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setFont(font());
        painter.setPen(palette().color(foregroundRole()));
        const QRect area = contentsRect();
        painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter,
                         fontMetrics().elidedText(text(), Qt::ElideRight, area.width()));
    }
};

QWidget* hairline(QWidget* parent)
{
    auto* line = new QWidget(parent);
    line->setObjectName(QStringLiteral("stageHairline"));
    line->setFixedHeight(1);
    // A bare widget paints no background of its own; only with this does the Window colour set
    // below show up as the line.
    line->setAutoFillBackground(true);
    QPalette colours = line->palette();
    colours.setColor(QPalette::Window, Palette::hairline());
    line->setPalette(colours);
    return line;
}

} // namespace detail_StageAssignmentList

// Indexes the entries by id, then walks the assignments, so the order comes from the first list
// alone. Assignments B, A, C with entries A1, B1, A2 give B1, A1: A2 loses to A1, and C has no
// entry. An assignment that occurs twice would give its entry twice.
QList<AssignmentEntry> orderedEntries(const QList<kelvast::tasks::Assignment>& assignments,
                                      const QList<AssignmentEntry>& entries)
{
    // The first entry of an id wins.
    QHash<QUuid, qsizetype> byID;
    // The check before the insert matters because QHash::insert replaces the value of a known key,
    // and then the last entry would win.
    for (qsizetype index = 0; index < entries.size(); ++index)
        if (!byID.contains(entries[index].id()))
            byID.insert(entries[index].id(), index);
    QList<AssignmentEntry> ordered;
    for (const kelvast::tasks::Assignment& assignment : assignments)
        if (const auto found = byID.constFind(assignment.id); found != byID.cend())
            ordered.append(entries[*found]);
    return ordered;
}

// ---- a row ----------------------------------------------------------------------------

StageAssignmentRow::StageAssignmentRow(const AdventureFaces& faces, AssignmentEntry entry, kelvast::Trip trip,
                                       bool isFirst, StageReport report, QWidget* parent)
    : QWidget(parent), m_model(faces), m_entry(std::move(entry)), m_trip(std::move(trip)), m_isFirst(isFirst)
{
    AdventureModel* model = faces.adventure;
    using namespace detail_StageAssignmentList;
    // Refers to the member, since the parameter was moved from in the initialiser list and must
    // not be read any more.
    const kelvast::tasks::Assignment& assignment = m_entry.assignment;
    const QString status = kelvast::tasks::label(assignment.status);
    setObjectName(QStringLiteral("stageAssignmentRow"));
    setMinimumHeight(minimumHeight);
    setAccessibleName(assignment.title + QStringLiteral(", ") + status);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, padding, 0, padding);
    row->setSpacing(20);

    m_text = new QWidget(this);
    m_text->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    auto* text = new QVBoxLayout(m_text);
    text->setContentsMargins(0, 0, 0, 0);
    text->setSpacing(4);
    auto* heading = new QHBoxLayout();
    heading->setContentsMargins(0, 0, 0, 0);
    heading->setSpacing(10);
    m_title = new OneLineLabel(assignment.title, m_text);
    m_title->setFont(Font::text(15, Font::Weight::semibold));
    setLabelColour(m_title, Palette::ink());
    m_title->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    heading->addWidget(m_title);
    m_pill = new StatusPill(status, StatusPill::Style::status, std::nullopt, false, m_text);
    heading->addWidget(m_pill, 0, Qt::AlignVCenter);
    // Takes up the spare width, so that the pill stays right behind the title.
    heading->addStretch(1);
    text->addLayout(heading);
    m_detail = new OneLineLabel(detailLine(assignment, WorkflowStore::homeTimeZone()), m_text);
    m_detail->setFont(Font::text(12));
    setLabelColour(m_detail, Palette::inkMuted());
    text->addWidget(m_detail);
    row->addWidget(m_text, 0, Qt::AlignVCenter);

    // The flexible space (never below the row's spacing) is the strip's,
    // which puts its tiles at its trailing edge.
    const QList<MediaItem> items =
        model && faces.items ? faces.items->mediaItems(assignment.material, m_trip) : QList<MediaItem>();
    // Built for an empty item list too: with its stretch of 1 the strip is what pushes the actions
    // to the trailing edge.
    m_strip = new PostStrip(faces, items, this);
    row->addWidget(m_strip, 1, Qt::AlignVCenter);

    m_actions = new QWidget(this);
    m_actions->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto* actions = new QHBoxLayout(m_actions);
    actions->setContentsMargins(0, 0, 0, 0);
    actions->setSpacing(14);
    m_open = new LinkButton(QStringLiteral("Öffnen"), false, m_actions);
    connect(m_open, &LinkButton::clicked, this, &StageAssignmentRow::openAssignment);
    actions->addWidget(m_open, 0, Qt::AlignVCenter);
    // In the other rows m_next stays null, so callers of nextStep() have to check it.
    if (m_isFirst) {
        m_next = new NextStepButton(
            m_model.planFaces(), m_entry,
            [self = QPointer<StageAssignmentRow>(this)] {
                // The row can be gone when this runs, because each rebuild of the list deletes its
                // rows; the pointer is null then.
                if (self)
                    self->openAssignment();
            },
            std::move(report), m_actions);
        actions->addWidget(m_next, 0, Qt::AlignVCenter);
    }
    row->addWidget(m_actions, 0, Qt::AlignVCenter);
}

// Shared by the link and the next step button. It only places a request for the assignment's page
// in the selection model, and does nothing without one.
void StageAssignmentRow::openAssignment()
{
    if (SelectionRequestModel* selection = m_model.selection())
        selection->setRequestedSelection(SidebarSelection::assignment(m_entry.id()));
}

// One is spelled out in the singular; zero goes the plural way like any larger number.
QString StageAssignmentRow::fileCount(qsizetype count)
{
    if (count == 1)
        return QStringLiteral("eine Datei");
    return kelvast::GermanFormat::number(count) + QStringLiteral(" Dateien");
}

// The list starts with two parts that are there in any case, and the post time is read only after
// the check that it is set. So an undated assignment has one separator, a dated one two.
QString StageAssignmentRow::detailLine(const kelvast::tasks::Assignment& assignment, const QTimeZone& home,
                                       const QTimeZone& local)
{
    QStringList parts{kelvast::tasks::label(assignment.format), fileCount(assignment.material.size())};
    if (assignment.postAt)
        parts << QStringLiteral("online ") + kelvast::postTimeText(*assignment.postAt, home, local);
    return parts.join(QStringLiteral(" · "));
}

// ---- the list -------------------------------------------------------------------------

StageAssignmentList::StageAssignmentList(const AdventureFaces& faces, kelvast::Trip trip,
                                         QList<AssignmentEntry> entries, StageReport report, QWidget* parent)
    : QWidget(parent), m_model(faces), m_trip(std::move(trip)), m_entries(std::move(entries)),
      m_report(std::move(report)), m_column(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("stageAssignmentList"));
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    // Runs last because it adds to m_column and reads the entries, trip and report set above.
    rebuild();
}

// Does not compare with the old entries: each call replaces all widgets, so pointers taken earlier
// from rows(), hairlines() or newButton() are no longer valid.
void StageAssignmentList::setEntries(kelvast::Trip trip, QList<AssignmentEntry> entries)
{
    m_trip = std::move(trip);
    m_entries = std::move(entries);
    rebuild();
}

void StageAssignmentList::rebuild()
{
    using namespace detail_StageAssignmentList;
    // Takes the button, rows and lines with it, as they are its children; that is why the members
    // pointing to them are reset right after. On the first call the pointer is null and nothing
    // happens.
    delete m_content;
    m_new = nullptr;
    m_rows.clear();
    m_hairlines.clear();
    m_content = new QWidget(this);
    auto* column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The empty state returns early, so the maximum width and the expanding policy below apply to
    // a list with rows only.
    if (m_entries.isEmpty()) {
        m_new = new PrimaryButton(QStringLiteral("Neuer Auftrag …"), m_content);
        connect(m_new, &PrimaryButton::clicked, this, &StageAssignmentList::startNewAssignment);
        column->addWidget(m_new, 0, Qt::AlignLeft);
        m_column->addWidget(m_content, 0, Qt::AlignLeft);
        return;
    }
    {
        // The first row is told by its id, not its position, so just one row gets the next step as
        // long as the ids differ.
        const QUuid first = m_entries.first().id();
        for (const AssignmentEntry& entry : std::as_const(m_entries)) {
            // One line before each row and one after the loop: three rows have four lines, and the
            // line at an index lies above the row of that index.
            QWidget* line = hairline(m_content);
            column->addWidget(line);
            m_hairlines << line;
            // Each row gets its own copy of the report function; the list keeps its own for the
            // next rebuild.
            auto* row =
                new StageAssignmentRow(m_model.faces(), entry, m_trip, entry.id() == first, m_report, m_content);
            column->addWidget(row);
            m_rows << row;
        }
        QWidget* line = hairline(m_content);
        column->addWidget(line);
        m_hairlines << line;
        // The rows take the width they get, up to the maximum, from the
        // leading edge.
        m_content->setMaximumWidth(maximumListWidth);
        m_content->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    }
    m_column->addWidget(m_content);
}

void StageAssignmentList::startNewAssignment()
{
    if (!m_model)
        return;
    // Uses the folder of the trip last set, so a draft started after setEntries belongs to the new
    // trip.
    m_model->startAssignment(m_trip.folder);
}

} // namespace quorvel
