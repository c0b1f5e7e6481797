/*
 * Lays out an assignment's one-line rows and its checklist and keeps them in step with the data
 * they show. A click on a row runs its editor function, puts the widget it returns into a new
 * popover and reports opening and closing through openChanged. The finished-files row refreshes
 * its own value when the service's entries change, while the checklist gets its entry from outside
 * through setEntry. Checklist edits travel one way: a click or a typed title becomes an undoable
 * change, and the rows are rebuilt once a differing entry comes in.
 */
#include "Quorvel/AssignmentViews/Detail/AssignmentDocumentRows.h"

#include "Quorvel/AssignmentViews/Detail/AssignmentDetailSections.h"
#include "Quorvel/Assignments/AssignmentChangesModel.h"
#include "Quorvel/Components/MarkdownBlocksView.h"
#include "Quorvel/ContentPlan/ContentPlanModel.h"
#include "Quorvel/Design/Buttons.h"
#include "Quorvel/Design/Font.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/Popover.h"
#include "Quorvel/Design/Symbols.h"
#include "Quorvel/Design/Text.h"
#include "Quorvel/Surfaces/Panels.h"

#include "tasks/AssignmentDocument.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace quorvel {

namespace detail_assignmentdocumentrows {
// Fixed, so that the values of rows stacked below each other start at the same x, 110 + 16 = 126.
constexpr int labelWidth = 110;
constexpr int spacing = 16;
constexpr int verticalInset = 13;
constexpr double chevronSize = 11;
// Width kept free at the right edge; the symbol is drawn at chevronSize, centred in it.
constexpr int chevronBox = 12;
/// The popover's own margin lies 4 inside its drawn body; this makes 16.
constexpr int editorInset = 12;
} // namespace detail_assignmentdocumentrows

using namespace detail_assignmentdocumentrows;

// Moves two indices inwards over the blanks and copies once. For " \tTon\n", from stops at 2 and
// to stays at 6, because a line break does not count as blank, which gives "Ton\n". In a text of
// blanks alone from reaches to, the second loop does nothing and the result is empty.
QString trimSpacesAndTabs(const QString& text)
{
    qsizetype from = 0;
    qsizetype to = text.size();
    const auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (from < to && blank(text.at(from)))
        ++from;
    while (to > from && blank(text.at(to - 1)))
        --to;
    return text.mid(from, to - from);
}

DocRow::DocRow(const QString& label, const QString& value, Editor editor, QWidget* parent)
    : QAbstractButton(parent), m_label(label), m_value(value), m_editor(std::move(editor))
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAttribute(Qt::WA_Hover);

    // The chevron is painted, not laid out, so the right margin keeps 12 + 16 = 28 free for it;
    // with less, a long value would run under it.
    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(0, verticalInset, chevronBox + spacing, verticalInset);
    line->setSpacing(spacing);
    m_labelText = makeLabel(m_label, Font::text(13, Font::Weight::semibold), Palette::inkMuted(), this);
    m_labelText->setFixedWidth(labelWidth);
    m_labelText->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    m_valueText = makeLabel(m_value, Font::text(15, Font::Weight::medium), Palette::ink(), this);
    // Inside a button a child paints with the button text colour unless told
    // otherwise; these two keep their own colours.
    for (QLabel* text : {m_labelText, m_valueText}) {
        // The labels stay out of mouse handling, so presses over the texts go to the row itself.
        text->setAttribute(Qt::WA_TransparentForMouseEvents);
        text->setForegroundRole(QPalette::WindowText);
    }
    line->addWidget(m_labelText, 0, Qt::AlignVCenter);
    line->addWidget(m_valueText, 0, Qt::AlignVCenter);
    line->addStretch(1);

    connect(this, &QAbstractButton::clicked, this, &DocRow::open);
    describe();
}

// The value is held in m_value, in the label and in the button's own text, so a change has to come
// through here to keep the three equal.
void DocRow::setValue(const QString& value)
{
    if (value == m_value)
        return;
    m_value = value;
    m_valueText->setText(value);
    describe();
}

void DocRow::describe()
{
    setAccessibleName(m_label);
    setAccessibleDescription(QStringLiteral("Ändern"));
    // The button's own text (never painted: the labels show it) carries the
    // value for assistive technology beside the name.
    setText(m_value);
}

// Does nothing while the popover is open. Without an editor function, or when it returns null, the
// popover still appears, just without content. The layout takes the returned widget over as a
// child of the inset.
void DocRow::open()
{
    if (m_open)
        return;
    m_popover = new Popover(this);
    auto* inset = new QWidget(m_popover);
    auto* column = new QVBoxLayout(inset);
    column->setContentsMargins(editorInset, editorInset, editorInset, editorInset);
    // The close callback carries its own guarded pointer, because an editor may keep it longer
    // than the popover lives; a late call then does nothing.
    QPointer<Popover> shown = m_popover;
    if (m_editor)
        if (QWidget* content = m_editor([shown] {
                if (shown)
                    shown->finish();
            }))
            column->addWidget(content);
    m_popover->contentLayout()->addWidget(inset);
    // m_popover is cleared before openChanged(false) goes out and set before openChanged(true), so
    // a listener that asks popover() gets an answer that agrees with isOpen().
    connect(m_popover, &Popover::closed, this, [this] {
        m_popover = nullptr;
        setOpen(false);
    });
    setOpen(true);
    m_popover->present();
}

void DocRow::setOpen(bool open)
{
    if (open == m_open)
        return;
    m_open = open;
    emit openChanged(open);
}

void DocRow::setHovering(bool hovering)
{
    if (hovering == m_hovering)
        return;
    m_hovering = hovering;
    // paintEvent reads the chevron's opacity, so the change shows only after a repaint.
    update();
}

void DocRow::enterEvent(QEnterEvent* event)
{
    QAbstractButton::enterEvent(event);
    setHovering(true);
}

void DocRow::leaveEvent(QEvent* event)
{
    QAbstractButton::leaveEvent(event);
    setHovering(false);
}

// The layout's hint already includes the margin for the chevron; the floor is 110 + 16 + 12 = 138.
QSize DocRow::sizeHint() const
{
    const QSize laid = layout()->sizeHint();
    return {std::max(laid.width(), labelWidth + spacing + chevronBox), laid.height()};
}

// Leaves the value's width out, so a long value does not raise the minimum of 110 + 2 * 16 + 12 =
// 154. The height still comes from the layout.
QSize DocRow::minimumSizeHint() const
{
    return {labelWidth + 2 * spacing + chevronBox, layout()->minimumSize().height()};
}

void DocRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Middle of the reserved box: in a row 400 wide and 46 high this is (394, 23), with the box
    // running from 388 to 400.
    const QPointF centre(width() - chevronBox / 2.0, height() / 2.0);
    Symbols::paintAt(painter, centre, chevronSize, QStringLiteral("chevron.right"),
                     Palette::withOpacity(Palette::inkMuted(), chevronOpacity()));
    if (hasFocus()) {
        painter.setPen(QPen(Palette::accent(), 1));
        painter.setBrush(Qt::NoBrush);
        // The half-pixel inset puts the 1 wide line on pixel centres and keeps it inside the row.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    }
}

// The editor captures faces and id by value because it runs later, at each opening, and because
// the DocRow base is built before m_faces and m_id exist. It ignores the close callback, so the
// panel gets no means here to dismiss the popover. The value starts empty until refresh fills it.
FinishedFilesRow::FinishedFilesRow(const ContentPlanFaces& faces, const QUuid& id, QWidget* parent)
    : DocRow(
        QStringLiteral("Fertige Datei"), QString(),
        [faces, id](std::function<void()>) {
            auto* panel = new VersionsPanel(faces, id);
            panel->setFixedWidth(panelWidth);
            return panel;
        },
        parent),
      m_faces(faces), m_id(id)
{
    m_faces.assignments->connectEntryChanges(this, [this] { refresh(); });
    refresh();
}

void FinishedFilesRow::refresh()
{
    const std::optional<AssignmentEntry> entry = m_faces.assignments->entry(m_id);
    // When the service has no entry for the id, the row shows an empty value.
    setValue(entry ? kelvast::tasks::AssignmentDocument::versionLine(entry->assignment) : QString());
}

// ---- steps ---------------------------------------------------------------------

StepsList::StepsList(const ContentPlanFaces& faces, const AssignmentEntry& entry, QWidget* parent)
    : QWidget(parent), m_model(faces), m_entry(entry)
{
    setObjectName(QStringLiteral("stepsList"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->setAlignment(Qt::AlignTop | Qt::AlignLeading);

    m_header = new QWidget(this);
    m_header->setObjectName(QStringLiteral("stepsHeader"));
    auto* header = new QHBoxLayout(m_header);
    header->setContentsMargins(0, 4, 0, 0);
    header->setSpacing(8);
    header->addWidget(
        makeLabel(QStringLiteral("Schritte"), Font::text(12, Font::Weight::semibold), Palette::inkMuted(), m_header), 0,
        Qt::AlignVCenter);
    m_bar = new PlaceBar(0, std::nullopt, barWidth, m_header);
    header->addWidget(m_bar, 0, Qt::AlignVCenter);
    header->addStretch(1);
    column->addWidget(m_header);

    auto* rows = new QWidget(this);
    m_list = new QVBoxLayout(rows);
    m_list->setContentsMargins(0, 0, 0, 0);
    m_list->setSpacing(8);
    column->addWidget(rows);

    auto* adding = new QHBoxLayout;
    adding->setSpacing(8);
    m_field = new QLineEdit(this);
    m_field->setObjectName(QStringLiteral("newStep"));
    m_field->setFont(Font::text(13));
    m_field->setPlaceholderText(QStringLiteral("Neuer Schritt"));
    m_field->setAccessibleName(QStringLiteral("Neuer Schritt"));
    m_field->setMaximumWidth(fieldMaxWidth);
    adding->addWidget(m_field, 1, Qt::AlignVCenter);
    m_add = new LinkButton(QStringLiteral("Hinzufügen"), false, this);
    m_add->setObjectName(QStringLiteral("addStep"));
    // Matches the empty field; from then on textChanged decides, with the same trimming that
    // submit uses.
    m_add->setEnabled(false);
    adding->addWidget(m_add, 0, Qt::AlignVCenter);
    adding->addStretch(0);
    column->addLayout(adding);

    connect(m_field, &QLineEdit::textChanged, this,
            [this](const QString& text) { m_add->setEnabled(!trimSpacesAndTabs(text).isEmpty()); });
    connect(m_field, &QLineEdit::returnPressed, this, &StepsList::submit);
    connect(m_add, &QAbstractButton::clicked, this, &StepsList::submit);
    refresh();
}

void StepsList::setEntry(const AssignmentEntry& entry)
{
    // An equal entry keeps the row widgets; any difference, even in a single step, replaces them
    // all.
    if (entry == m_entry)
        return;
    m_entry = entry;
    refresh();
}

void StepsList::refresh()
{
    const auto& steps = m_entry.assignment.steps;
    m_header->setVisible(!steps.isEmpty());
    // Without steps the division would be by zero, so the hidden bar keeps its last share. Two of
    // five steps done give 0.4.
    if (!steps.isEmpty())
        m_bar->setFraction(double(m_entry.assignment.doneSteps()) / double(steps.size()));
    for (MarkdownTaskRow* row : std::as_const(m_rows)) {
        m_list->removeWidget(row);
        row->hide();
        // Deletion waits for the event loop, so a rebuild that is reached from a row's own click
        // does not destroy the sender in the middle of its signal. Hiding takes the old row off
        // the screen until then.
        row->deleteLater();
    }
    m_rows.clear();
    for (const auto& step : steps) {
        auto* row = new MarkdownTaskRow(step.isDone, step.title, true, m_list->parentWidget());
        row->setObjectName(QStringLiteral("step"));
        // The click carries the step's id rather than its position, so it does not depend on the
        // order of the rows.
        const QUuid id = step.id;
        connect(row, &QAbstractButton::clicked, this, [this, id] { toggle(id); });
        m_list->addWidget(row);
        m_rows.append(row);
    }
    // An empty but visible container would still take up the column's spacing of 8.
    m_list->parentWidget()->setVisible(!steps.isEmpty());
}

// Only requests the change and touches neither m_entry nor the rows; those follow through
// setEntry. Without a changes model the click has no effect.
void StepsList::toggle(const QUuid& step)
{
    if (AssignmentChangesModel* changes = m_model.assignmentChanges())
        changes->changeAssignment(m_entry.id(), QStringLiteral("Schritt abhaken"),
                                  [step](kelvast::tasks::Assignment& a, const QString&) { a.toggleStep(step); });
}

void StepsList::submit()
{
    const QString title = trimSpacesAndTabs(m_field->text());
    // Return reaches this method even while the button is disabled, so blank text has to be turned
    // away here too.
    if (title.isEmpty())
        return;
    // Clearing fires textChanged, which disables the button again; title is a separate copy and
    // keeps the text for the change.
    m_field->clear();
    if (AssignmentChangesModel* changes = m_model.assignmentChanges())
        changes->changeAssignment(m_entry.id(), QStringLiteral("Schritt hinzufügen"),
                                  [title](kelvast::tasks::Assignment& a, const QString&) { a.addStep(title); });
}

} // namespace quorvel
