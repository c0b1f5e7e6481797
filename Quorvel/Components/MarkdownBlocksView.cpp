#include "Quorvel/Components/MarkdownBlocksView.h"

#include "Quorvel/Brand/Font.h"
#include "Quorvel/Brand/Palette.h"
#include "Quorvel/Brand/Symbols.h"
#include "Quorvel/Brand/Text.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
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
    : QAbstractButton(parent), m_line(line.line), m_done(line.block.done)
{
    setObjectName(QStringLiteral("markdownTask"));
    setCursor(clickable ? Qt::PointingHandCursor : Qt::ArrowCursor);
    setEnabled(clickable);
    setFocusPolicy(clickable ? Qt::TabFocus : Qt::NoFocus);
    setAccessibleName(line.block.text);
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
    mark->setFixedSize(16, int(std::max(16.0, std::ceil(QFontMetricsF(font).height()))));
    mark->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(mark, 0, Qt::AlignTop);

    m_text = markdownBodyLabel(line.block.text, m_done ? Palette::inkMuted() : Palette::ink(), this);
    m_text->setFont(font);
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
    rebuild();
}

void MarkdownBlocksView::setText(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    rebuild();
}

QList<MarkdownTaskRow*> MarkdownBlocksView::taskRows() const
{
    QList<MarkdownTaskRow*> rows;
    for (QWidget* block : m_blocks)
        if (auto* row = qobject_cast<MarkdownTaskRow*>(block))
            rows.append(row);
    return rows;
}

void MarkdownBlocksView::rebuild()
{
    for (QWidget* block : std::as_const(m_blocks)) {
        m_column->removeWidget(block);
        block->hide();
        block->deleteLater();
    }
    m_blocks.clear();
    // Parsed anew on every rendering; the rows are known by their lines.
    for (const Line& line : kelvast::tasks::MarkdownBlocks::parse(m_text)) {
        QWidget* block = makeBlock(line);
        block->setProperty("line", line.line);
        m_column->addWidget(block);
        m_blocks.append(block);
    }
}

QWidget* MarkdownBlocksView::makeBlock(const Line& line)
{
    const Block& block = line.block;
    switch (block.kind) {
    case Block::Kind::heading: {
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
        const qint64 number = line.line;
        connect(row, &QAbstractButton::clicked, this, [this, number] {
            if (m_onToggle)
                m_onToggle(number);
        });
        return row;
    }
    }
    return new QWidget(this);
}

} // namespace quorvel
