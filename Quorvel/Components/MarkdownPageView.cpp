/*
 * Switches one page between three parts: the plain text editor, the rendered blocks and a
 * placeholder for a blank page. `m_page.text` is the text last handed in, `m_draft` what the
 * editor holds, and `m_editing` with the blankness of the text decides in showState() which part
 * is visible. Typing updates the draft and starts the saving pause; finish() saves what still
 * differs and returns to the page. Saving does not change `m_page.text`: the owner has to hand the
 * saved text back through setText().
 */
#include "Quorvel/Components/MarkdownPageView.h"

#include "Quorvel/Components/MarkdownBlocksView.h"
#include "Quorvel/Design/AutoSave.h"
#include "Quorvel/Design/Buttons.h"
#include "Quorvel/Design/Font.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/Text.h"
#include "core/Unicode.h"

#include <QAbstractButton>
#include <QEvent>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QShortcut>
#include <QTextDocument>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace quorvel {

namespace {

/// The empty page: a borderless button over the whole label, which is the
/// prompt and "Klick zum Schreiben" one above the other.
class MarkdownPlaceholderButton : public QAbstractButton {
public:
    // The title goes into the accessible name only: "Plan" gives "Seite Plan schreiben", an empty
    // title "Seite schreiben".
    MarkdownPlaceholderButton(const QString& prompt, const QString& title, QWidget* parent) : QAbstractButton(parent)
    {
        setObjectName(QStringLiteral("markdownPlaceholder"));
        setAccessibleName(title.isEmpty() ? QStringLiteral("Seite schreiben")
                                          : QStringLiteral("Seite ") + title + QStringLiteral(" schreiben"));
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
        setMinimumHeight(80);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(6);
        column->setAlignment(Qt::AlignTop);
        m_prompt = makeLabel(prompt, Font::text(15), Palette::inkMuted(), this);
        m_prompt->setObjectName(QStringLiteral("markdownPrompt"));
        m_prompt->setWordWrap(true);
        column->addWidget(m_prompt);
        QLabel* hint = makeLabel(QStringLiteral("Klick zum Schreiben"), Font::text(12),
                                 Palette::withOpacity(Palette::inkMuted(), 0.7), this);
        hint->setObjectName(QStringLiteral("markdownClickHint"));
        column->addWidget(hint);
        // The labels cover much of the button, so they pass the mouse through to it; otherwise
        // they would be the ones to receive the click.
        for (QLabel* label : {m_prompt, hint})
            label->setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (!hasFocus())
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(Palette::withOpacity(Palette::accent(), 0.5), 2));
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 6, 6);
    }

private:
    QLabel* m_prompt = nullptr;
};

// Spaces and line breaks alone count as blank, so such a page shows the placeholder and not an
// empty column.
bool isBlankPage(const QString& text)
{
    return kelvast::unicode::trimmed(text).isEmpty();
}

} // namespace

MarkdownPageView::MarkdownPageView(Page page, QWidget* parent, int saveDelayMs)
    : QWidget(parent), m_page(std::move(page)), m_saveDelayMs(saveDelayMs)
{
    setObjectName(QStringLiteral("markdownPage"));
    // fitEditor() clamps between this value and `maxEditorHeight`, and std::clamp is undefined
    // when the lower bound is above the upper one. A negative height becomes 0, one that is too
    // large becomes the maximum.
    m_page.minHeight = std::clamp(m_page.minHeight, 0.0, maxEditorHeight);
    auto* card = new QVBoxLayout(this);
    card->setContentsMargins(20, 20, 20, 20);
    card->setSpacing(10);
    card->setAlignment(Qt::AlignTop);

    // The editor and the row under it.
    m_editorPart = new QWidget(this);
    auto* editorColumn = new QVBoxLayout(m_editorPart);
    editorColumn->setContentsMargins(0, 0, 0, 0);
    editorColumn->setSpacing(10);
    m_editor = new QPlainTextEdit(m_editorPart);
    m_editor->setObjectName(QStringLiteral("markdownEditor"));
    m_editor->setAccessibleName(m_page.title.isEmpty() ? QStringLiteral("Text der Seite")
                                                       : QStringLiteral("Text der Seite ") + m_page.title);
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    fixed.setPixelSize(13);
    m_editor->setFont(fixed);
    m_editor->setFrameShape(QFrame::NoFrame);
    m_editor->setBackgroundVisible(false);
    m_editor->viewport()->setAutoFillBackground(false);
    QPalette editorPalette = m_editor->palette();
    // A clear base lets the card painted by paintEvent() show through behind the text.
    editorPalette.setColor(QPalette::Base, Palette::clear());
    editorPalette.setColor(QPalette::Text, Palette::ink());
    m_editor->setPalette(editorPalette);
    m_editor->document()->setDocumentMargin(0);
    editorColumn->addWidget(m_editor);
    auto* hintRow = new QHBoxLayout;
    hintRow->setSpacing(14);
    m_hint = makeLabel(m_page.hint, Font::text(11), Palette::inkMuted(), m_editorPart);
    m_hint->setObjectName(QStringLiteral("markdownHint"));
    hintRow->addWidget(m_hint, 0, Qt::AlignVCenter);
    hintRow->addStretch(1);
    m_done = new SecondaryButton(QStringLiteral("Fertig"), m_editorPart);
    m_done->setObjectName(QStringLiteral("markdownDone"));
    hintRow->addWidget(m_done, 0, Qt::AlignVCenter);
    editorColumn->addLayout(hintRow);
    card->addWidget(m_editorPart);
    connect(m_done, &QAbstractButton::clicked, this, &MarkdownPageView::finish);
    // Escape without modifiers finishes too, wherever the focus is in the view.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    connect(escape, &QShortcut::activated, this, [this] {
        if (m_editing)
            finish();
    });

    // The rendered page and its "Bearbeiten" row.
    m_pagePart = new QWidget(this);
    auto* pageColumn = new QVBoxLayout(m_pagePart);
    pageColumn->setContentsMargins(0, 0, 0, 0);
    pageColumn->setSpacing(10);
    m_blocks = new MarkdownBlocksView(m_page.text, m_page.onToggle, m_pagePart);
    pageColumn->addWidget(m_blocks);
    // Without the "Bearbeiten" row a double click on the page is the way into the editor. With the
    // row, the blocks keep their double clicks, so a word in a paragraph can be selected.
    if (!m_page.editRow) {
        m_blocks->setTakesDoubleClicks(true);
        connect(m_blocks, &MarkdownBlocksView::doubleClicked, this, &MarkdownPageView::beginEditing);
    }
    m_editRow = new QWidget(m_pagePart);
    m_editRow->setObjectName(QStringLiteral("markdownEditRow"));
    m_editRow->installEventFilter(this);
    auto* editRow = new QHBoxLayout(m_editRow);
    editRow->setContentsMargins(0, 0, 0, 0);
    editRow->addStretch(1);
    m_edit = new LinkButton(QStringLiteral("Bearbeiten"), false, m_editRow);
    m_edit->setObjectName(QStringLiteral("markdownEdit"));
    editRow->addWidget(m_edit);
    pageColumn->addWidget(m_editRow);
    card->addWidget(m_pagePart);
    connect(m_edit, &QAbstractButton::clicked, this, &MarkdownPageView::beginEditing);

    // The empty page.
    m_editRow->setVisible(m_page.editRow);
    m_placeholder = new MarkdownPlaceholderButton(m_page.prompt, m_page.title, this);
    card->addWidget(m_placeholder);
    // The placeholder also stands for a text of mere white space. `placeholderEditsText` decides
    // whether that text is opened as it is or the skeleton takes its place in the editor.
    connect(m_placeholder, &QAbstractButton::clicked, this,
            [this] { openEditor(m_page.placeholderEditsText ? m_page.text : m_page.skeleton); });

    // Saving after a pause in typing, and at once when the view is hidden or
    // destroyed with typing not yet saved.
    m_autoSave = new AutoSave(
        this, [this] { saveAfterPause(); }, m_saveDelayMs);
    // The draft follows every change of the editor, and saving and finishing read only the draft.
    // Connected after `m_autoSave` is made, because the handler uses it.
    connect(m_editor, &QPlainTextEdit::textChanged, this, [this] {
        m_draft = m_editor->toPlainText();
        fitEditor();
        if (m_editing)
            m_autoSave->touch();
    });

    showState();
}

MarkdownPageView::~MarkdownPageView()
{
    // While the page's fields still exist: typing within the pause is kept.
    m_autoSave->flush();
}

// While editing, the new text only becomes what the draft is compared with; the editor and the
// draft stay as they are. When the owner hands back exactly what was saved, the two are equal and
// nothing is saved again. When it hands in something else, the draft still differs and the next
// save passes it on.
void MarkdownPageView::setText(const QString& text)
{
    if (text == m_page.text)
        return;
    m_page.text = text;
    // The rendered blocks follow the text only while not editing.
    if (!m_editing)
        showState();
}

void MarkdownPageView::beginEditing()
{
    openEditor(m_page.text);
}

// Also works while already editing: the draft is then replaced and a pending save dropped, and
// editingChanged() is not emitted a second time.
void MarkdownPageView::openEditor(const QString& draft)
{
    const bool was = m_editing;
    m_editing = true;
    // Filling the editor is no typing: nothing is saved for it.
    {
        const QSignalBlocker quiet(m_editor);
        m_editor->setPlainText(draft);
    }
    // The blocked signal would have set the draft and the height, so both are done by hand here.
    m_draft = draft;
    m_autoSave->cancel();
    fitEditor();
    showState();
    // Comes after showState(), since hiding the part that had the focus, such as the clicked
    // placeholder, lets Qt move the focus on to another widget.
    m_editor->setFocus(Qt::OtherFocusReason);
    m_editor->moveCursor(QTextCursor::End);
    if (!was)
        emit editingChanged(true);
}

void MarkdownPageView::finish()
{
    if (!m_editing)
        return;
    m_autoSave->cancel();
    // Saves while `m_editing` is still true, so a setText() made by the owner during the save only
    // stores the text and the page is rendered once, below. The pending pause was cancelled first,
    // as this save already covers it.
    if (m_draft != m_page.text && m_page.save)
        m_page.save(m_draft);
    m_editing = false;
    showState();
    emit editingChanged(false);
    if (m_page.onFinish)
        m_page.onFinish();
}

void MarkdownPageView::saveNow()
{
    m_autoSave->flush();
}

void MarkdownPageView::saveAfterPause()
{
    // The draft can equal the text again by the end of the pause, for instance when a letter was
    // typed and deleted; nothing is saved then.
    if (!m_editing || m_draft == m_page.text || !m_page.save)
        return;
    m_page.save(m_draft);
}

// Exactly one of the three parts is visible afterwards. The blocks get the text only when they are
// about to be shown, so behind the editor or the placeholder they may still hold an older one;
// setText() there rebuilds only what differs.
void MarkdownPageView::showState()
{
    const bool blank = isBlankPage(m_page.text);
    if (!m_editing && !blank)
        m_blocks->setText(m_page.text);
    m_editorPart->setVisible(m_editing);
    m_pagePart->setVisible(!m_editing && !blank);
    m_placeholder->setVisible(!m_editing && blank);
}

void MarkdownPageView::fitEditor()
{
    // As high as the text, between the least height and 520.
    const QFontMetricsF metrics(m_editor->font());
    const int lines = std::max(1, m_editor->document()->lineCount());
    // With a line spacing of 16 and no frame, 10 lines want 168 and 40 lines want 648. A least
    // height of 200 turns the first into 200, and the upper limit turns the second into 520, where
    // the editor scrolls.
    const double wanted = lines * metrics.lineSpacing() + 2 * m_editor->frameWidth() + 8;
    m_editor->setFixedHeight(int(std::ceil(std::clamp(wanted, m_page.minHeight, maxEditorHeight))));
}

void MarkdownPageView::paintEvent(QPaintEvent*)
{
    if (!m_page.card)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    card.addRoundedRect(QRectF(rect()), 16, 16);
    painter.fillPath(card, Palette::well());
}

void MarkdownPageView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // `startsEditing` is not cleared, so each show opens the editor again unless it is already
    // open. The test is for an empty text, not a blank one: a page of white space opens with its
    // own text and not with the skeleton.
    if (m_page.startsEditing && !m_editing)
        openEditor(m_page.text.isEmpty() ? m_page.skeleton : m_page.text);
}

bool MarkdownPageView::eventFilter(QObject* watched, QEvent* event)
{
    // Covers the free space to the left of the link; a double click on the link itself goes to the
    // link.
    if (watched == m_editRow && event->type() == QEvent::MouseButtonDblClick) {
        beginEditing();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace quorvel
