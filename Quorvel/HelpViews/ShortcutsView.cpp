/*
 * Builds the shortcut overview from a list of groups: a heading per group and a painted row per
 * shortcut inside a scroll area, between a title and the finishing button that stay in place.
 * standardGroups turns the key commands and some literal keys into plain text, so a row holds two
 * strings and knows nothing of commands. Each row measures and paints itself with the same fonts
 * and constants, which keeps its size hint and its drawing in step.
 */
#include "Quorvel/HelpViews/ShortcutsView.h"

#include "Quorvel/Components/KeyCommands.h"
#include "Quorvel/Design/Buttons.h"
#include "Quorvel/Design/Font.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/Text.h"
#include "Quorvel/Design/TextLines.h"
#include "Quorvel/HelpViews/FinishingButton.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

namespace quorvel {

namespace detail_shortcutsview {

/// A group's title, a heading to assistive technologies.
class GroupHeading : public ClampedText, public PaintedElements {
public:
    GroupHeading(const QString& text, QWidget* parent)
        : ClampedText(text, Font::text(12, Font::Weight::semibold), Palette::inkMuted(), 1, parent)
    {
        installPaintedAccessibility();
        adoptPaintedAccessibility(this);
    }
    // No inner elements: the heading counts as one whole, so a press has nothing to act on either.
    QList<PaintedElement> accessibleElements() const override { return {}; }
    void pressAccessibleElement(qsizetype) override {}
    QAccessible::Role accessibleRole() const override { return QAccessible::Heading; }
};

QString keys(const KeyCommand& command)
{
    return KeyCommands::keysText(command);
}

/// Two commands side by side, two spaces apart ("Strg+Z  Strg+Umschalt+Z").
QString pair(const KeyCommand& first, const KeyCommand& second)
{
    return keys(first) + QStringLiteral("  ") + keys(second);
}

/// The desktop's name of a single key ("Esc", "Rücktaste").
QString keyName(Qt::Key key)
{
    // NativeText gives the name in the user's language; PortableText would give the same fixed
    // name everywhere.
    return QKeySequence(key).toString(QKeySequence::NativeText);
}

/// The desktop's name of the Shift key, as it writes it before a key.
QString shiftName()
{
    // Shift is written together with a helper key and the text cut at the last plus sign:
    // "Umschalt+A" becomes "Umschalt". The A itself is never shown.
    const QString withKey = QKeySequence(Qt::SHIFT | Qt::Key_A).toString(QKeySequence::NativeText);
    return withKey.left(withKey.lastIndexOf(QLatin1Char('+')));
}

} // namespace detail_shortcutsview

using namespace detail_shortcutsview;

// ---- ShortcutRowView ---------------------------------------------------------------

ShortcutRowView::ShortcutRowView(ShortcutRow row, QWidget* parent) : QWidget(parent), m_row(std::move(row))
{
    installPaintedAccessibility();
    // The row has no child widgets that could be read, so label and keys are joined into one name,
    // for example "Video abspielen, K".
    setAccessibleName(m_row.label + QStringLiteral(", ") + m_row.keys);
    // Extra width goes to the row, extra height does not: rows keep the height of their hint in a
    // tall list.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QFont ShortcutRowView::labelFont()
{
    return Font::text(13);
}

QFont ShortcutRowView::keysFont()
{
    // Equal-width digits: the figures face.
    return Font::figures(12, Font::Weight::semibold);
}

QSize ShortcutRowView::sizeHint() const
{
    // The chip is 8 wider than its text at either end. chipRect repeats this sum; if the two
    // differed, the row would reserve another width than the chip takes up.
    const int chip = QFontMetrics(keysFont()).horizontalAdvance(m_row.keys) + 2 * chipPadding;
    const int label = QFontMetrics(labelFont()).horizontalAdvance(m_row.label);
    // The height is 22 + 2 × 5 + 1 = 33, the last 1 being the hairline's.
    return {label + minimumGap + chip, chipHeight + 2 * verticalPadding + 1};
}

QSize ShortcutRowView::minimumSizeHint() const
{
    // Equal to the hint, so that a layout does not squeeze the gap below 16 or cut into the texts.
    return sizeHint();
}

QRect ShortcutRowView::chipRect() const
{
    const int chip = QFontMetrics(keysFont()).horizontalAdvance(m_row.keys) + 2 * chipPadding;
    // Measured from the right edge, so spare width widens the gap and the chips of all rows line
    // up. In a row 400 wide, a chip of 60 starts at 340 and the label may reach 324.
    return {width() - chip, verticalPadding, chip, chipHeight};
}

void ShortcutRowView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRect chip = chipRect();
    // The 32 above the hairline. The label is centred at 16, which is also the chip's middle (5 +
    // 22 / 2), so both texts sit at one height.
    const int textHeight = chipHeight + 2 * verticalPadding;

    painter.setFont(labelFont());
    painter.setPen(Palette::ink());
    painter.drawText(QRect(0, 0, chip.left() - minimumGap, textHeight), Qt::AlignLeft | Qt::AlignVCenter, m_row.label);

    QPainterPath capsule;
    capsule.addRoundedRect(QRectF(chip), 8, 8);
    painter.fillPath(capsule, Palette::well());
    painter.setFont(keysFont());
    // The pen is still the ink set for the label; fillPath leaves it alone.
    painter.drawText(chip, Qt::AlignCenter, m_row.keys);

    // Smoothing is off for the hairline so that it stays a sharp line in the bottom row of pixels,
    // y = 32 at a height of 33.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.fillRect(QRect(0, height() - 1, width(), 1), Palette::hairline());
}

// ---- ShortcutsView -----------------------------------------------------------------

QList<ShortcutGroup> ShortcutsView::standardGroups()
{
    namespace K = KeyCommands;
    // These arrows, like "Leertaste", "K", "X" and "B" below, are literals and not taken from the
    // key commands. When such a key changes, its text here has to be changed by hand.
    const QString arrows = QStringLiteral("← ↑ → ↓");
    const QString enter = keyName(Qt::Key_Return);
    // range is given the first and last command of a run, pair two commands to set side by side. A
    // label that names several commands must keep their order: "Sichern, Auswählen, Übergeben,
    // Posten" goes with stages 1 to 4.
    return {
        {QStringLiteral("Überall"),
         {{QStringLiteral("Neues Abenteuer"), keys(K::newAdventure())},
          {QStringLiteral("Neuer Auftrag"), keys(K::newAssignment())},
          {QStringLiteral("Neue Sammlung"), keys(K::newCollection())},
          {QStringLiteral("Sichern"), keys(K::secureNow())},
          {QStringLiteral("Pause"), keys(K::pauseSecuring())},
          {QStringLiteral("Karte zeigen"), keys(K::showCard())},
          {QStringLiteral("Medien, Social"), K::range(K::mediaWorkspace(), K::socialWorkspace())},
          {QStringLiteral("Heute, Aufträge"), K::range(K::today(), K::assignments())},
          {QStringLiteral("Wo deine Aufnahmen liegen, Abreise-Check"), K::range(K::syncDetails(), K::departureCheck())},
          {QStringLiteral("Marken, Unsplash"), K::range(K::brands(), K::unsplash())},
          {QStringLiteral("Informationen ein und aus"), keys(K::toggleInspector())},
          {QStringLiteral("Widerrufen, Wiederholen"), pair(K::undo(), K::redo())},
          {QStringLiteral("Hilfe zu Quorvel"), keys(K::helpTour())},
          {QStringLiteral("Tastenkürzel"), keys(K::shortcutOverview())},
          {QStringLiteral("Suchen"), keys(K::helpSearch())}}},
        {QStringLiteral("Abenteuer"),
         {{QStringLiteral("Sichern, Auswählen, Übergeben, Posten"), K::range(K::stage(1), K::stage(4))}}},
        {QStringLiteral("Raster und Großansicht"),
         {{QStringLiteral("Bewerten"), K::range(K::rating(1), K::rating(5))},
          {QStringLiteral("Bewertung entfernen"), keys(K::noRating())},
          {QStringLiteral("Ausschuss"), keys(K::rejectRating())},
          {QStringLiteral("Im Raster wandern"), arrows},
          {QStringLiteral("Auswahl erweitern"), shiftName() + QStringLiteral(" + Pfeil")},
          {QStringLiteral("Alle wählen"), keys(K::selectAll())},
          {QStringLiteral("Vorschauen größer, kleiner"), pair(K::zoomIn(), K::zoomOut())},
          {QStringLiteral("Quick Look"), QStringLiteral("Leertaste")},
          {QStringLiteral("Groß ansehen"), enter},
          {QStringLiteral("Blättern"), QStringLiteral("← →")},
          {QStringLiteral("Video abspielen"), QStringLiteral("K")},
          {K::reveal().title, keys(K::reveal())},
          {QStringLiteral("Auswahl aufheben, schließen"), keyName(Qt::Key_Escape)}}},
        {QStringLiteral("Ausschuss-Vorschläge"),
         {{QStringLiteral("Ausschuss"), QStringLiteral("X")},
          {QStringLiteral("Behalten"), QStringLiteral("B")},
          {QStringLiteral("Groß ansehen"), enter}}},
        {QStringLiteral("Aufträge"),
         // The board is the first view and the calendar the third: the list
         // lies between them.
         {{QStringLiteral("Board, Kalender"), pair(K::assignmentBoard(), K::assignmentCalendar())},
          {QStringLiteral("Im Board wandern"), arrows},
          {QStringLiteral("Karte in die Nachbarspalte"),
           keys(K::cardToLeftColumn()) + QLatin1Char(' ') + keys(K::cardToRightColumn())},
          {QStringLiteral("Auftrag öffnen"), enter},
          {QStringLiteral("Archivieren"), keys(K::archiveAssignment())},
          {QStringLiteral("Briefing speichern"), keys(K::saveBriefing())}}},
    };
}

ShortcutsView::ShortcutsView(std::function<void()> onDone, QList<ShortcutGroup> groups, QWidget* parent)
    : QWidget(parent), m_onDone(std::move(onDone)), m_groups(std::move(groups))
{
    setObjectName(QStringLiteral("shortcuts"));
    setFixedSize(frameWidth, frameHeight);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(padding, padding, padding, padding);
    column->setSpacing(spacing);

    m_title = makeLabel(QStringLiteral("Tastenkürzel"), kerned(Font::text(28, 650.0), -0.5), Palette::ink(), this);
    m_title->setObjectName(QStringLiteral("title"));
    column->addWidget(m_title);

    // Has no parent yet; setWidget below hands it to the scroll area, which then owns it with its
    // rows.
    auto* list = new QWidget;
    list->setObjectName(QStringLiteral("groups"));
    auto* groupsColumn = new QVBoxLayout(list);
    groupsColumn->setContentsMargins(0, 0, 0, 0);
    groupsColumn->setSpacing(spacing);
    for (const ShortcutGroup& group : std::as_const(m_groups)) {
        auto* block = new QVBoxLayout;
        // Rows touch, so their hairlines alone divide them. The 6 below the heading and the 18
        // between groups are added separately.
        block->setSpacing(0);
        block->addWidget(new GroupHeading(group.title, list));
        block->addSpacing(6);
        for (const ShortcutRow& row : group.rows)
            block->addWidget(new ShortcutRowView(row, list));
        groupsColumn->addLayout(block);
    }
    // Takes up spare height at the end, so a short list stays at the top instead of spreading out.
    groupsColumn->addStretch(1);

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("scroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Lets the list follow the viewport's width, which puts the chips at its right edge. Without
    // it the list would keep the size of its hint.
    m_scroll->setWidgetResizable(true);
    // Comes after the list has its layout, as QScrollArea requires for the widget to be sized and
    // shown properly.
    m_scroll->setWidget(list);
    // Both need the fill: the list lies over the viewport, and either one would otherwise show its
    // own background.
    Palette::fillWithPaper(m_scroll->viewport());
    Palette::fillWithPaper(list);
    // The stretch gives the list the height that title and button leave of the inner 600 - 2 × 36
    // = 528.
    column->addWidget(m_scroll, 1);

    // The button's connection keeps its own copy of the callback, so assigning m_onDone later
    // would not change what a click does.
    m_done = addFinishingButton(this, column, QStringLiteral("Fertig"), m_onDone);
}

QList<ShortcutRowView*> ShortcutsView::rowViews() const
{
    // The rows are direct children of the list and come back in the order they were created, group
    // after group.
    return m_scroll->widget()->findChildren<ShortcutRowView*>();
}

void ShortcutsView::keyPressEvent(QKeyEvent* event)
{
    // Other keys go to the base class, which ignores them, so they travel on to the parent; in the
    // help sheet, Escape thereby reaches the dialog.
    if (!pressDefaultButton(event, m_done))
        QWidget::keyPressEvent(event);
}

} // namespace quorvel
