/*
 * Lays out the top of an assignment's page and keeps it in step with the stored data. New values
 * come in through setEntry, which hands them to the title field, the next-step control and the
 * breadcrumb; title edits go out through commitTitle as a change on the stored assignment. The
 * next-step control reports text to setNote, and refreshNote derives the note row and the access
 * button from that text and the library's state. The title field works out its own height from its
 * wrapped lines, so the column grows and shrinks with it.
 */
#include "Quorvel/AssignmentViews/Detail/AssignmentHeader.h"

#include "Quorvel/AssignmentViews/Detail/NextStepButton.h"
#include "Quorvel/Assignments/AssignmentChangesModel.h"
#include "Quorvel/Components/LibraryAccessButton.h"
#include "Quorvel/Components/Navigation.h"
#include "Quorvel/ContentPlan/ContentPlanModel.h"
#include "Quorvel/Design/Font.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/Text.h"
#include "Quorvel/LibraryStore/LibraryReadingsModel.h"
#include "Quorvel/ProjectStore/ProjectListModel.h"
#include "Quorvel/WindowState/SelectionRequestModel.h"
#include "Quorvel/WindowState/SidebarSelection.h"
#include "tasks/AssignmentFormat.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QTextBlock>
#include <QVBoxLayout>

#include <cmath>

namespace quorvel {

namespace detail_assignmentheader {

constexpr double noteSize = 12;

} // namespace detail_assignmentheader

// ---- AssignmentTitleField ------------------------------------------------------

AssignmentTitleField::AssignmentTitleField(QWidget* parent) : QPlainTextEdit(parent)
{
    setObjectName(QStringLiteral("assignmentTitle"));
    setAccessibleName(QStringLiteral("Titel"));
    setPlaceholderText(QStringLiteral("Titel"));
    QFont font = Font::text(size, Font::Weight::semibold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, kerning);
    setFont(font);
    // Plain: no frame, no fill, no scroll bars; the field is as tall as its text.
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // Tab moves on to the next control instead of typing a tab character; leaving the field this
    // way also commits, through focusLost.
    setTabChangesFocus(true);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    QPalette colours = palette();
    colours.setColor(QPalette::Base, Palette::clear());
    colours.setColor(QPalette::Text, Palette::ink());
    colours.setColor(QPalette::PlaceholderText, Palette::inkFaint());
    setPalette(colours);
    document()->setDocumentMargin(0);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Typing and setPlainText both reach fitHeight through this signal. A new width leaves the
    // contents alone, which is why resizeEvent calls it too.
    connect(document(), &QTextDocument::contentsChanged, this, &AssignmentTitleField::fitHeight);
    fitHeight();
}

QSize AssignmentTitleField::sizeHint() const
{
    return QSize(QPlainTextEdit::sizeHint().width(), m_height);
}

// Sums the laid-out block heights, takes at least one line of the font, rounds up and adds the
// margins. With a line spacing of 36, text wrapped onto two such lines gives 72 before margins,
// and a sum of 0 still gives 36.
void AssignmentTitleField::fitHeight()
{
    // The lines the text wraps onto at the present width, at least one.
    double lines = 0;
    for (QTextBlock block = document()->firstBlock(); block.isValid(); block = block.next())
        lines += blockBoundingRect(block).height();
    const int line = fontMetrics().lineSpacing();
    const int height = int(std::ceil(std::max<double>(lines, line))) + contentsMargins().top()
        + contentsMargins().bottom() + int(2 * document()->documentMargin());
    // Ends a loop: setFixedHeight leads to resizeEvent, which calls back here. m_height is stored
    // before the resize so that the nested call finds an equal height and returns.
    if (height == m_height)
        return;
    m_height = height;
    setFixedHeight(height);
    updateGeometry();
}

void AssignmentTitleField::keyPressEvent(QKeyEvent* event)
{
    // Covers the main key and the one on the number pad, with or without Shift. The event is not
    // passed on, so no line break gets into the text.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        emit returnPressed();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void AssignmentTitleField::focusOutEvent(QFocusEvent* event)
{
    // The base class finishes its own focus handling before a listener of focusLost may replace
    // the text.
    QPlainTextEdit::focusOutEvent(event);
    emit focusLost();
}

void AssignmentTitleField::resizeEvent(QResizeEvent* event)
{
    QPlainTextEdit::resizeEvent(event);
    // Another width wraps the text onto another number of lines.
    fitHeight();
}

// ---- AssignmentHeader -------------------------------------------------------------

AssignmentHeader::AssignmentHeader(const ContentPlanFaces& faces, AssignmentEntry entry,
                                   std::function<void()> addMaterial, QWidget* parent)
    : QWidget(parent), m_model(faces), m_entry(std::move(entry))
{
    setObjectName(QStringLiteral("assignmentHeader"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(spacing);

    auto* titleLine = new QHBoxLayout;
    titleLine->setContentsMargins(0, 0, 0, 0);
    titleLine->setSpacing(titleSpacing);
    m_title = new AssignmentTitleField(this);
    m_title->setPlainText(m_entry.assignment.title);
    titleLine->addWidget(m_title, 1, Qt::AlignVCenter);
    // The guarded pointer turns a report that arrives after the header is gone into a no-op.
    QPointer<AssignmentHeader> self(this);
    m_next = new NextStepButton(
        faces, m_entry, std::move(addMaterial),
        [self](const QString& text) {
            if (self)
                self->setNote(text);
        },
        this);
    titleLine->addWidget(m_next, 0, Qt::AlignVCenter);
    m_column->addLayout(titleLine);

    m_noteRow = new QWidget(this);
    auto* noteLine = new QHBoxLayout(m_noteRow);
    noteLine->setContentsMargins(0, 0, 0, 0);
    noteLine->setSpacing(noteSpacing);
    m_noteLabel = makeLabel(QString(), Font::text(detail_assignmentheader::noteSize), Palette::inkMuted(), m_noteRow);
    m_noteLabel->setObjectName(QStringLiteral("assignmentNote"));
    m_noteLabel->setWordWrap(true);
    noteLine->addWidget(m_noteLabel, 0, Qt::AlignBaseline);
    noteLine->addStretch(1);
    m_column->addWidget(m_noteRow);
    m_noteRow->hide();

    connect(m_title, &AssignmentTitleField::returnPressed, this, &AssignmentHeader::commitTitle);
    connect(m_title, &AssignmentTitleField::focusLost, this, &AssignmentHeader::commitTitle);
    // A change in the project list can alter the breadcrumb without a new entry, and a change of
    // the library's state can alter the note row without a new note, so both are watched.
    if (faces.plan) {
        if (faces.projects)
            faces.projects->connectListChanges(this, [this] { refreshCrumbs(); });
        faces.library->connectStateChanges(this, [this] { refreshNote(); });
    }
    refreshCrumbs();
}

// Equal values end here early. The title is replaced only if its text differs, because
// setPlainText resets the cursor and the undo history.
void AssignmentHeader::setEntry(const AssignmentEntry& entry)
{
    if (entry == m_entry)
        return;
    m_entry = entry;
    // While the user edits, the edit stays.
    if (!m_title->hasFocus() && m_title->toPlainText() != entry.assignment.title)
        m_title->setPlainText(entry.assignment.title);
    m_next->setEntry(entry);
    refreshCrumbs();
}

// Return and loss of focus both lead here, so one edit can arrive twice. Once the first commit is
// stored, the second finds typed equal to current and writes nothing.
void AssignmentHeader::commitTitle()
{
    if (!m_model)
        return;
    const QString typed = m_title->toPlainText().trimmed();
    // The comparison uses the stored title, as m_entry may lag behind it; m_entry serves only when
    // the store no longer knows the assignment.
    const std::optional<AssignmentEntry> stored = m_model.assignments()->entry(m_entry.assignment.id);
    const QString current = stored ? stored->assignment.title : m_entry.assignment.title;
    if (typed.isEmpty()) {
        m_title->setPlainText(current);
        return;
    }
    if (typed == current)
        return;
    // The change captures the text by value, so it does not depend on what the field holds when it
    // runs.
    if (AssignmentChangesModel* changes = m_model.assignmentChanges())
        changes->changeAssignment(
            m_entry.assignment.id, QStringLiteral("Titel ändern"),
            [typed](kelvast::tasks::Assignment& assignment, const QString&) { assignment.title = typed; });
}

QStringList AssignmentHeader::breadcrumbTitles() const
{
    return m_crumbTitles;
}

void AssignmentHeader::refreshCrumbs()
{
    if (!m_model)
        return;
    // The links capture this guarded copy of the model instead of the header, and ask for the
    // selection model only when pressed.
    const ContentPlanFacesPointer model = m_model;
    QList<Breadcrumb::Link> links{{QUuid(), QStringLiteral("Aufträge"), [model] {
                                       if (SelectionRequestModel* requests = model.selectionRequests())
                                           requests->setRequestedSelection(SidebarSelection::assignments());
                                   }}};
    // Only a project that is still there.
    const ProjectListModel* projects = m_model.projects();
    if (const std::optional<QUuid>& projectID = m_entry.assignment.projectID; projectID && projects)
        if (const std::optional<kelvast::CampaignProject> project = projects->list().project(*projectID)) {
            const QUuid id = project->id;
            links.append({id, project->name, [model, id] {
                              if (SelectionRequestModel* requests = model.selectionRequests())
                                  requests->setRequestedSelection(SidebarSelection::project(id));
                          }});
        }
    // The last part is not a link. A solo assignment without a live project gives two parts, the
    // root and the format; a live project adds one between them.
    QString current = kelvast::tasks::label(m_entry.assignment.format);
    if (!m_entry.scope.isSolo())
        current += QStringLiteral(" · ") + m_model.assignments()->title(m_entry.scope);
    QStringList titles;
    for (const Breadcrumb::Link& link : std::as_const(links))
        titles << link.title;
    titles << current;
    if (m_crumbs && titles == m_crumbTitles)
        return;
    m_crumbTitles = titles;
    if (m_crumbs) {
        m_column->removeWidget(m_crumbs);
        delete m_crumbs;
    }
    m_crumbs = new Breadcrumb(links, current, this);
    m_column->insertWidget(0, m_crumbs);
    // A child added to a parent already on screen would otherwise appear only on a later turn of
    // the event loop. While the header is hidden, the breadcrumb comes up together with it.
    if (isVisible())
        m_crumbs->show();
}

// None and an empty text both hide the row.
void AssignmentHeader::setNote(const std::optional<QString>& note)
{
    m_note = note;
    refreshNote();
}

void AssignmentHeader::setLibraryAccess(LibraryAccessButton::Source source)
{
    m_libraryAccess = std::move(source);
    // A button shown already asks the new source from now on.
    if (m_access) {
        m_access->deleteLater();
        // With the pointer cleared, refreshNote builds a new button from the new source if one is
        // still needed.
        m_access = nullptr;
    }
    refreshNote();
}

// Derives the whole row from m_note and the library's state, so it can run after a change of
// either. The button exists only while a non-empty note is shown and the library needs access; a
// missing library counts as needing none.
void AssignmentHeader::refreshNote()
{
    const bool shown = m_note && !m_note->isEmpty();
    m_noteLabel->setText(m_note.value_or(QString()));
    const bool needsAccess = shown && m_model.library() && m_model.library()->needsAccess();
    if (needsAccess && !m_access) {
        QPointer<AssignmentHeader> self(this);
        m_access = new LibraryAccessButton(
            m_libraryAccess, true,
            [self] {
                if (self)
                    self->setNote(std::nullopt);
            },
            m_noteRow);
        // Index 1 lies between the label at 0 and the stretch, which keeps the button next to the
        // text.
        static_cast<QHBoxLayout*>(m_noteRow->layout())->insertWidget(1, m_access, 0, Qt::AlignBaseline);
    } else if (!needsAccess && m_access) {
        // The button's own callback leads here: it clears the note, and that drops the button.
        // Deleting it at once would destroy it while its callback is still running.
        m_access->deleteLater();
        m_access = nullptr;
    }
    if (m_access)
        m_access->show();
    m_noteRow->setVisible(shown);
}

} // namespace quorvel
