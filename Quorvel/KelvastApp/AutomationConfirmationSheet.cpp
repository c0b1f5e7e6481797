/*
 * Puts a proposed change before the user in a dialog and calls one of two handlers with the
 * answer. ConfirmationTextView joins the parts of a text into one QTextDocument and builds the
 * spoken version in the same pass, while DetailBox shows a full text that scrolls once it is too
 * high. Both take their size hints from the sheet's width less its side margins, 460 - 2 * 24 =
 * 412. Buttons, shortcuts and Escape end in confirm() or reject(), which share m_answered so that
 * a single answer gets through.
 */
#include "Quorvel/KelvastApp/AutomationConfirmationSheet.h"

#include "Quorvel/Design/Buttons.h"
#include "Quorvel/Design/Font.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/Symbols.h"
#include "core/Unicode.h"

#include <QAbstractTextDocumentLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QShortcut>
#include <QTextCursor>
#include <QTextEdit>
#include <QUrl>
#include <QVBoxLayout>

#include <cmath>

namespace quorvel {

namespace detail_AutomationConfirmationSheet {

const QString& quoteSymbol()
{
    static const QString name = QStringLiteral("quote.opening");
    return name;
}

/// The quote symbol as a picture for the text layout, sharp on this screen.
QImage quotePicture(double pointSize, double pixelRatio)
{
    const double side = Symbols::frameAt(QPointF(), pointSize).width();
    // The picture is made in device pixels and rounded up so that nothing is cut off: a side of 13
    // at a ratio of 1.5 gives 19.5, hence 20 pixels.
    QImage picture(QSize(int(std::ceil(side * pixelRatio)), int(std::ceil(side * pixelRatio))),
                   QImage::Format_ARGB32_Premultiplied);
    // Set before the painter is opened, so that painting below works in logical units and the
    // rectangle can use the unscaled side.
    picture.setDevicePixelRatio(pixelRatio);
    // A new QImage holds undefined pixels; without this fill they would show around the symbol.
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    Symbols::paint(painter, QRectF(0, 0, side, side), quoteSymbol(), Palette::inkFaint());
    return picture;
}

/// A full text in its box: plain, selectable, at most the sheet's box height.
class DetailBox : public QTextEdit {
public:
    explicit DetailBox(const QString& text, QWidget* parent) : QTextEdit(parent)
    {
        setAcceptRichText(false);
        setReadOnly(true);
        setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        // Inserted as plain text, so markup in a detail appears as its characters.
        setPlainText(text);
        setFrameShape(QFrame::NoFrame);
        setFont(Font::text(13));
        setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setLineWrapMode(QTextEdit::WidgetWidth);
        // sizeHint() reads this margin back for its measurement, so a change here carries over to
        // the height.
        document()->setDocumentMargin(10);
        QPalette colours = palette();
        colours.setColor(QPalette::Base, Palette::well());
        colours.setColor(QPalette::Text, Palette::inkMuted());
        setPalette(colours);
        setStyleSheet(QStringLiteral("QTextEdit { background: %1; border: none; border-radius: 8px; }")
                          .arg(Palette::css(Palette::well())));
        setMaximumHeight(AutomationConfirmationSheet::detailMaxHeight);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // Focus only when the user reaches for the text, so the sheet does
        // not open with a caret in it.
        setFocusPolicy(Qt::ClickFocus);
    }

    // With the minimum equal to the hint, the layout cannot squeeze the box below the height of
    // its text or the limit.
    QSize minimumSizeHint() const override { return sizeHint(); }

    QSize sizeHint() const override
    {
        // As high as the text at the sheet's inner width, up to the box's limit.
        const int inner = AutomationConfirmationSheet::width - 48;
        // A separate document does the measuring, because the box's own one is laid out to its
        // viewport and must not be changed from a const size query. It takes over font and margin,
        // or the result would not fit the real text.
        QTextDocument measure;
        measure.setDefaultFont(font());
        measure.setDocumentMargin(document()->documentMargin());
        measure.setPlainText(toPlainText());
        measure.setTextWidth(inner);
        const int height = int(std::ceil(measure.size().height())) + 2 * frameWidth();
        // A measured height of 60.4 becomes 61 plus the frame; one of 400 is cut to 180 and the
        // vertical scroll bar serves the rest.
        return {inner, std::min(height, AutomationConfirmationSheet::detailMaxHeight)};
    }
};

QLabel* plainLabel(const QString& text, const QFont& font, const QColor& colour, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    // QLabel guesses the format by default and would render text that looks like markup; this
    // fixes it to plain text.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(font);
    QPalette colours = label->palette();
    colours.setColor(QPalette::WindowText, colour);
    label->setPalette(colours);
    return label;
}

} // namespace detail_AutomationConfirmationSheet

using namespace detail_AutomationConfirmationSheet;

// ---- one text run ---------------------------------------------------------------

QString ConfirmationTextView::quoteLabel()
{
    return QStringLiteral("Text aus dem Auftrag");
}

ConfirmationTextView::ConfirmationTextView(const kelvast::ConfirmationText& text, const QFont& font,
                                           const QColor& colour, QWidget* parent)
    : QWidget(parent)
{
    // Without a margin the document's height is the height of the text itself, which
    // heightForWidth() returns.
    m_document.setDocumentMargin(0);
    m_document.setDefaultFont(font);
    m_document.setUndoRedoEnabled(false);
    // Falls back to 1.0 when there is no application object to ask.
    const double pixelRatio = qApp ? qApp->devicePixelRatio() : 1.0;
    const QUrl quote(QStringLiteral("symbol:") + quoteSymbol());
    // The picture is stored under the same address that the image format below names; if the two
    // differed, the layout would not find it.
    m_document.addResource(QTextDocument::ImageResource, quote, quotePicture(10, pixelRatio));
    const double side = Symbols::frameAt(QPointF(), 10).width();

    QTextCharFormat own;
    own.setFont(font);
    own.setForeground(colour);
    QTextCharFormat foreign = own;
    foreign.setForeground(Palette::inkMuted());
    QTextImageFormat symbol;
    symbol.setName(quote.toString());
    // Width and height are logical sizes, so the picture keeps its place in the line however many
    // pixels it was made with.
    symbol.setWidth(side);
    symbol.setHeight(side);
    symbol.setVerticalAlignment(QTextCharFormat::AlignMiddle);

    // Only text is inserted, never markup: whatever a part holds is shown
    // character for character.
    QTextCursor cursor(&m_document);
    QStringList spoken;
    // One pass feeds both the document and the spoken list, so they cannot drift apart. An own
    // part "A: " followed by a foreign part "B" is drawn as "A: ", the symbol and " „B“", and is
    // read out as "A: Text aus dem Auftrag „B“".
    for (const kelvast::ConfirmationText::Part& part : text.parts) {
        if (part.kind == kelvast::ConfirmationText::Part::Kind::own) {
            cursor.insertText(part.text, own);
            spoken << part.text;
            continue;
        }
        cursor.insertImage(symbol);
        const QString quoted = QStringLiteral(" „") + part.text + QStringLiteral("“");
        cursor.insertText(quoted, foreign);
        spoken << quoteLabel() + quoted;
    }
    m_spoken = spoken.join(QString());
    setAccessibleName(m_spoken);
    // As high as the text at the sheet's width, which is fixed.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QString ConfirmationTextView::spokenText() const
{
    return m_spoken;
}

// Asking for a height re-lays the shared document, which is mutable for that reason. Its text
// width afterwards is the one last asked for, not necessarily the widget's.
int ConfirmationTextView::heightForWidth(int width) const
{
    m_document.setTextWidth(width);
    // An empty text still takes one line.
    const int line = QFontMetrics(m_document.defaultFont()).height();
    return std::max(line, int(std::ceil(m_document.size().height())));
}

QSize ConfirmationTextView::sizeHint() const
{
    const int inner = AutomationConfirmationSheet::width - 48;
    return {inner, heightForWidth(inner)};
}

QSize ConfirmationTextView::minimumSizeHint() const
{
    // The sheet's width is fixed, so is the height of its texts.
    return sizeHint();
}

void ConfirmationTextView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_document.setTextWidth(width());
}

void ConfirmationTextView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Set again before drawing because a heightForWidth() query for another width may have come
    // since the last resize.
    m_document.setTextWidth(width());
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette = palette();
    m_document.documentLayout()->draw(&painter, context);
}

// ---- the sheet ------------------------------------------------------------------

QKeySequence AutomationConfirmationSheet::confirmKeys()
{
    return QKeySequence(Qt::CTRL | Qt::Key_Return);
}

QString AutomationConfirmationSheet::confirmToolTip()
{
    return QStringLiteral("Zustimmen mit Klick oder ") + confirmKeys().toString(QKeySequence::NativeText);
}

// The count is of graphemes, so a letter with a combining accent counts as one. QString::number()
// adds no group separators: the label "Text" with 1200 characters gives "Text, ganz (1200
// Zeichen)".
QString AutomationConfirmationSheet::detailLine(const kelvast::ConfirmationDetail& detail)
{
    return detail.label + QStringLiteral(", ganz (") + QString::number(kelvast::unicode::graphemeCount(detail.text))
        + QStringLiteral(" Zeichen)");
}

AutomationConfirmationSheet::AutomationConfirmationSheet(const AutomationService::Confirmation& confirmation,
                                                         std::function<void()> onConfirm,
                                                         std::function<void()> onCancel, QWidget* parent)
    : QDialog(parent), m_proposal(confirmation.id), m_onConfirm(std::move(onConfirm)), m_onCancel(std::move(onCancel))
{
    setWindowTitle(confirmation.title.plain());
    setFixedWidth(width);
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, Palette::paper());
    setPalette(colours);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(12);
    // Ties the dialog's smallest and largest size to those of its layout, so it follows the texts
    // it holds.
    layout->setSizeConstraint(QLayout::SetMinAndMaxSize);

    QLabel* header = plainLabel(QStringLiteral("Claude möchte etwas ändern"), Font::text(12, Font::Weight::semibold),
                                Palette::inkMuted(), this);
    header->setObjectName(QStringLiteral("header"));
    layout->addWidget(header);
    auto* title =
        new ConfirmationTextView(confirmation.title, Font::text(17, Font::Weight::semibold), Palette::ink(), this);
    title->setObjectName(QStringLiteral("title"));
    layout->addWidget(title);
    auto* message = new ConfirmationTextView(confirmation.message, Font::text(14), Palette::ink(), this);
    message->setObjectName(QStringLiteral("message"));
    layout->addWidget(message);

    for (const kelvast::ConfirmationDetail& detail : confirmation.details) {
        auto* block = new QVBoxLayout;
        block->setSpacing(6);
        block->addWidget(
            plainLabel(detailLine(detail), Font::text(12, Font::Weight::semibold), Palette::inkMuted(), this));
        auto* box = new DetailBox(detail.text, this);
        box->setAccessibleName(detail.label + QStringLiteral(", ganzer Text"));
        block->addWidget(box);
        // Appended in the order of the details, so an index into detailBoxes() is also the index
        // of the detail.
        m_details << box;
        layout->addLayout(block);
    }

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(16);
    buttons->setContentsMargins(0, 8, 0, 0);
    m_cancel = new LinkButton(QStringLiteral("Nicht jetzt"), false, this);
    m_cancel->setObjectName(QStringLiteral("cancel"));
    // reject() is virtual and overridden here, so the button and the dialog's own Escape take the
    // same path.
    connect(m_cancel, &QAbstractButton::clicked, this, &AutomationConfirmationSheet::reject);
    buttons->addWidget(m_cancel, 0, Qt::AlignVCenter);
    buttons->addStretch();
    m_confirm = new PrimaryButton(confirmation.confirmTitle, this);
    m_confirm->setObjectName(QStringLiteral("confirm"));
    m_confirm->setToolTip(confirmToolTip());
    connect(m_confirm, &QAbstractButton::clicked, this, &AutomationConfirmationSheet::confirm);
    buttons->addWidget(m_confirm, 0, Qt::AlignVCenter);
    layout->addLayout(buttons);

    // Escape is the dialog's own reject; the keypad's Enter accepts as well.
    for (const QKeySequence& keys : {confirmKeys(), QKeySequence(Qt::CTRL | Qt::Key_Enter)}) {
        auto* shortcut = new QShortcut(keys, this);
        // The window context lets the keys work wherever the focus is in the sheet, also inside a
        // detail box.
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, &AutomationConfirmationSheet::confirm);
    }
}

// The flag is set before the handler runs, so a second click or key arriving from within the
// handler is ignored, and so is a decline. The handler runs while the sheet is still open and must
// not delete it, since accept() follows.
void AutomationConfirmationSheet::confirm()
{
    if (m_answered)
        return;
    m_answered = true;
    if (m_onConfirm)
        m_onConfirm();
    accept();
}

void AutomationConfirmationSheet::reject()
{
    // Escape, "Nicht jetzt" and closing the window all decline, once.
    if (!m_answered) {
        m_answered = true;
        if (m_onCancel)
            m_onCancel();
    }
    // Runs even when an answer was already given, so the sheet still closes; what is skipped then
    // is the handler.
    QDialog::reject();
}

} // namespace quorvel
