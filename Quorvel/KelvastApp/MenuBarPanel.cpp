/*
 * Builds the tray popup: a content widget that shows one status, and a panel around it that reads
 * the model, sizes itself and passes clicks on. Each refresh takes one status from the model, sets
 * the content from it and then fits the height, in that order, because the height depends on the
 * wrapped texts. The content keeps the step that came with the status, and its button sends that
 * step back to the panel, which hides and lets the model perform it. Model changes refresh the
 * panel only while it is visible, so whoever opens it has to call refresh first.
 */
#include "Quorvel/KelvastApp/MenuBarPanel.h"

#include "Quorvel/Design/Buttons.h"
#include "Quorvel/Design/Font.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/Surface.h"
#include "Quorvel/Design/Text.h"
#include "Quorvel/Today/StatusLineMark.h"
#include "glance/GlanceFormat.h"

#include <QAbstractButton>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace quorvel {

namespace detail_menubarpanel {

/// A plain button: only its text, 12 regular in the secondary colour.
class PlainTextButton : public QAbstractButton {
public:
    PlainTextButton(const QString& title, QWidget* parent) : QAbstractButton(parent)
    {
        setText(title);
        setFont(Font::text(12));
        setCursor(Qt::PointingHandCursor);
        // Reached with Tab only; a click does not take the keyboard focus.
        setFocusPolicy(Qt::TabFocus);
    }
    QSize sizeHint() const override
    {
        const QFontMetrics metrics(font());
        return {metrics.horizontalAdvance(text()) + 2, metrics.height() + 2};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setFont(font());
        // With no frame to press in, the dimmed text is the only sign that the button is down.
        painter.setPen(isDown() ? Palette::withOpacity(Palette::inkMuted(), 0.6) : Palette::inkMuted());
        painter.drawText(rect(), Qt::AlignCenter, text());
    }
};

} // namespace detail_menubarpanel

// ---- MenuBarContent -----------------------------------------------------------------

MenuBarContent::MenuBarContent(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("menuBarContent"));
    setFixedWidth(panelWidth);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(padding, padding, padding, padding);
    layout->setSpacing(spacing);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 0);
    header->setSpacing(14);
    m_mark = new StatusMark(MarkState::logo(), markSize, this);
    m_mark->setObjectName(QStringLiteral("mark"));
    header->addWidget(m_mark, 0, Qt::AlignTop);
    // Sentence and detail are one element for a screen reader, with the
    // progress as its description.
    m_text = new QWidget(this);
    m_text->setObjectName(QStringLiteral("statusText"));
    auto* lines = new QVBoxLayout(m_text);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(4);
    m_sentence = makeLabel(QString(), Font::text(17, 600.0), Palette::ink(), m_text);
    m_sentence->setObjectName(QStringLiteral("status"));
    m_sentence->setWordWrap(true);
    m_detail = makeLabel(QString(), Font::text(12), Palette::inkMuted(), m_text);
    m_detail->setObjectName(QStringLiteral("detail"));
    m_detail->setWordWrap(true);
    lines->addWidget(m_sentence);
    lines->addWidget(m_detail);
    header->addWidget(m_text, 1, Qt::AlignTop);
    layout->addLayout(header);

    m_track = new ProgressTrack(0, Palette::ok(), this);
    m_track->setObjectName(QStringLiteral("progress"));
    layout->addWidget(m_track);

    m_button = new PrimaryButton(QString(), this);
    m_button->setObjectName(QStringLiteral("statusButton"));
    layout->addWidget(m_button, 0, Qt::AlignLeft);
    // m_step is read at the click, not when connecting, so the signal carries the step of the
    // latest setStatus or setStarting.
    connect(m_button, &QAbstractButton::clicked, this, [this] { emit actionRequested(m_step); });

    auto* footer = new QHBoxLayout;
    footer->setContentsMargins(0, 0, 0, 0);
    footer->setSpacing(14);
    footer->addStretch(1);
    m_settings = new detail_menubarpanel::PlainTextButton(QStringLiteral("Einstellungen …"), this);
    m_settings->setObjectName(QStringLiteral("settings"));
    m_quit = new detail_menubarpanel::PlainTextButton(QStringLiteral("Quorvel beenden"), this);
    m_quit->setObjectName(QStringLiteral("quit"));
    footer->addWidget(m_settings, 0, Qt::AlignVCenter);
    footer->addWidget(m_quit, 0, Qt::AlignVCenter);
    layout->addLayout(footer);
    connect(m_settings, &QAbstractButton::clicked, this, &MenuBarContent::settingsRequested);
    connect(m_quit, &QAbstractButton::clicked, this, &MenuBarContent::quitRequested);
    setStarting();
}

QString MenuBarContent::startingSentence()
{
    return QStringLiteral("Quorvel richtet sich gerade ein.");
}

QString MenuBarContent::progressValue(std::optional<double> progress)
{
    // 0.125 gives 12.5 and so "13 Prozent". The empty string for no progress also clears the
    // description a screen reader had from an earlier status.
    const std::optional<double> held = kelvast::MenuBarStatus::clamped(progress);
    if (!held)
        return {};
    // std::lround rounds halves away from zero.
    return QStringLiteral("%1 Prozent").arg(std::lround(*held * 100));
}

void MenuBarContent::setStarting()
{
    m_mark->setState(MarkState::logo());
    m_sentenceText = startingSentence();
    m_sentence->setText(kelvast::GermanText::breakable(m_sentenceText));
    m_detailText.clear();
    m_detail->clear();
    m_detail->hide();
    m_problem = false;
    m_track->hide();
    m_button->hide();
    // Puts back the default, so that no step of an earlier status is left behind the hidden
    // button.
    m_step = kelvast::MenuBarStatus::Step::showToday;
    m_text->setAccessibleName(m_sentenceText);
    m_text->setAccessibleDescription(QString());
}

void MenuBarContent::setStatus(const MarkState& mark, const kelvast::MenuBarStatus& status)
{
    m_mark->setState(mark);
    // The text is kept as the status gave it, beside the label's version that went through
    // breakable; sentence(), detail() and the accessible name use the former.
    m_sentenceText = status.sentence;
    m_sentence->setText(kelvast::GermanText::breakable(status.sentence));
    m_detailText = status.detail;
    m_detail->setText(kelvast::GermanText::breakable(status.detail));
    m_detail->setVisible(!status.detail.isEmpty());
    m_problem = status.isProblem;
    setLabelColour(m_detail, status.isProblem ? Palette::alert() : Palette::inkMuted());
    const std::optional<double> progress = kelvast::MenuBarStatus::clamped(status.progress);
    // Without progress the track is only hidden and keeps its last fraction, which is why
    // progress() tests for hidden before reading it.
    m_track->setVisible(progress.has_value());
    if (progress)
        m_track->setFraction(*progress);
    m_button->setText(status.buttonTitle);
    m_button->setVisible(!status.buttonTitle.isEmpty());
    m_button->setAccessibleName(status.buttonTitle);
    m_step = status.step;
    m_text->setAccessibleName(status.detail.isEmpty() ? status.sentence
                                                      : status.sentence + QStringLiteral(" ") + status.detail);
    m_text->setAccessibleDescription(progressValue(status.progress));
}

void MenuBarContent::textsChanged()
{
    // A label's new text reaches the layouts above it through posted layout
    // requests, which a hidden window does not handle: its sizes would be
    // those of the texts shown last. Each level is told now.
    for (QWidget* label : {static_cast<QWidget*>(m_sentence), static_cast<QWidget*>(m_detail)})
        label->updateGeometry();
    // From the inside out: the outer layout asks the inner one for its size, so a cached size left
    // inside would come back into the outer.
    m_text->layout()->invalidate();
    m_text->updateGeometry();
    layout()->invalidate();
    updateGeometry();
}

QString MenuBarContent::detail() const
{
    // isHidden() tells whether the label itself was hidden, whereas isVisible() would also be
    // false while the panel is closed.
    return m_detail->isHidden() ? QString() : m_detailText;
}

std::optional<double> MenuBarContent::progress() const
{
    if (m_track->isHidden())
        return std::nullopt;
    return m_track->fraction();
}

// ---- MenuBarPanel -------------------------------------------------------------------

MenuBarPanel::MenuBarPanel(TrayStatusModel* model, QWidget* parent) : QWidget(parent, Qt::Popup), m_model(model)
{
    setObjectName(QStringLiteral("menuBarPanel"));
    setFixedWidth(MenuBarContent::panelWidth);
    setFocusPolicy(Qt::StrongFocus);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_content = new MenuBarContent(this);
    layout->addWidget(m_content);
    // A popup holds mouse and keyboard input while open, so this handler and the two below hide
    // the panel before passing the request on.
    connect(m_content, &MenuBarContent::actionRequested, this, [this](kelvast::MenuBarStatus::Step step) {
        // The step shown is the step run.
        hide();
        if (m_model)
            m_model->perform(step);
    });
    connect(m_content, &MenuBarContent::settingsRequested, this, [this] {
        hide();
        emit showSettings();
    });
    connect(m_content, &MenuBarContent::quitRequested, this, [this] {
        hide();
        emit quitRequested();
    });
    // A panel made without a model keeps the start sentence, as nothing in the class sets the
    // model later.
    if (model) {
        // Built anew while open; opening reads the status afresh (KelvastApp).
        const auto follow = [this] {
            if (isVisible())
                refresh();
        };
        model->connectStatusChanges(this, follow, follow);
    }
    refresh();
}

void MenuBarPanel::refresh()
{
    ++m_refreshes;
    if (!m_model) {
        m_content->setStarting();
    } else {
        // One reading supplies mark, texts and step, so they cannot come from different moments.
        const SystemStatus status = m_model->menuBarStatus();
        m_content->setStatus(markStateOf(status.mark), status.status);
    }
    fitToContent();
}

void MenuBarPanel::fitToContent()
{
    // The fixed width decides the lines of the sentence and the detail, and
    // they the height; `adjustSize` would ask the layouts for sizes they
    // still hold from the texts shown before.
    m_content->textsChanged();
    layout()->invalidate();
    // The wrapping labels make the layout's height depend on its width; heightForWidth returns -1
    // for a layout without that, and then the size hint decides.
    const int height = heightForWidth(MenuBarContent::panelWidth);
    resize(MenuBarContent::panelWidth, height > 0 ? height : sizeHint().height());
}

void MenuBarPanel::keyPressEvent(QKeyEvent* event)
{
    // Return is the panel's default action: the status button.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && m_content->button()->isVisible()) {
        m_content->button()->click();
        return;
    }
    // The base class closes a popup on Escape, so other keys have to reach it.
    QWidget::keyPressEvent(event);
}

QPoint MenuBarPanel::position(const QRect& icon, const QPoint& cursor, const QSize& panel, const QRect& room)
{
    const QRect anchor = icon.isValid() && !icon.isEmpty() ? icon : QRect(cursor, QSize(1, 1));
    constexpr int gap = 4;
    const bool iconAtTop = !room.isValid() || anchor.center().y() < room.center().y();
    // bottom() is the last row inside the rectangle, hence the + 1. A 24 × 24 icon at (1000, 0)
    // has its centre at x 1011 and bottom 23, so a 320 wide panel goes to (851, 28).
    QPoint at(anchor.center().x() - panel.width() / 2,
              iconAtTop ? anchor.bottom() + 1 + gap : anchor.top() - gap - panel.height());
    if (room.isValid()) {
        // In a room from 0 to 1919 a 320 wide panel goes no further right than 1600. The inner max
        // covers a panel larger than the room: it keeps the upper bound from falling below the
        // lower one, which std::clamp does not allow, and the panel starts at the left or top
        // edge.
        at.setX(std::clamp(at.x(), room.left(), std::max(room.left(), room.right() + 1 - panel.width())));
        at.setY(std::clamp(at.y(), room.top(), std::max(room.top(), room.bottom() + 1 - panel.height())));
    }
    return at;
}

void MenuBarPanel::paintEvent(QPaintEvent*)
{
    // A popup has no window frame: the panel draws its own edge over the
    // background that fills it.
    QPainter painter(this);
    paintSurface(painter, QRectF(rect()), SurfaceEdge::outlined, 0, Palette::paper());
}

} // namespace quorvel
