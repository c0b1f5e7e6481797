#include "Quorvel/AssignmentViews/AssignmentWiring.h"

#include "Quorvel/AssignmentViews/AddToAssignmentMenu.h"
#include "Quorvel/AssignmentViews/Board/AssignmentCard.h"
#include "Quorvel/AssignmentViews/List/DraftInboxView.h"
#include "Quorvel/Assignments/AssignmentDisplayModel.h"
#include "Quorvel/Assignments/AssignmentService.h"
#include "Quorvel/Components/Headers.h"
#include "Quorvel/Components/StatusPill.h"
#include "Quorvel/ContentPlan/ContentPlanModel.h"
#include "Quorvel/Design/Appear.h"
#include "Quorvel/Design/Font.h"
#include "Quorvel/Design/PaintedAccessibility.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/Symbols.h"
#include "Quorvel/Design/Text.h"
#include "Quorvel/Design/TextLines.h"
#include "Quorvel/WindowState/SelectionRequestModel.h"
#include "Quorvel/WindowState/SidebarSelection.h"

#include "core/GermanFormat.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QShowEvent>
#include <QUuid>
#include <QVBoxLayout>

namespace quorvel {

using kelvast::tasks::Assignment;
using kelvast::tasks::AssignmentFormat;

namespace detail_assignmentwiring {

/// A symbol drawn centred in a fixed box, hidden from screen readers.
class WiringSymbol : public QWidget {
public:
    WiringSymbol(QString name, double pointSize, QColor colour, QSize box, QWidget* parent)
        : QWidget(parent), m_name(std::move(name)), m_pointSize(pointSize), m_colour(std::move(colour))
    {
        setFixedSize(box);
        hideFromAccessibility(this);
    }
    const QString& name() const { return m_name; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        Symbols::paintAt(painter, QRectF(rect()).center(), m_pointSize, m_name, m_colour);
    }

private:
    QString m_name;
    double m_pointSize;
    QColor m_colour;
};

/// The rounded surface behind the rows.
class RowsCard : public QWidget {
public:
    static constexpr double radius = 16;
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), radius, radius);
        painter.fillPath(shape, Palette::well());
    }
};

QString materialWords(qsizetype count)
{
    if (count == 1)
        return QStringLiteral("eine Datei als Verweis");
    return kelvast::GermanFormat::number(count) + QStringLiteral(" Dateien als Verweis");
}

} // namespace detail_assignmentwiring

using namespace detail_assignmentwiring;

// ---------------------------------------------------------------------------
// AssignmentMessageLine

AssignmentMessageLine::AssignmentMessageLine(const ContentPlanFaces& faces, QWidget* parent, int showsForMs)
    : QLabel(parent), m_model(faces)
{
    setObjectName(QStringLiteral("AssignmentMessageLine"));
    setTextFormat(Qt::PlainText);
    setFont(Font::text(12));
    setLabelColour(this, Palette::inkMuted());
    // One line; a longer sentence is cut, never wrapped.
    setWordWrap(false);
    setSizePolicy(QSizePolicy::Ignored, sizePolicy().verticalPolicy());
    m_clear.setSingleShot(true);
    m_clear.setTimerType(Qt::PreciseTimer);
    m_clear.setInterval(showsForMs);
    connect(&m_clear, &QTimer::timeout, this, &AssignmentMessageLine::clearIfStill);
    if (AssignmentReadingsModel* assignments = m_model.assignments())
        assignments->connectMessageChanges(this, [this] { follow(); });
    follow();
}

std::optional<QString> AssignmentMessageLine::waitingFor() const
{
    if (!m_clear.isActive())
        return std::nullopt;
    return m_startedFor;
}

void AssignmentMessageLine::follow()
{
    const std::optional<QString> message = m_model.assignments() ? m_model.assignments()->message() : std::nullopt;
    if (!message) {
        m_clear.stop();
        m_startedFor.clear();
        setText(QString());
        setVisible(false);
        return;
    }
    setText(*message);
    setToolTip(*message);
    setVisible(true);
    arm();
}

void AssignmentMessageLine::arm()
{
    // The wait runs only while the sentence is on screen; the same sentence
    // again keeps the running wait, a new one starts its own.
    if (!isVisible() || !m_model.assignments())
        return;
    const std::optional<QString> message = m_model.assignments()->message();
    if (!message)
        return;
    if (m_clear.isActive() && m_startedFor == *message)
        return;
    m_startedFor = *message;
    m_clear.start();
}

void AssignmentMessageLine::clearIfStill()
{
    const QString startedFor = m_startedFor;
    m_clear.stop();
    m_startedFor.clear();
    if (!m_model.assignments() || !m_model.assignmentCommands())
        return;
    const std::optional<QString> message = m_model.assignments()->message();
    if (message && *message == startedFor)
        m_model.assignmentCommands()->setMessage(std::nullopt);
}

void AssignmentMessageLine::showEvent(QShowEvent* event)
{
    QLabel::showEvent(event);
    arm();
}

void AssignmentMessageLine::hideEvent(QHideEvent* event)
{
    QLabel::hideEvent(event);
    // Leaving the screen ends the wait at once.
    if (m_clear.isActive())
        clearIfStill();
}

// ---------------------------------------------------------------------------
// AdventureAssignmentRow

AdventureAssignmentRow::AdventureAssignmentRow(const ContentPlanFaces& faces, const AssignmentEntry& entry,
                                               QWidget* parent)
    : QAbstractButton(parent), m_entry(entry)
{
    ContentPlanModel* model = faces.plan;
    setObjectName(QStringLiteral("adventureAssignmentRow"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    const Assignment& assignment = m_entry.assignment;
    if (model && faces.assignments)
        m_subtitle = subtitleFor(*faces.assignments, m_entry);
    // Read by a screen reader as one button.
    setAccessibleName(assignment.title);
    setAccessibleDescription(m_subtitle);

    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(0, 11, 0, 11);
    line->setSpacing(12);
    line->addWidget(new WiringSymbol(symbol(), 13, Palette::ok(), QSize(18, 18), this), 0, Qt::AlignVCenter);

    auto* block = new QWidget(this);
    block->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* lines = new QVBoxLayout(block);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(2);
    // The title as written: it is the user's own text, never looked up.
    auto* title = new ClampedText(assignment.title, Font::text(14, Font::Weight::semibold), Palette::ink(), 1, block);
    title->setObjectName(QStringLiteral("title"));
    lines->addWidget(title);
    auto* subtitle = new ClampedText(m_subtitle, Font::text(12), Palette::inkMuted(), 1, block);
    subtitle->setObjectName(QStringLiteral("subtitle"));
    lines->addWidget(subtitle);
    block->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    line->addWidget(block, 1, Qt::AlignVCenter);
    line->addSpacing(12);

    m_progress = makeProgressPill(assignment, this);
    if (m_progress) {
        m_progress->setAttribute(Qt::WA_TransparentForMouseEvents);
        line->addWidget(m_progress, 0, Qt::AlignVCenter);
    }
    const bool idea = assignment.status == AssignmentStatus::idea;
    m_status = new StatusPill(kelvast::tasks::label(assignment.status),
                              idea ? StatusPill::Style::neutral : StatusPill::Style::status, std::nullopt, false, this);
    m_status->setObjectName(QStringLiteral("statusWord"));
    m_status->setAttribute(Qt::WA_TransparentForMouseEvents);
    line->addWidget(m_status, 0, Qt::AlignVCenter);
    m_due = new DueLabel(assignment, QDateTime::currentDateTimeUtc(), this);
    m_due->setAttribute(Qt::WA_TransparentForMouseEvents);
    line->addWidget(m_due, 0, Qt::AlignVCenter);
    line->addWidget(new WiringSymbol(QStringLiteral("chevron.right"), 11, Palette::inkMuted(), QSize(12, 16), this), 0,
                    Qt::AlignVCenter);

    m_ring = new FocusRing(this, 6);

    const ContentPlanFacesPointer guarded(faces);
    const QUuid id = assignment.id;
    connect(this, &QAbstractButton::clicked, this, [guarded, id] {
        if (guarded)
            guarded.selectionRequests()->setRequestedSelection(SidebarSelection::assignment(id));
    });
}

QString AdventureAssignmentRow::symbol() const
{
    return DraftPictures::placeholderSymbol(m_entry.assignment.format);
}

QString AdventureAssignmentRow::subtitleFor(const AssignmentReadingsModel& assignments, const AssignmentEntry& entry)
{
    QStringList parts;
    if (const std::optional<QString> person = assignments.assigneeLabel(entry.assignment.assignee, entry.scope))
        parts.append(*person);
    parts.append(entry.assignment.formatSummary());
    if (!entry.assignment.material.isEmpty())
        parts.append(materialWords(entry.assignment.material.size()));
    return parts.join(QStringLiteral(" · "));
}

QSize AdventureAssignmentRow::sizeHint() const
{
    return layout() ? layout()->sizeHint() : QAbstractButton::sizeHint();
}

void AdventureAssignmentRow::focusInEvent(QFocusEvent* event)
{
    QAbstractButton::focusInEvent(event);
    m_ring->setFocused(true);
}

void AdventureAssignmentRow::focusOutEvent(QFocusEvent* event)
{
    QAbstractButton::focusOutEvent(event);
    m_ring->setFocused(false);
}

void AdventureAssignmentRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (isDown())
        painter.fillRect(rect(), Palette::withOpacity(Palette::ink(), 0.04));
    // The hairline over the top edge, the first row's included.
    painter.fillRect(QRectF(0, 0, width(), 1), Palette::hairline());
}

// ---------------------------------------------------------------------------
// AdventureAssignmentsSection

AdventureAssignmentsSection::AdventureAssignmentsSection(const ContentPlanFaces& faces, QString adventureID,
                                                         std::optional<QString> title,
                                                         std::optional<std::set<AssignmentStatus>> statuses,
                                                         bool showsEmpty, QWidget* parent)
    : QWidget(parent), m_model(faces), m_adventureID(std::move(adventureID)), m_title(std::move(title)),
      m_statuses(std::move(statuses)), m_showsEmpty(showsEmpty)
{
    setObjectName(QStringLiteral("AdventureAssignmentsSection"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (AssignmentReadingsModel* assignments = m_model.assignments())
        assignments->connectEntryChanges(this, [this] { refresh(); });
    refresh();
}

QList<AssignmentEntry> AdventureAssignmentsSection::shownEntries() const
{
    QList<AssignmentEntry> shown;
    if (!m_model.assignments())
        return shown;
    for (const AssignmentEntry& entry : m_model.assignments()->entries(m_adventureID))
        if (!m_statuses || m_statuses->count(entry.assignment.status))
            shown.append(entry);
    return shown;
}

void AdventureAssignmentsSection::startAssignment()
{
    if (!m_model.assignmentCommands())
        return;
    AssignmentDraft draft;
    draft.id = QUuid::createUuid();
    draft.adventureID = m_adventureID;
    m_model.assignmentCommands()->setDraft(draft);
}

void AdventureAssignmentsSection::refresh()
{
    delete m_content;
    m_content = nullptr;
    m_header = nullptr;
    m_headerLink = nullptr;
    m_empty = nullptr;
    m_rows.clear();

    const QList<AssignmentEntry> entries = shownEntries();
    m_shows = !entries.isEmpty() || (m_title && m_showsEmpty);
    if (m_shows) {
        m_content = new QWidget(this);
        auto* column = new QVBoxLayout(m_content);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(16);
        if (m_title) {
            if (!entries.isEmpty()) {
                m_headerLink = new LinkButton(QStringLiteral("Auftrag anlegen"), false, m_content);
                m_headerLink->setObjectName(QStringLiteral("auftragAnlegen"));
                connect(m_headerLink, &QAbstractButton::clicked, this, &AdventureAssignmentsSection::startAssignment);
            }
            m_header = new SectionHeader(*m_title, std::nullopt, m_headerLink, m_content);
            column->addWidget(m_header);
        }
        if (!entries.isEmpty()) {
            auto* card = new RowsCard(m_content);
            card->setObjectName(QStringLiteral("assignmentRows"));
            auto* rows = new QVBoxLayout(card);
            rows->setContentsMargins(16, 0, 16, 0);
            rows->setSpacing(0);
            for (const AssignmentEntry& entry : entries) {
                auto* row = new AdventureAssignmentRow(m_model.faces(), entry, card);
                rows->addWidget(row);
                m_rows.append(row);
            }
            column->addWidget(card);
        } else {
            m_empty = new QWidget(m_content);
            m_empty->setObjectName(QStringLiteral("emptyState"));
            auto* line = new QHBoxLayout(m_empty);
            line->setContentsMargins(0, 0, 0, 0);
            line->setSpacing(14);
            line->addWidget(
                makeLabel(QStringLiteral("Noch kein Auftrag."), Font::text(13), Palette::inkMuted(), m_empty), 0,
                Qt::AlignVCenter);
            auto* start = new SecondaryButton(QStringLiteral("Auftrag anlegen"), m_empty);
            start->setObjectName(QStringLiteral("auftragAnlegen"));
            connect(start, &QAbstractButton::clicked, this, &AdventureAssignmentsSection::startAssignment);
            line->addWidget(start, 0, Qt::AlignVCenter);
            line->addStretch(1);
            column->addWidget(m_empty);
        }
        layout()->addWidget(m_content);
    }
    // Shown by its parent's layout; hidden here only while it has nothing to show.
    if (!m_shows)
        hide();
    else if (isHidden() && parentWidget())
        show();
}

// ---------------------------------------------------------------------------
// AdoptIntoAssignmentMenu

AdoptIntoAssignmentMenu::AdoptIntoAssignmentMenu(const ContentPlanFaces& faces, kelvast::RelativePath path, Adopt adopt,
                                                 AssignmentDraft draft, QWidget* parent)
    : LinkButton(face(draft), false, parent), m_model(faces), m_path(std::move(path)), m_adopt(std::move(adopt)),
      m_draft(std::move(draft))
{
    setObjectName(QStringLiteral("AdoptIntoAssignmentMenu"));
    setFont(Font::text(12, Font::Weight::semibold));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setToolTip(QStringLiteral("Schreibt den Vorschlag ins Briefing. Die Datei kommt als Verweis dazu, falls sie "
                              "noch fehlt."));
    connect(this, &QAbstractButton::clicked, this, &AdoptIntoAssignmentMenu::open);
}

QString AdoptIntoAssignmentMenu::face(const AssignmentDraft& draft)
{
    if (draft.crop)
        return QStringLiteral("Ausschnitt zu Auftrag hinzufügen");
    if (draft.cover)
        return QStringLiteral("Cover zu Auftrag hinzufügen");
    return QStringLiteral("Zu Auftrag hinzufügen");
}

void AdoptIntoAssignmentMenu::fill(QMenu& menu)
{
    if (!m_model || !m_model.assignmentBoards())
        return;
    const std::optional<QString> own = AddToAssignmentMenu::adventure({m_path}, *m_model.display());
    const QList<Assignment> candidates = m_model.assignmentBoards()->openAssignments(own);
    const ContentPlanPointer model(m_model.data());
    const AssignmentCommandsPointer commands(m_model.assignmentCommands());
    for (qsizetype i = 0; i < candidates.size() && i < maximumCandidates; ++i) {
        const QUuid id = candidates.at(i).id;
        // The title as written: it is the user's own text, never looked up.
        QAction* entry = menu.addAction(candidates.at(i).title);
        // The adopt action runs on its own; it is neither tied to the menu
        // nor cancelled when the menu or this button goes.
        const Adopt adopt = m_adopt;
        connect(entry, &QAction::triggered, model.object(), [adopt, id] {
            if (adopt)
                adopt(id);
        });
    }
    if (!candidates.isEmpty())
        menu.addSeparator();
    QAction* fresh = menu.addAction(QStringLiteral("Neuer Auftrag damit …"));
    AssignmentDraft draft = m_draft;
    if (!draft.adventureID || draft.adventureID->isEmpty())
        draft.adventureID = own;
    connect(fresh, &QAction::triggered, model.object(), [commands, draft] {
        if (commands)
            commands->setDraft(draft);
    });
}

void AdoptIntoAssignmentMenu::open()
{
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    fill(*menu);
    menu->popup(mapToGlobal(QPoint(0, height())));
}

} // namespace quorvel
