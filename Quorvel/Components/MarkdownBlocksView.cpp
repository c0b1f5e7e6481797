/*
 * Turns parsed Markdown into one widget per block and keeps `m_lines` and `m_blocks` parallel, so
 * an index names the same block in both lists and in the column. The constructor and setText()
 * lead to refreshBlocks(), which keeps the widgets of unchanged lines and gets the rest from
 * makeBlock(). A click on a checklist row goes out through `m_onToggle`, and the row keeps its old
 * mark until a new text replaces it. Double clicks arrive through eventFilter() for the blocks and
 * mouseDoubleClickEvent() for the gaps between them.
 */
#include "Quorvel/Components/MarkdownBlocksView.h"

#include "Quorvel/Design/Font.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/Symbols.h"
#include "Quorvel/Design/Text.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace quorvel {

namespace {

using kelvast::tasks::MarkdownBlocks::Block;
using kelvast::tasks::MarkdownBlocks::Line;

QFont markdownBodyFont()
{
    return Font::text(14);
}

QLabel* markdownBodyLabel(const QString& text, const QColor& colour, QWidget* parent)
{
    QLabel* label = makeLabel(text, markdownBodyFont(), colour, parent);
    label->setWordWrap(true);
    label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    return label;
}

/// The bullet's dot: 5 across in the secondary colour, resting on the first
/// baseline of the text beside it.
class MarkdownBulletDot : public QWidget {
public:
    // The widget is as high as the font's ascent, rounded up, so that with its top aligned to the
    // text's top the dot's lower edge meets the baseline. With an ascent of 13.2 the widget is 14
    // high and the dot reaches from 8.2 to 13.2. It must measure the same font as
    // markdownBodyLabel() uses.
    explicit MarkdownBulletDot(QWidget* parent) : QWidget(parent)
    {
        const QFontMetricsF metrics(markdownBodyFont());
        m_baseline = metrics.ascent();
        setFixedSize(5, int(std::ceil(m_baseline)));
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Palette::inkMuted());
        painter.drawEllipse(QRectF(0, m_baseline - 5, 5, 5));
    }

private:
    double m_baseline = 0;
};

} // namespace

// ---- checklist item ------------------------------------------------------------

MarkdownTaskRow::MarkdownTaskRow(const Line& line, bool clickable, QWidget* parent)
    : MarkdownTaskRow(line.block.done, line.block.text, clickable, parent)
{
    // Set in the body because a constructor that delegates to another cannot initialise members
    // itself.
    m_line = line.line;
}

// Everything that depends on `done` (mark, colours, strike-out) is fixed here, and no setter
// changes it later. A changed state needs a new row, which is how refreshBlocks() shows a ticked
// item. Without `clickable` the row is disabled and left out of the tab order.
MarkdownTaskRow::MarkdownTaskRow(bool done, const QString& text, bool clickable, QWidget* parent)
    : QAbstractButton(parent), m_done(done)
{
    setObjectName(QStringLiteral("markdownTask"));
    setCursor(clickable ? Qt::PointingHandCursor : Qt::ArrowCursor);
    setEnabled(clickable);
    setFocusPolicy(clickable ? Qt::TabFocus : Qt::NoFocus);
    setAccessibleName(text);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    QFont font = markdownBodyFont();
    font.setStrikeOut(m_done);
    // The mark is centred on the height of the text's first line.
    auto* mark = new QLabel(this);
    mark->setObjectName(QStringLiteral("taskMark"));
    const QColor markColour = m_done ? Palette::ok() : Palette::inkMuted();
    mark->setPixmap(Symbols::icon(symbolName(), markColour, 16).pixmap(16, 16));
    mark->setAlignment(Qt::AlignCenter);
    // The label is one text line high but never lower than the 16 pixel mark, and centres the mark
    // in that height. A line height of 19.2 gives a label 20 high with 2 pixels above and below
    // the mark; further wrapped lines do not move it.
    mark->setFixedSize(16, int(std::max(16.0, std::ceil(QFontMetricsF(font).height()))));
    mark->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(mark, 0, Qt::AlignTop);

    m_text = markdownBodyLabel(text, m_done ? Palette::inkMuted() : Palette::ink(), this);
    m_text->setFont(font);
    // The text and the mark let the mouse through, so a click on either of them reaches the button
    // underneath.
    m_text->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(m_text, 1);
}

QString MarkdownTaskRow::symbolName() const
{
    return m_done ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("circle");
}

QString MarkdownTaskRow::accessibleValue() const
{
    return m_done ? QStringLiteral("erledigt") : QStringLiteral("offen");
}

void MarkdownTaskRow::paintEvent(QPaintEvent*)
{
    // A plain button: the mark and the text are its children; the focus
    // ring shows where the keyboard is.
    if (!hasFocus())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Palette::withOpacity(Palette::accent(), 0.5), 2));
    painter.setBrush(Qt::NoBrush);
    // The pen is 2 wide and centred on its path, so the path is drawn in by 1 on each side. In a
    // row 100 wide it runs from 1 to 99 and the stroke fills 0 to 100 without being cut off.
    painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 4, 4);
}

// ---- the view ----------------------------------------------------------------

MarkdownBlocksView::MarkdownBlocksView(const QString& text, Toggle onToggle, QWidget* parent)
    : QWidget(parent), m_text(text), m_onToggle(std::move(onToggle))
{
    setObjectName(QStringLiteral("markdownBlocks"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(8);
    m_column->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    refreshBlocks();
}

void MarkdownBlocksView::setText(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    refreshBlocks();
}

QList<MarkdownTaskRow*> MarkdownBlocksView::taskRows() const
{
    QList<MarkdownTaskRow*> rows;
    for (QWidget* block : m_blocks)
        if (auto* row = qobject_cast<MarkdownTaskRow*>(block))
            rows.append(row);
    return rows;
}

void MarkdownBlocksView::refreshBlocks()
{
    // Parsed anew on every rendering; the rows are known by their lines. The
    // old rows are keyed by their line: one whose line holds the same block
    // is kept, every other goes.
    const QList<Line> lines = kelvast::tasks::MarkdownBlocks::parse(m_text);
    // Maps a line number to the index of the block shown for it. Both the number and the block
    // must match for a widget to be kept, because its click handler and its "line" property hold
    // the old number. A blank line added at the top therefore rebuilds every block below it, even
    // where the wording is the same.
    QHash<qint64, qsizetype> shownAt;
    shownAt.reserve(m_lines.size());
    for (qsizetype i = 0; i < m_lines.size(); ++i)
        shownAt.insert(m_lines[i].line, i);
    QList<QWidget*> kept(lines.size(), nullptr);
    QList<bool> reused(m_blocks.size(), false);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const auto found = shownAt.constFind(lines[i].line);
        if (found != shownAt.cend() && m_lines[*found] == lines[i]) {
            kept[i] = m_blocks[*found];
            reused[*found] = true;
        }
    }
    // Rows that are not kept leave the column before new ones go in, so the insert positions below
    // count only rows that stay.
    for (qsizetype i = 0; i < m_blocks.size(); ++i) {
        if (reused[i])
            continue;
        m_column->removeWidget(m_blocks[i]);
        m_blocks[i]->hide();
        // Not deleted at once: a click on a checklist row can lead through the owner back to
        // setText() and here, while that row is still emitting its signal. Hiding it first takes
        // it off the page until the event loop deletes it.
        m_blocks[i]->deleteLater();
    }
    // The kept rows are in text order already (lines only grow down the
    // text), so each new row goes in at its own place.
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (kept[i])
            continue;
        // Going upwards, places 0 to i - 1 are already filled, so i is the right index. When the
        // second of three blocks A, B, C changes, the column holds A, C and the new widget goes in
        // at 1, between them.
        QWidget* block = makeBlock(lines[i]);
        block->setProperty("line", lines[i].line);
        watchDoubleClicks(block);
        m_column->insertWidget(int(i), block);
        kept[i] = block;
    }
    // Both lists are replaced together, as the next refresh uses an index found in one to read the
    // other.
    m_lines = lines;
    m_blocks = std::move(kept);
}

// The filter goes on nested widgets too, since a double click is delivered to the innermost one,
// such as the text label inside a bullet row. Children added to a block after this call are not
// watched.
void MarkdownBlocksView::watchDoubleClicks(QWidget* block)
{
    block->installEventFilter(this);
    for (QWidget* child : block->findChildren<QWidget*>())
        child->installEventFilter(this);
}

void MarkdownBlocksView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (!m_takesDoubleClicks) {
        QWidget::mouseDoubleClickEvent(event);
        return;
    }
    event->accept();
    emit doubleClicked();
}

bool MarkdownBlocksView::eventFilter(QObject* watched, QEvent* event)
{
    // A double click on a block (a selectable paragraph or a checklist item
    // would take it for themselves) belongs to the page.
    if (m_takesDoubleClicks && event->type() == QEvent::MouseButtonDblClick && watched->isWidgetType()) {
        emit doubleClicked();
        // Taking the event here keeps a selectable paragraph from selecting the word under the
        // mouse.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

QWidget* MarkdownBlocksView::makeBlock(const Line& line)
{
    const Block& block = line.block;
    switch (block.kind) {
    case Block::Kind::heading: {
        // Level 1 gives 19, level 2 gives 17, and every other level gives 15.
        const double size = block.level == 1 ? 19 : block.level == 2 ? 17 : 15;
        QLabel* label = makeLabel(block.text, Font::text(size, Font::Weight::semibold), Palette::ink(), this);
        label->setObjectName(QStringLiteral("markdownHeading"));
        label->setWordWrap(true);
        label->setContentsMargins(0, block.level == 1 ? 6 : 10, 0, 0);
        label->setAccessibleDescription(QStringLiteral("Überschrift"));
        return label;
    }
    case Block::Kind::paragraph: {
        QLabel* label = markdownBodyLabel(block.text, Palette::ink(), this);
        label->setObjectName(QStringLiteral("markdownParagraph"));
        label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        return label;
    }
    case Block::Kind::bullet: {
        auto* row = new QWidget(this);
        row->setObjectName(QStringLiteral("markdownBullet"));
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(4, 0, 0, 0);
        layout->setSpacing(10);
        layout->addWidget(new MarkdownBulletDot(row), 0, Qt::AlignTop);
        QLabel* text = markdownBodyLabel(block.text, Palette::ink(), row);
        text->setObjectName(QStringLiteral("markdownItemText"));
        layout->addWidget(text, 1);
        return row;
    }
    case Block::Kind::numbered: {
        auto* row = new QWidget(this);
        row->setObjectName(QStringLiteral("markdownNumbered"));
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(8);
        // Digits of equal width: the figures face, as Qt 6.4 cannot switch
        // the text face's figures.
        QLabel* number = makeLabel(QString::number(block.number) + QLatin1Char('.'),
                                   Font::figures(14, Font::Weight::semibold), Palette::inkMuted(), row);
        number->setObjectName(QStringLiteral("markdownNumber"));
        // A fixed width with right alignment lines up the full stops of "9." and "10." and starts
        // the item texts at the same edge.
        number->setFixedWidth(24);
        number->setAlignment(Qt::AlignRight | Qt::AlignTop);
        layout->addWidget(number, 0, Qt::AlignTop);
        QLabel* text = markdownBodyLabel(block.text, Palette::ink(), row);
        text->setObjectName(QStringLiteral("markdownItemText"));
        layout->addWidget(text, 1);
        return row;
    }
    case Block::Kind::task: {
        auto* row = new MarkdownTaskRow(line, bool(m_onToggle), this);
        // The number is copied because `line` is a reference into the list being laid out, which
        // need not outlive this call, while the click comes much later.
        const qint64 number = line.line;
        connect(row, &QAbstractButton::clicked, this, [this, number] {
            if (m_onToggle)
                m_onToggle(number);
        });
        return row;
    }
    }
    // A block of no handled kind still gets an empty widget, so there is one widget for each line
    // and the lists stay parallel.
    return new QWidget(this);
}

} // namespace quorvel
