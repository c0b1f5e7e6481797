/*
 * Turns the assignments and folders that use one recording into a list of plain line values and
 * builds one clickable row from each value. The constructor subscribes refresh() to the uses model
 * and then runs it once itself. Every refresh compares the new lines with the ones last shown and
 * rebuilds the widgets when they differ. A click ends in the static open(), which works on its own
 * hold of the model and touches no member of the section.
 */
#include "Quorvel/ImageInspector/UsageSection.h"

#include "Quorvel/Components/SymbolGlyph.h"
#include "Quorvel/Design/Font.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/Text.h"
#include "Quorvel/Design/TextLines.h"
#include "Quorvel/LibraryStore/LibraryPagesModel.h"
#include "Quorvel/WindowState/LibraryWindowModel.h"
#include "Quorvel/WindowState/SelectionRequestModel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <utility>

namespace quorvel {

namespace detail_usagesection {

constexpr int rowSpacing = 8;
constexpr int symbolFrame = 16;
const QString assignmentSymbol = QStringLiteral("rectangle.3.group");
const QString collectionSymbol = QStringLiteral("rectangle.stack");

} // namespace detail_usagesection

UsageRow::UsageRow(const QString& symbol, const QString& title, const QString& trailing, SidebarSelection target,
                   QWidget* parent)
    : QAbstractButton(parent), m_target(std::move(target)), m_symbol(symbol)
{
    namespace detail = detail_usagesection;
    setObjectName(QStringLiteral("UsageRow"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(detail::rowSpacing);
    auto* glyph = new SymbolGlyph(symbol, 11, Palette::ok(), QSize(detail::symbolFrame, 14), this);
    // The glyph and both labels let the mouse through, so press and release reach the button
    // beneath them.
    glyph->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(glyph, 0, Qt::AlignVCenter);
    // One line: a long title is cut with "…", never wrapped.
    m_title = new ClampedText(title, Font::text(12, Font::Weight::medium), Palette::ink(), 1, this);
    m_title->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Stretch 1 gives the title the spare width; the trailing word has stretch 0 and stays at the
    // right edge.
    row->addWidget(m_title, 1, Qt::AlignVCenter);
    m_trailing = makeLabel(trailing, Font::text(11), Palette::inkMuted(), this);
    m_trailing->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(m_trailing, 0, Qt::AlignVCenter);
    setText(title);
    setAccessibleName(title + QStringLiteral(", ") + trailing);
}

QString UsageRow::title() const
{
    return m_title->text();
}

QString UsageRow::trailing() const
{
    return m_trailing->text();
}

QSize UsageRow::sizeHint() const
{
    return layout() ? layout()->sizeHint() : QAbstractButton::sizeHint();
}

// QAbstractButton leaves paintEvent() pure virtual, so the row needs an override even though it
// draws nothing.
void UsageRow::paintEvent(QPaintEvent*)
{
    // The labels draw themselves; the whole rectangle takes the clicks.
}

QString UsageSection::statusWord(kelvast::tasks::AssignmentStatus status)
{
    return kelvast::tasks::label(status);
}

UsageSection::UsageSection(const LibraryPagesFaces& model, RecordingUsesModel* uses, kelvast::RelativePath path,
                           QWidget* parent)
    : InspectorSection(QStringLiteral("Verwendet in"), nullptr, parent), m_model(model), m_uses(uses),
      m_path(std::move(path))
{
    setObjectName(QStringLiteral("UsageSection"));
    auto* box = new QWidget(this);
    box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_column = new QVBoxLayout(box);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(8);
    addContent(box);
    // Without a uses model there is nothing to follow; the refresh() below still runs and puts up
    // the hint.
    if (uses)
        uses->connectUsesChanges(this, [this] { refresh(); });
    refresh();
}

// Two assignments and one folder give three lines, in that order. An empty list stands both for
// "no uses model" and for "used nowhere", and refresh() treats the two alike.
QList<UsageSection::Line> UsageSection::lines() const
{
    namespace detail = detail_usagesection;
    QList<Line> found;
    if (!m_uses)
        return found;
    for (const AssignmentEntry& entry : m_uses->assignmentsUsing(m_path))
        found.append(Line{detail::assignmentSymbol, entry.assignment.title, statusWord(entry.assignment.status),
                          SidebarSelection::assignment(entry.assignment.id)});
    for (const kelvast::LogicalFolder& folder : m_uses->foldersHolding(m_path.string()))
        found.append(Line{detail::collectionSymbol, folder.name, QStringLiteral("Sammlung"),
                          SidebarSelection::logicalFolder(folder.id)});
    return found;
}

void UsageSection::refresh()
{
    const QList<Line> now = lines();
    // m_shown is an optional so that the first call differs from any list: with no uses at all, an
    // empty list still gets past this check and the hint is built.
    if (m_shown && *m_shown == now)
        return;
    m_shown = now;
    for (UsageRow* row : std::as_const(m_rows)) {
        // A row may be the one whose click led here: it goes once the click is done.
        row->hide();
        row->deleteLater();
    }
    // deleteLater() keeps the old rows alive until control is back in the event loop, which is why
    // they are hidden above. Dropping the pointers here keeps rows() and rowTexts() to the new
    // rows.
    m_rows.clear();
    // The hint starts no click, so it can go at once. The pointer must be reset because the branch
    // with rows creates no new label.
    delete m_hint;
    m_hint = nullptr;
    QWidget* box = m_column->parentWidget();
    if (now.isEmpty()) {
        m_hint = makeLabel(QStringLiteral("Noch in keiner Sammlung und keinem Auftrag."), Font::text(12),
                           Palette::inkMuted(), box);
        m_hint->setWordWrap(true);
        m_column->addWidget(m_hint);
        return;
    }
    for (const Line& line : now) {
        auto* row = new UsageRow(line.symbol, line.title, line.trailing, line.target, box);
        // The handler captures copies of the model pointer and the target, not the section or the
        // line, whose list ends with this call.
        connect(row, &QAbstractButton::clicked, this,
                [model = m_model, target = line.target] { UsageSection::open(model.faces(), target); });
        m_column->addWidget(row);
        m_rows.append(row);
    }
}

QStringList UsageSection::rowTexts() const
{
    // Read from the widgets rather than from m_shown, so the texts are those the rows really
    // carry.
    QStringList texts;
    for (const UsageRow* row : m_rows)
        texts << row->title() + QStringLiteral(" | ") + row->trailing();
    return texts;
}

void UsageSection::open(const LibraryPagesFaces& model, const SidebarSelection& target)
{
    // Closing the viewer may replace the inspector's content (and this
    // section with it); the model is held apart from the section.
    const LibraryFacesPointer held(model);
    if (!held)
        return;
    if (held.window()->viewer())
        held.window()->setViewer(std::nullopt);
    // Tested a second time because setViewer() ran in between and the model may have ended with
    // it.
    if (held)
        held.selection()->setRequestedSelection(target);
}

} // namespace quorvel
