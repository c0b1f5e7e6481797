/*
 * Builds the panel that lists what is new: logo and heading on top, one row per entry, a closing
 * button below. The entries come from the caller; standardItems() supplies the usual ones, and
 * headingText() adds the version. The constructor builds everything once and nothing is rebuilt
 * later. The finishing button receives the stored callback, and key presses are offered to that
 * same button first.
 */
#include "Quorvel/HelpViews/WhatsNewView.h"

#include "Quorvel/AppUpdates/AppVersionString.h"
#include "Quorvel/Components/KeyCommands.h"
#include "Quorvel/Components/SymbolGlyph.h"
#include "Quorvel/Design/Buttons.h"
#include "Quorvel/Design/Font.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/StatusMark.h"
#include "Quorvel/Design/Text.h"
#include "Quorvel/HelpViews/FinishingButton.h"
#include "core/PlatformWords.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace quorvel {

// ---- WhatsNewRow -------------------------------------------------------------------

WhatsNewRow::WhatsNewRow(const WhatsNewItem& item, QWidget* parent) : QWidget(parent)
{
    installPaintedAccessibility();
    // The row reports no elements of its own, so this name carries all its content, for example
    // "Sammlungen. Von Hand oder mit Regel, immer nur Verweise."
    setAccessibleName(item.title + QStringLiteral(". ") + item.text);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(14);
    // The symbol in a column 24 wide, so that every text starts at one x;
    // as high as the title's line, so it sits on the title's baseline.
    const QFont titleFont = Font::text(14, Font::Weight::semibold);
    auto* symbol = new SymbolGlyph(item.symbol, 16, Palette::ok(), QSize(24, QFontMetrics(titleFont).height()), this);
    symbol->setObjectName(QStringLiteral("symbol"));
    row->addWidget(symbol, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    QLabel* title = makeLabel(item.title, titleFont, Palette::ink(), this);
    title->setObjectName(QStringLiteral("entryTitle"));
    texts->addWidget(title);
    QLabel* text = makeLabel(item.text, Font::text(13), Palette::inkMuted(), this);
    text->setObjectName(QStringLiteral("entryText"));
    // The panel is 520 wide; less 2 × 36 padding, the 24 symbol column and the 14 gap, 410 remain
    // for the text. Longer entries have to wrap, as the panel cannot grow sideways.
    text->setWordWrap(true);
    texts->addWidget(text);
    row->addLayout(texts, 1);
}

// ---- WhatsNewView ------------------------------------------------------------------

QList<WhatsNewItem> WhatsNewView::standardItems()
{
    using kelvast::PlatformWords::word;
    // Words tied to the platform go through word(), which is why some sentences are put together
    // from pieces. "auf iPhone und Mac" is handed over as one phrase, preposition included, so the
    // piece before it ends in "Widgets " with the space.
    return {
        {QStringLiteral("Der Weg"),
         QStringLiteral("Sichern, Auswählen, Übergeben, Posten bis fertig, oben auf jeder Abenteuer-Seite."),
         QStringLiteral("mountain.2")},
        {QStringLiteral("Aufträge"),
         QStringLiteral("Alles, was veröffentlicht wird, als Board und Kalender, allein oder im Team."),
         QStringLiteral("rectangle.3.group")},
        {QStringLiteral("Karten-Freigabe und Abreise-Check"),
         QStringLiteral("Die Karte ist frei, wenn alles zweimal liegt. Vor der Reise siehst du, was nur einmal liegt."),
         QStringLiteral("checkmark.seal.fill")},
        {QStringLiteral("Sammlungen"), QStringLiteral("Von Hand oder mit Regel, immer nur Verweise."),
         QStringLiteral("sparkles.rectangle.stack")},
        {QStringLiteral("Posten vorbereiten"),
         QStringLiteral("Cover, Ausschnitte für 4:5, 9:16 und 1:1 und Safe Zones als Vorschlag."),
         QStringLiteral("paperplane")},
        {QStringLiteral("iPhone und Widgets"),
         QStringLiteral("Karte direkt auf die SSD, Bewerten während der Kopie, Widgets ")
             + word(QStringLiteral("auf iPhone und Mac")) + QLatin1Char('.'),
         QStringLiteral("iphone")},
        {QStringLiteral("Am ") + word(QStringLiteral("Mac")) + QStringLiteral(" zu Hause"),
         word(QStringLiteral("Kurzbefehle")) + QStringLiteral(", ") + word(QStringLiteral("Spotlight"))
             + QStringLiteral(", Quick Look, ")
             + KeyCommands::withKeys(QStringLiteral("Informationen"), KeyCommands::toggleInspector())
             + QStringLiteral(", ") + word(QStringLiteral("Dock")) + QStringLiteral(" und Erinnerungen."),
         QStringLiteral("macwindow")},
    };
}

QString WhatsNewView::headingText()
{
    // The literal ends in a space, which is all that separates the name from the version.
    return QStringLiteral("Neu in Quorvel ") + appVersionString();
}

// Both arguments are moved into the members first, so the body has to read m_onDone and m_items;
// the parameters no longer hold their values by then.
WhatsNewView::WhatsNewView(std::function<void()> onDone, QList<WhatsNewItem> items, QWidget* parent)
    : QWidget(parent), m_onDone(std::move(onDone)), m_items(std::move(items))
{
    setObjectName(QStringLiteral("whatsNew"));
    // Inside this class, width is the constant 520; it hides QWidget::width(), which would need
    // its full name here.
    setFixedWidth(width);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(padding, padding, padding, padding);
    column->setSpacing(22);

    auto* heading = new QHBoxLayout;
    heading->setSpacing(14);
    auto* logo = new StatusMark(MarkState::logo(), 40, this);
    logo->setObjectName(QStringLiteral("logo"));
    heading->addWidget(logo, 0, Qt::AlignVCenter);
    m_heading = makeLabel(headingText(), kerned(Font::text(28, 650.0), -0.5), Palette::ink(), this);
    m_heading->setObjectName(QStringLiteral("heading"));
    heading->addWidget(m_heading, 1, Qt::AlignVCenter);
    column->addLayout(heading);

    auto* entries = new QVBoxLayout;
    entries->setSpacing(16);
    // as_const keeps the loop from detaching the shared list. Each row gets this view as its
    // parent, which deletes it and lets rows() find it.
    for (const WhatsNewItem& item : std::as_const(m_items))
        entries->addWidget(new WhatsNewRow(item, this));
    column->addLayout(entries);

    // The button is kept because keyPressEvent() needs it as the default button.
    m_done = addFinishingButton(this, column, QStringLiteral("Weiter"), m_onDone);
}

QList<WhatsNewRow*> WhatsNewView::rows() const
{
    // Read from the widget tree instead of a second list. Children are held in the order they were
    // created, so the rows match m_items as long as none is raised or lowered.
    return findChildren<WhatsNewRow*>();
}

void WhatsNewView::keyPressEvent(QKeyEvent* event)
{
    // Keys the default button does not take go on to the base class, which ignores them, so that
    // the parent widget still gets to see them.
    if (!pressDefaultButton(event, m_done))
        QWidget::keyPressEvent(event);
}

} // namespace quorvel
