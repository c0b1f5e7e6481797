/*
 * Leads through connecting Edits in two steps, opening the program and entering its key, with a
 * summary at the end. A typed or pasted key runs through setToken() and saveAndCheck() into a
 * debounce timer, and only when that fires does storeAndCheck() pass it to the connection model.
 * The model's verdict returns by change callbacks, which answer the key step and redraw the status
 * line. The sheet and the stepper each hold a copy of the trail, and answer() and trailChanged
 * keep the two equal.
 */
#include "Quorvel/SetupSteps/EditsConnectSheet.h"

#include "Quorvel/Components/SymbolGlyph.h"
#include "Quorvel/Design/Buttons.h"
#include "Quorvel/Design/Font.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/StatusMark.h"
#include "Quorvel/Design/Text.h"
#include "Quorvel/EditsBridge/EditsConnection.h"
#include "Quorvel/Handoff/Handoff.h"
#include "Quorvel/SetupSteps/StepPanel.h"
#include "Quorvel/StepperSheet/ChoiceCards.h"
#include "Quorvel/StepperSheet/StepperSheet.h"
#include "core/RunDetached.h"
#include "platform/Clipboard.h"
#include "platform/DesktopHandoff.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QThread>
#include <QUrl>
#include <QVBoxLayout>

namespace quorvel {

using kelvast::StepTrail;

namespace detail_editsconnectsheet {

// These ids tie the trail, stepContent() and answer() together. An id unknown to stepContent()
// yields an empty page.
const QString openStep = QStringLiteral("open");
const QString keyStep = QStringLiteral("key");

StepTrail freshTrail()
{
    return StepTrail({{openStep, QStringLiteral("Edits"), QStringLiteral("Öffne Edits."), true},
                      {keyStep, QStringLiteral("Schlüssel"), QStringLiteral("Füg den Schlüssel ein."), false}},
                     QStringLiteral("Fertig"));
}

void onGuiThread()
{
    // Q_ASSERT is compiled out when QT_NO_DEBUG is defined, so this catches a call from the wrong
    // thread in debug builds only.
    Q_ASSERT(QThread::currentThread() == QCoreApplication::instance()->thread());
}

/// The first line of a sentence that holds text.
QString firstLine(const QString& sentence)
{
    // For example, "\n  \nAbgelehnt\nDetails" gives "Abgelehnt". The line is returned untrimmed,
    // and a text of blank lines gives an empty string.
    for (const QString& line : sentence.split(QLatin1Char('\n')))
        if (!line.trimmed().isEmpty())
            return line;
    return {};
}

} // namespace detail_editsconnectsheet

// ---- The key field ----------------------------------------------------------

EditsKeyField::EditsKeyField(QWidget* parent) : QWidget(parent), m_field(new QLineEdit(this))
{
    setObjectName(QStringLiteral("editsKeyField"));
    auto* column = new QVBoxLayout(this);
    // The text sits 8 above the 2-point line.
    column->setContentsMargins(0, 0, 0, 8 + 2);
    column->setSpacing(0);
    m_field->setObjectName(QStringLiteral("editsKey"));
    m_field->setEchoMode(QLineEdit::Password);
    m_field->setPlaceholderText(QStringLiteral("Schlüssel"));
    m_field->setAccessibleName(QStringLiteral("Schlüssel"));
    m_field->setFrame(false);
    m_field->setFont(Font::text(19, 550.0));
    QPalette palette = m_field->palette();
    palette.setColor(QPalette::Text, Palette::ink());
    // With a clear base and no frame, the line drawn in paintEvent() is the field's only visible
    // edge.
    palette.setColor(QPalette::Base, Palette::clear());
    m_field->setPalette(palette);
    column->addWidget(m_field);
    setMaximumWidth(widest);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void EditsKeyField::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // At a height of 40 the line fills 38 to 40, while the bottom margin of 10 ends the text field
    // at 30, which leaves the gap of 8.
    painter.fillRect(QRectF(0, height() - 2, width(), 2), Palette::hairline());
}

// ---- The sheet ----------------------------------------------------------------

EditsConnectSheet::EditsConnectSheet(EditsConnectionModel* edits, std::function<void()> dismiss, QWidget* parent)
    : QWidget(parent), m_edits(edits), m_dismiss(std::move(dismiss)), m_trail(detail_editsconnectsheet::freshTrail())
{
    setObjectName(QStringLiteral("EditsConnectSheet"));
    setWindowTitle(QStringLiteral("Edits verbinden"));
    m_debounce.setSingleShot(true);
    m_debounce.setInterval(debounceMs);
    connect(&m_debounce, &QTimer::timeout, this, &EditsConnectSheet::storeAndCheck);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The stepper asks for its pages through this callback; a missing step stands for the summary.
    m_stepper = new StepperSheet(
        QStringLiteral("Edits verbinden"), m_trail, QStringLiteral("Fertig"), QStringLiteral("Passt das so?"), width,
        height,
        [this](const std::optional<StepTrail::Step>& step) {
            return stepContent(step ? std::optional<QString>(step->id) : std::nullopt);
        },
        this);
    m_stepper->setCanCancel(true);
    layout->addWidget(m_stepper);
    connect(m_stepper, &StepperSheet::trailChanged, this, [this](const StepTrail& trail) { m_trail = trail; });
    // Finishing and cancelling end the same way, because the key is stored while it is being
    // entered and nothing is left to commit.
    connect(m_stepper, &StepperSheet::finishRequested, this, &EditsConnectSheet::close);
    connect(m_stepper, &StepperSheet::cancelRequested, this, &EditsConnectSheet::close);

    if (m_edits) {
        // The key step follows the bridge's verdict, the status line its sentence.
        m_edits->connectVerifiedChanges(this, [this] {
            // The answer follows the verdict in both directions: when the connection stops being
            // verified, the key step becomes unanswered again.
            if (m_edits)
                answer(detail_editsconnectsheet::keyStep, m_edits->editsConnection().verified);
            refreshStatus();
        });
        m_edits->connectCheckChanges(this, [this] { refreshStatus(); });
    }
}

// The other constructor does all the wiring. A null bridge leaves the sheet without a model: it
// still shows its steps, but a key is neither stored nor checked.
EditsConnectSheet::EditsConnectSheet(EditsBridge* bridge, std::function<void()> dismiss, QWidget* parent)
    // A child of the bridge, so that it goes with it.
    : EditsConnectSheet(bridge ? new EditsConnection(*bridge, bridge) : nullptr, std::move(dismiss), parent)
{
    // Made for this sheet only: it goes with the sheet.
    if (QObject* own = m_edits.object())
        connect(this, &QObject::destroyed, own, &QObject::deleteLater);
}

EditsConnectSheet::~EditsConnectSheet() = default;

EditsConnectionModel* EditsConnectSheet::edits() const
{
    return m_edits;
}

ChoiceCard* EditsConnectSheet::openCard() const
{
    return m_openCard;
}

EditsKeyField* EditsConnectSheet::keyField() const
{
    return m_keyField;
}

SecondaryButton* EditsConnectSheet::pasteButton() const
{
    return m_paste;
}

QLabel* EditsConnectSheet::statusLabel() const
{
    return m_statusText;
}

ActivitySpinner* EditsConnectSheet::statusSpinner() const
{
    return m_spinner;
}

SymbolGlyph* EditsConnectSheet::statusSymbol() const
{
    return m_symbol;
}

// Builds a page anew on each call and points the members for its controls at the new widgets. The
// result has no parent, so the caller has to take it over.
QWidget* EditsConnectSheet::stepContent(const std::optional<QString>& stepID)
{
    using namespace detail_editsconnectsheet;
    if (!stepID) {
        return new SummaryCard(QStringLiteral("Edits ist verbunden."),
                               QStringLiteral("„In Edits planen“ schickt Dateien und Text direkt hin."),
                               QStringLiteral("checkmark.seal.fill"), {});
    }
    auto* content = new QWidget;
    auto* stack = new QVBoxLayout(content);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(16);
    stack->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    if (*stepID == openStep) {
        auto* cards = new StepCards(240, content);
        // The selected state comes from the trail, so a card built after Edits was opened shows
        // the step as done.
        m_openCard = cards->add(
            QStringLiteral("Edits öffnen"), QStringLiteral("Dort Einstellungen → Automation, Schlüssel kopieren."),
            QStringLiteral("arrow.up.forward.app"), m_trail.answered.contains(openStep), [this] { openEdits(); });
        stack->addWidget(cards);
        stack->addStretch(1);
        return content;
    }
    if (*stepID != keyStep)
        return content;

    // The key field and the paste button on one line, aligned at the bottom.
    auto* line = new QHBoxLayout;
    line->setSpacing(14);
    line->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    m_keyField = new EditsKeyField(content);
    // The text goes in before the signal is connected, so restoring the current key on a rebuilt
    // page does not count as typing.
    m_keyField->field()->setText(m_token);
    connect(m_keyField->field(), &QLineEdit::textChanged, this, &EditsConnectSheet::setToken);
    line->addWidget(m_keyField, 1, Qt::AlignBottom);
    m_paste = new SecondaryButton(QStringLiteral("Einfügen"), content);
    connect(m_paste, &QAbstractButton::clicked, this, &EditsConnectSheet::pasteKey);
    line->addWidget(m_paste, 0, Qt::AlignBottom);
    line->addStretch(0);
    stack->addLayout(line);

    // The status line: a spinner, a symbol or neither, then its text.
    m_status = new QWidget(content);
    m_status->setObjectName(QStringLiteral("keyStatus"));
    auto* status = new QHBoxLayout(m_status);
    status->setContentsMargins(0, 0, 0, 0);
    status->setSpacing(8);
    m_spinner = new ActivitySpinner(14, m_status);
    status->addWidget(m_spinner, 0, Qt::AlignVCenter);
    m_symbol = new SymbolGlyph(QStringLiteral("checkmark.circle.fill"), 17, Palette::ink(), QSize(20, 20), m_status);
    status->addWidget(m_symbol, 0, Qt::AlignVCenter);
    m_statusText = makeLabel(QString(), Font::text(14), Palette::inkMuted(), m_status);
    m_statusText->setObjectName(QStringLiteral("keyStatusText"));
    m_statusText->setWordWrap(true);
    status->addWidget(m_statusText, 1, Qt::AlignVCenter);
    stack->addWidget(m_status);
    stack->addStretch(1);
    // Fresh widgets know nothing of the current state; without this call the spinner and the
    // symbol would both start out visible.
    refreshStatus();
    return content;
}

void EditsConnectSheet::openEdits()
{
    detail_editsconnectsheet::onGuiThread();
    // The step counts as answered once Edits opened; a missing Edits, or
    // one that does not open, is told instead.
    using kelvast::platform::DesktopHandoff::Missing;
    const std::optional<QString> app = editsAppURL();
    if (!app) {
        kelvast::platform::DesktopHandoff::report(Missing::program, QStringLiteral("Edits"));
        return;
    }
    // The outcome comes back through a callback, and the sheet may be closed by then. The guarded
    // pointer turns null in that case and the answer is dropped.
    QPointer<EditsConnectSheet> self(this);
    kelvast::platform::DesktopHandoff::openOrTell(QUrl::fromLocalFile(*app), this, [self](bool opened) {
        if (self && opened)
            self->answer(detail_editsconnectsheet::openStep, true);
    });
}

void EditsConnectSheet::pasteKey()
{
    detail_editsconnectsheet::onGuiThread();
    const QString pasted = kelvast::platform::Clipboard::text().trimmed();
    // Filling the field already reaches setToken() through textChanged, and the direct call below
    // then finds the same key and returns. That call matters when the key page has not been built.
    if (m_keyField)
        m_keyField->field()->setText(pasted);
    setToken(pasted);
}

void EditsConnectSheet::prefill()
{
    detail_editsconnectsheet::onGuiThread();
    if (!m_edits)
        return;
    const QString stored = m_edits->editsToken();
    if (m_keyField) {
        // The signal is blocked so that filling in the stored key does not run setToken(). m_token
        // is set by hand further down, once the answers are in place.
        const QSignalBlocker quiet(m_keyField->field());
        m_keyField->field()->setText(stored);
    }
    if (m_edits->editsConnection().verified) {
        answer(detail_editsconnectsheet::openStep, true);
        answer(detail_editsconnectsheet::keyStep, true);
    }
    m_token = stored;
    // A stored key that is already verified causes no new check. One that is stored but not
    // verified is checked again after the debounce interval.
    saveAndCheck();
    refreshStatus();
}

void EditsConnectSheet::setToken(const QString& token)
{
    if (token == m_token)
        return;
    m_token = token;
    saveAndCheck();
    refreshStatus();
}

// Stores nothing itself, it only arms the timer. If "ab" becomes "abc" before the interval is
// over, only "abc" is stored. Emptying the field stops the timer and leaves the stored key alone.
void EditsConnectSheet::saveAndCheck()
{
    detail_editsconnectsheet::onGuiThread();
    // A newer key replaces the one waiting.
    m_debounce.stop();
    if (!m_edits || m_token.isEmpty())
        return;
    // Both conditions count: a verified connection says nothing about a newly typed key, and a
    // stored key may still lack its verdict.
    if (m_token == m_edits->editsToken() && m_edits->editsConnection().verified)
        return;
    m_debounce.start();
}

void EditsConnectSheet::storeAndCheck()
{
    if (!m_edits || m_token.isEmpty())
        return;
    // Numbers the checks so that only the latest ends the spinner. If check 1 finishes while check
    // 2 is running, 1 no longer equals m_checkRun and the status stays on checking until 2 is
    // done.
    const int run = ++m_checkRun;
    setChecking(true);
    // A check still running when the sheet closes ends in the bridge.
    kelvast::whenFinished(this, m_edits->useToken(m_token), [this, run](const QFuture<void>&) {
        if (run == m_checkRun)
            setChecking(false);
    });
}

void EditsConnectSheet::setChecking(bool checking)
{
    if (checking == m_checking)
        return;
    m_checking = checking;
    refreshStatus();
}

void EditsConnectSheet::answer(const QString& stepID, bool answered)
{
    m_trail.answer(stepID, answered);
    // Pushing only a trail that differs keeps the exchange with trailChanged from going round in
    // circles. m_stepper is still null until the constructor has assigned it.
    if (m_stepper && !(m_stepper->trail() == m_trail))
        m_stepper->setTrail(m_trail);
    if (stepID == detail_editsconnectsheet::openStep && m_openCard)
        m_openCard->setSelected(answered);
}

EditsConnectSheet::KeyStatus EditsConnectSheet::keyStatus() const
{
    // The order sets the priority. While a replacement key is being checked, an earlier verified
    // state is hidden behind the running check.
    if (m_checking)
        return KeyStatus::checking;
    const EditsConnectionReading now = m_edits ? m_edits->editsConnection() : EditsConnectionReading{};
    if (now.verified)
        return KeyStatus::verified;
    // An old refusal is shown only while there is a key it could refer to, so an emptied field
    // does not keep the complaint.
    if (now.lastCheck && !m_token.isEmpty())
        return KeyStatus::refused;
    return KeyStatus::none;
}

QString EditsConnectSheet::keyStatusText() const
{
    switch (keyStatus()) {
    case KeyStatus::checking:
        return QStringLiteral("Prüfe …");
    case KeyStatus::verified:
        return QStringLiteral("Verbunden");
    case KeyStatus::refused:
        return detail_editsconnectsheet::firstLine(m_edits->editsConnection().lastCheck.value_or(QString()));
    case KeyStatus::none:
        break;
    }
    return {};
}

void EditsConnectSheet::refreshStatus()
{
    // A verdict can arrive while the first step is showing, before the status widgets have been
    // built.
    if (!m_status)
        return;
    const KeyStatus shown = keyStatus();
    m_status->setVisible(shown != KeyStatus::none);
    m_spinner->setVisible(shown == KeyStatus::checking);
    m_symbol->setVisible(shown == KeyStatus::verified);
    m_statusText->setText(keyStatusText());
    // One label serves all the states, so font and colour are set together each time; otherwise a
    // refusal's colour would carry over into the next state. With no status the line is hidden and
    // its style does not matter.
    switch (shown) {
    case KeyStatus::checking:
        m_statusText->setFont(Font::text(14));
        setLabelColour(m_statusText, Palette::inkMuted());
        break;
    case KeyStatus::verified:
        m_statusText->setFont(Font::text(17, Font::Weight::semibold));
        setLabelColour(m_statusText, Palette::ink());
        break;
    case KeyStatus::refused:
        m_statusText->setFont(Font::text(13));
        setLabelColour(m_statusText, Palette::alert());
        break;
    case KeyStatus::none:
        break;
    }
}

void EditsConnectSheet::close()
{
    // A key already stored stays; one still waiting is dropped.
    m_debounce.stop();
    if (m_dismiss)
        m_dismiss();
}

void EditsConnectSheet::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Show events repeat, for instance after the sheet was hidden. A second prefill would replace
    // a key typed in the meantime with the stored one.
    if (m_prefilled)
        return;
    m_prefilled = true;
    prefill();
}

void EditsConnectSheet::hideEvent(QHideEvent* event)
{
    // Hiding cancels a key that is still waiting for the timer. A check that has already started
    // is not stopped here.
    m_debounce.stop();
    QWidget::hideEvent(event);
}

} // namespace quorvel
