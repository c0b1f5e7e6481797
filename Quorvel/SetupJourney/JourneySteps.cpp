/*
 * Builds the page bodies of the setup's six steps: account, card, iPhone, brand, Claude and post
 * plan. Each constructor lays out its page, and the steps with a model also hand it a callback
 * that re-reads the model and updates the widgets. The account and brand steps change layout with
 * their state, so they throw away one content widget and build another; the rest change labels and
 * visibility in place. What the user types is kept in members, which lets it outlive a rebuild,
 * and goes to the host through signals. Null models are tolerated where a step takes a pointer,
 * and the page then shows less.
 */
#include "Quorvel/SetupJourney/JourneySteps.h"

#include "Quorvel/CodeBoxes/CodeBoxes.h"
#include "Quorvel/Components/StatusPill.h"
#include "Quorvel/Design/Buttons.h"
#include "Quorvel/Design/Font.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/StatusMark.h"
#include "Quorvel/Design/Symbols.h"
#include "Quorvel/Design/Text.h"
#include "Quorvel/PhonePairing/PhonePairingSheet.h"
#include "Quorvel/SetupJourney/JourneyRows.h"
#include "Quorvel/StepperSheet/RangeInputs.h"

#include "core/Calendar.h"
#include "core/GermanFormat.h"
#include "core/PlatformWords.h"
#include "ingest/CardReleaseBook.h"
#include "mcp/MCPConnectionFile.h"
#include "platform/Clipboard.h"
#include "publish/InstagramConnection.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpacerItem>
#include <QVBoxLayout>

#include <memory>

namespace quorvel {

namespace detail_JourneySteps {

/// Error texts of the steps: 13 regular in the alert colour.
QLabel* problemLabel(QWidget* parent)
{
    // The label starts empty and hidden, and showProblem() is what reveals it. Plain text format
    // matters because the messages come from models: QLabel would otherwise guess, and render text
    // that looks like markup as rich text.
    QLabel* label = makeLabel(QString(), Font::text(13), Palette::alert(), parent);
    label->setObjectName(QStringLiteral("problem"));
    label->setWordWrap(true);
    label->setMaximumWidth(JourneyLine::maximumLineWidth);
    label->setTextFormat(Qt::PlainText);
    label->hide();
    return label;
}

// No value hides the label, and a hidden widget takes no room in its layout. A value that is an
// empty string still counts as a problem and leaves an empty, visible label, so callers pass
// nullopt to mean "none".
void showProblem(QLabel* label, const std::optional<QString>& problem)
{
    label->setText(problem.value_or(QString()));
    label->setVisible(problem.has_value());
}

// A pixmap can't tell which symbol it was made from, so the name is kept beside it as a dynamic
// property. JourneyPhoneStep::updateContact() keeps the same property on its own symbol label.
QLabel* symbolLabel(const QString& name, const QColor& colour, int side, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setPixmap(Symbols::icon(name, colour, side).pixmap(side, side));
    label->setProperty("symbol", name);
    return label;
}

/// Texts the user may copy by hand: selectable with the mouse and keyboard.
void makeSelectable(QLabel* label)
{
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    label->setCursor(Qt::IBeamCursor);
}

/// A field of the brand step: its label over a large text field whose Return
/// does nothing (the host's button acts on what was typed).
BigTextField* brandField(const QString& label, const QString& prompt, const QString& text, QVBoxLayout* into,
                         QWidget* parent, QLabel** labelOut = nullptr)
{
    // The label and field sit in a widget of their own, added to `into`. The returned field
    // belongs to that widget, so it dies with the content around it; callers must drop their
    // pointer when they rebuild.
    auto* stack = new QWidget(parent);
    auto* layout = new QVBoxLayout(stack);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    QLabel* title = makeLabel(label, Font::text(13, Font::Weight::semibold), Palette::inkMuted(), stack);
    title->setObjectName(QStringLiteral("fieldLabel"));
    layout->addWidget(title);
    auto* field = new BigTextField(prompt, text, 22, {}, stack);
    field->setAccessibleName(label);
    // The name is set on the inner line edit as well as the wrapper, since keyboard focus lands on
    // the inner one and assistive tools read the name from there.
    field->field()->setAccessibleName(label);
    field->setMaximumWidth(420);
    layout->addWidget(field);
    stack->setMaximumWidth(420);
    into->addWidget(stack);
    if (labelOut)
        *labelOut = title;
    return field;
}

/// Drops a step's previous content from its column and makes `content` a
/// fresh, empty widget of `host` with a column of `spacing`; the caller
/// places it. Answers the new column.
QVBoxLayout* freshContent(QWidget* host, QWidget*& content, int spacing)
{
    // The old content is deleted later, not at once, because a rebuild can start inside a signal
    // of one of its own children, for example when a confirmed code changes the account. Until the
    // event loop deletes it, it must be out of the layout and hidden, or old and new content would
    // show together. Pointers to its children are stale from here on, and the caller has to reset
    // them.
    if (content) {
        host->layout()->removeWidget(content);
        content->hide();
        content->deleteLater();
    }
    content = new QWidget(host);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    return column;
}

} // namespace detail_JourneySteps

using namespace detail_JourneySteps;

// ---- account -------------------------------------------------------------------

JourneyAccountStep::JourneyAccountStep(MakerAccountModel& account, QString email, QString code,
                                       std::function<void(const QString&)> confirm, QWidget* parent)
    : QWidget(parent), m_account(&account), m_email(std::move(email)), m_code(std::move(code)),
      m_confirm(std::move(confirm))
{
    setObjectName(QStringLiteral("journeyAccountStep"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(22);
    // The problem label has to exist before rebuild() runs, which fills it and puts it in the
    // layout. It is a child of the step rather than of the content, so it survives each rebuild.
    m_problem = detail_JourneySteps::problemLabel(this);
    rebuild();
    account.connectAccountChanges(this, [this] { follow(); });
}

// Runs on every account change, but rebuilds only when the phase is a different one. Changes
// within a phase, such as busy going on and off, touch existing widgets, so the cursor and focus
// stay in the field being typed in.
void JourneyAccountStep::follow()
{
    if (!m_account)
        return;
    // Signed in wins over a pending email, and a pending email over the address form. rebuild()
    // tests in the same order; the two must agree, or m_phase would differ from the phase found
    // here and each change would rebuild the page.
    const Phase now = m_account->accountReading().signedIn() ? Phase::signedIn
        : m_account->accountReading().pendingEmail           ? Phase::codeSent
                                                             : Phase::address;
    if (now != m_phase || !m_content)
        rebuild();
    // Which of these widgets exist depends on the phase: the boxes and the resend link are there
    // only while a code is awaited, hence the null checks.
    const bool busy = m_account->accountReading().busy;
    if (m_boxes)
        m_boxes->setEnabled(!busy);
    if (m_resend)
        m_resend->setEnabled(!busy);
    showProblem(m_problem, m_account->accountReading().problem);
}

// Builds the content for the account's current phase and records that phase for follow(). Fields
// are refilled from m_email and m_code, so a return to an earlier phase shows what was typed
// before.
void JourneyAccountStep::rebuild()
{
    auto* layout = static_cast<QVBoxLayout*>(this->layout());
    QVBoxLayout* content = detail_JourneySteps::freshContent(this, m_content, 22);
    // The old widgets are about to be deleted. follow(), setCode() and resend() take a null
    // pointer to mean that the phase has no such widget.
    m_emailField = nullptr;
    m_boxes = nullptr;
    m_resend = nullptr;
    if (!m_account)
        return;
    const bool busy = m_account->accountReading().busy;
    if (m_account->accountReading().signedIn()) {
        m_phase = Phase::signedIn;
        // The email is dereferenced unchecked, so signedIn() must imply that one is set.
        auto* row = new JourneyRow(*m_account->accountReading().email, std::nullopt,
                                   new StatusPill(QStringLiteral("Angemeldet"), StatusPill::Style::ok), m_content);
        row->setMaximumWidth(560);
        content->addWidget(row);
    } else if (const std::optional<QString> pending = m_account->accountReading().pendingEmail) {
        m_phase = Phase::codeSent;
        content->addWidget(
            new JourneyLine(QStringLiteral("Der Code ist an ") + *pending + QStringLiteral(" unterwegs."), m_content));
        m_boxes = new CodeBoxes(m_code, m_content);
        m_boxes->setEnabled(!busy);
        // The boxes report a full code again on every keystroke that leaves
        // it full (a seventh digit); the code is confirmed only when typing
        // has just made it full.
        auto justFilled = std::make_shared<bool>(false);
        // The two handlers share one flag, owned by their lambdas, and every rebuild makes a new
        // one. Typing the sixth digit sends codeChanged, which sets the flag, then completed,
        // which uses it up and confirms once. A seventh digit sends completed alone, finds the
        // flag false and confirms nothing. This depends on codeChanged arriving before completed.
        connect(m_boxes, &CodeBoxes::codeChanged, this, [this, justFilled](const QString& typed) {
            // Stored before the signal goes out, so a host that answers by calling setCode() with
            // the same text is stopped by the comparison there.
            m_code = typed;
            *justFilled = true;
            emit codeChanged(typed);
        });
        connect(m_boxes, &CodeBoxes::completed, this, [this, justFilled](const QString& complete) {
            // The flag is read and cleared before m_confirm runs, because confirming can change
            // the account and bring control back into this step.
            const bool fresh = *justFilled;
            *justFilled = false;
            if (fresh && m_confirm)
                m_confirm(complete);
        });
        content->addWidget(m_boxes, 0, Qt::AlignLeft);
        m_resend = new LinkButton(QStringLiteral("Neuen Code schicken"), false, m_content);
        m_resend->setEnabled(!busy);
        connect(m_resend, &QAbstractButton::clicked, this, &JourneyAccountStep::resend);
        content->addWidget(m_resend, 0, Qt::AlignLeft);
    } else {
        m_phase = Phase::address;
        content->addWidget(
            new JourneyLine(QStringLiteral("Kein Passwort: Du bekommst einen Code per Mail."), m_content));
        // Return does nothing here: the host's own button sends the code.
        m_emailField = new BigTextField(QStringLiteral("name@beispiel.de"), m_email, 24, {}, m_content);
        m_emailField->setAccessibleName(QStringLiteral("E-Mail"));
        m_emailField->field()->setAccessibleName(QStringLiteral("E-Mail"));
        // These hints steer input methods such as on-screen keyboards. They don't validate, and
        // this step hands on whatever was typed.
        m_emailField->field()->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase);
        m_emailField->setMaximumWidth(420);
        connect(m_emailField, &BigTextField::textEdited, this, [this](const QString& typed) {
            m_email = typed;
            emit emailChanged(typed);
        });
        content->addWidget(m_emailField);
    }
    // The content goes in at the top and the problem label is added again below it. Adding a
    // widget that the layout already holds moves it, so the label stays in the layout once,
    // however often this runs.
    layout->insertWidget(0, m_content);
    showProblem(m_problem, m_account->accountReading().problem);
    layout->addWidget(m_problem);
}

// Lets the host put a code in from outside. An unchanged code returns early, which ends the round
// trip when codeChanged leads back here, and leaves the boxes alone while the user is typing.
void JourneyAccountStep::setCode(const QString& code)
{
    if (code == m_code)
        return;
    m_code = code;
    if (m_boxes)
        m_boxes->setCode(code);
}

// Asks for a new code for the pending address and drops what was typed, as that belonged to the
// earlier code. Does nothing while the account is busy or when no address is pending.
void JourneyAccountStep::resend()
{
    if (!m_account || m_account->accountReading().busy)
        return;
    // This is a copy, so the request below uses the address that was checked here even if a
    // codeChanged listener changes the account in between.
    const std::optional<QString> pending = m_account->accountReading().pendingEmail;
    if (!pending)
        return;
    // Cleared before the boxes and the signal, so anyone who reads the code or hands it back
    // through setCode() already meets the empty one.
    m_code.clear();
    if (m_boxes)
        m_boxes->setCode(QString());
    emit codeChanged(m_code);
    // The account records its own failures in its problem text.
    m_account->requestCode(*pending);
}

// ---- card ----------------------------------------------------------------------

QString JourneyCardStep::missingLine(qint64 missing)
{
    // Zero and one need wording of their own, as German uses the singular for one: 1 gives "1
    // Datei gibt es", 2 falls through to "2 Dateien gibt es". Larger counts are formatted by
    // GermanFormat.
    if (missing == 0)
        return QStringLiteral("Alles schon in der Bibliothek.");
    if (missing == 1)
        return QStringLiteral("1 Datei gibt es nur auf der Karte.");
    return kelvast::GermanFormat::number(missing) + QStringLiteral(" Dateien gibt es nur auf der Karte.");
}

// With a model, there are three pages. A session gives the copying sentence and a row for that
// card; a finished step without a session gives only the sentence about the library; an unfinished
// one without a session gives the copying sentence and the hint to insert a card. Without a model
// the session is dropped, so no code below can use one without the other.
JourneyCardStep::JourneyCardStep(CardSessionModel* cards, CardSession* session, bool isDone, QWidget* parent)
    : QWidget(parent), m_cards(cards), m_session(cards ? session : nullptr),
      m_line(new JourneyLine(isDone && !session
                                 ? QStringLiteral("In deiner Bibliothek liegen schon Aufnahmen. Jede neue Karte steht "
                                                  "auf „Heute“.")
                                 : QStringLiteral("Quorvel kopiert die Karte in die Bibliothek, prüft jede Datei und "
                                                  "sagt, wann sie frei ist. Gelöscht wird nichts."),
                             this))
{
    setObjectName(QStringLiteral("journeyCardStep"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(18);
    layout->addWidget(m_line);
    if (m_session) {
        // The zero text is a placeholder. A JourneyRow has a detail label only if it is built with
        // a detail, and update() needs that label to write the real count into.
        m_row = new JourneyRow(cards->setupCardLine(*session).name, missingLine(0),
                               new StatusPill(QStringLiteral("Steckt"), StatusPill::Style::running), this);
        m_row->setMaximumWidth(560);
        layout->addWidget(m_row);
        cards->followCardSession(session, this, [this] { update(); });
        // Replaces the placeholder right away instead of leaving it until the session next
        // changes.
        update();
    } else if (!isDone) {
        m_hint = new QWidget(this);
        m_hint->setObjectName(QStringLiteral("hint"));
        auto* hint = new QHBoxLayout(m_hint);
        hint->setContentsMargins(0, 0, 0, 0);
        hint->setSpacing(8);
        hint->addWidget(symbolLabel(QStringLiteral("sdcard"), Palette::ink(), 16, m_hint));
        QLabel* text = makeLabel(QStringLiteral("Steck eine Karte ein. Jede Karte steht danach auf „Heute“."),
                                 Font::text(14, Font::Weight::medium), Palette::ink(), m_hint);
        text->setObjectName(QStringLiteral("hintText"));
        hint->addWidget(text);
        hint->addStretch(1);
        layout->addWidget(m_hint);
    }
}

// Refreshes the count of files that are only on the card. Within this class the name hides
// QWidget::update(), so a plain update() call lands here and schedules no repaint by itself; a
// repaint has to be asked for as QWidget::update().
void JourneyCardStep::update()
{
    if (!m_cards || !m_session || !m_row || !m_row->detailLabel())
        return;
    m_row->detailLabel()->setText(missingLine(m_cards->setupCardLine(*m_session).missing));
}

// ---- iPhone --------------------------------------------------------------------

QString JourneyPhoneStep::lineText()
{
    return QStringLiteral("Gib den Code am iPhone in Quorvel unter Aufträge › Koppeln ein. Dann übernimmt der ")
        + kelvast::PlatformWords::word(QStringLiteral("Mac"))
        + QStringLiteral(", was du unterwegs an Aufträgen änderst.");
}

JourneyPhoneStep::JourneyPhoneStep(PhonePairingModel* model, QWidget* parent)
    : QWidget(parent), m_model(model), m_codeLabel(new QLabel(this)), m_symbol(new QLabel(this)),
      m_contact(makeLabel(QString(), Font::text(13), Palette::inkMuted(), this)),
      m_problem(detail_JourneySteps::problemLabel(this))
{
    setObjectName(QStringLiteral("journeyPhoneStep"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(18);
    layout->addWidget(new JourneyLine(lineText(), this));

    QFont codeFont = Font::figures(30, Font::Weight::semibold);
    m_codeLabel->setObjectName(QStringLiteral("code"));
    m_codeLabel->setFont(codeFont);
    m_codeLabel->setAlignment(Qt::AlignCenter);
    m_codeLabel->setMaximumWidth(420);
    m_codeLabel->setContentsMargins(0, 18, 0, 18);
    m_codeLabel->setAutoFillBackground(false);
    // The selector matches the object name set above, so renaming the label loses the background.
    // The sheet sets no text colour, which leaves load() free to choose it through the palette.
    m_codeLabel->setStyleSheet(
        QStringLiteral("QLabel#code { background: %1; border-radius: 16px; }").arg(Palette::css(Palette::well())));
    layout->addWidget(m_codeLabel);

    auto* contact = new QWidget(this);
    contact->setObjectName(QStringLiteral("contact"));
    auto* row = new QHBoxLayout(contact);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    m_symbol->setParent(contact);
    // updateContact() sets the accessible name on this label's parent, so the label must be a
    // direct child of the contact widget before load() runs below.
    m_contact->setParent(contact);
    row->addWidget(m_symbol);
    row->addWidget(m_contact);
    row->addStretch(1);
    layout->addWidget(contact);
    layout->addWidget(m_problem);

    // Only the last contact is followed live. The code itself is read again in load(), at
    // construction and each time the page is shown.
    if (model)
        model->connectWorkbenchLastPhoneChanges(this, [this] { updateContact(); });
    load();
}

// Show events also come when a minimised window is restored, so load() has to stand being run any
// number of times.
void JourneyPhoneStep::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    load();
}

void JourneyPhoneStep::load()
{
    // Starts from an empty code, so a missing model or key ends in the muted dashes and not in the
    // code of an earlier reading.
    m_code.clear();
    std::optional<std::int32_t> failure;
    if (m_model) {
        if (const auto key = m_model->workbenchKey())
            m_code = key->display();
        // The failure is shown on its own account, whether or not a key came back; without a model
        // there is neither.
        failure = m_model->workbenchKeyFailure();
    }
    const bool shown = !m_code.isEmpty();
    m_codeLabel->setText(shown ? m_code : QStringLiteral("––––"));
    QPalette colours = m_codeLabel->palette();
    // WindowText is the role QLabel draws its text with. The other colours of the label's palette
    // are kept as they are.
    colours.setColor(QPalette::WindowText, shown ? Palette::ink() : Palette::inkMuted());
    m_codeLabel->setPalette(colours);
    // Built from the code rather than from the visible text, so the placeholder dashes are not
    // passed on as if they were one.
    m_codeLabel->setAccessibleName(PhonePairingSheet::spelled(m_code));
    showProblem(m_problem, failure ? std::optional(PhonePairingSheet::keychainProblem(*failure)) : std::nullopt);
    updateContact();
}

// The wording is relative to the current time but is worked out only here, when the last contact
// changes or load() runs. It does not move on by itself while the page stays open.
void JourneyPhoneStep::updateContact()
{
    const std::optional<QDateTime> last = m_model ? m_model->workbenchLastPhone() : std::nullopt;
    m_hasContact = last.has_value();
    const QString symbol = m_hasContact ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("iphone");
    m_symbol->setPixmap(Symbols::icon(symbol, m_hasContact ? Palette::ok() : Palette::inkMuted(), 16).pixmap(16, 16));
    m_symbol->setProperty("symbol", symbol);
    const QString line = PhonePairingSheet::lastContactLine(last, QDateTime::currentDateTime());
    m_contact->setText(line);
    // The whole line gets the sentence as its name, so the symbol beside it needs none.
    m_contact->parentWidget()->setAccessibleName(line);
}

// ---- brand ---------------------------------------------------------------------

QString JourneyBrandStep::lineText()
{
    return QStringLiteral("Eine Marke ist dein Auftritt: Name, Instagram und Rhythmus. Postplan und Claude planen für "
                          "sie.");
}

QString JourneyBrandStep::notConnectedHint()
{
    return QStringLiteral("Melde dich bei Instagram an. Danach postet Quorvel zur Uhrzeit, auch wenn der ")
        + kelvast::PlatformWords::word(QStringLiteral("Mac")) + QStringLiteral(" zu ist.");
}

// Boils the publishing state down to what one brand's row shows, from its arguments alone. If
// another brand is the busy one, this brand is not busy. Without access, or without a connection
// for this brand, it counts as not connected, and no mismatch is looked for because there is no
// account to compare the handle with. The failure is passed through in either case.
JourneyBrandStep::Connection JourneyBrandStep::connection(const BrandProfile& brand, const QString& handle,
                                                          const std::optional<PublishAccess>& access,
                                                          const std::optional<QUuid>& busy,
                                                          const std::optional<QString>& failure)
{
    Connection shown;
    shown.busy = busy && *busy == brand.id;
    const std::optional<PublishAccess::Connection> connected =
        access ? access->connection(brand.id) : std::optional<PublishAccess::Connection>();
    shown.connected = connected.has_value();
    if (connected)
        shown.mismatch = kelvast::publish::InstagramConnection::mismatch(handle, *connected);
    shown.failure = failure;
    return shown;
}

JourneyBrandStep::JourneyBrandStep(BrandSetupModel* brands, QString name, QString handle,
                                   std::optional<BrandProfile> brand, QWidget* parent)
    : QWidget(parent), m_publish(brands), m_name(std::move(name)), m_handle(std::move(handle)),
      m_brand(std::move(brand))
{
    setObjectName(QStringLiteral("journeyBrandStep"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    rebuild();
    if (brands)
        brands->connectInstagramChanges(this, [this] { follow(); });
}

// An equal brand returns early, since a rebuild would replace the field the user may be typing in.
// A brand that has gained a handle moves the page from the form to the connection row.
void JourneyBrandStep::setBrand(const std::optional<BrandProfile>& brand)
{
    if (brand == m_brand)
        return;
    m_brand = brand;
    rebuild();
}

// Answers the pill that is showing, or null while the spinner runs or a form is up. isVisibleTo()
// asks whether the pill would show if this step did, so the answer also holds before the window is
// on screen, where isVisible() would be false.
StatusPill* JourneyBrandStep::pill() const
{
    if (m_onPill && m_onPill->isVisibleTo(this))
        return m_onPill;
    if (m_offPill && m_offPill->isVisibleTo(this))
        return m_offPill;
    return nullptr;
}

// Picks one of three layouts. No brand gives the name and Instagram fields; a brand whose handle
// is missing or empty gives the Instagram field alone; a brand with the handle "studio" gives the
// connection row with "@studio". The sign is added here, so the handle is expected without it.
void JourneyBrandStep::rebuild()
{
    auto* layout = static_cast<QVBoxLayout*>(this->layout());
    QVBoxLayout* content = detail_JourneySteps::freshContent(this, m_content, 20);
    m_nameField = nullptr;
    m_handleField = nullptr;
    m_handleLabel = nullptr;
    m_row = nullptr;
    m_spinner = nullptr;
    m_offPill = nullptr;
    m_onPill = nullptr;
    m_mismatch = nullptr;
    m_failure = nullptr;
    m_hint = nullptr;
    layout->addWidget(m_content);

    const std::optional<QString> brandHandle =
        m_brand ? m_brand->handle(kelvast::tasks::Platform::instagram) : std::nullopt;
    if (m_brand && brandHandle && !brandHandle->isEmpty()) {
        m_mode = Mode::connection;
        // The spinner and both pills sit side by side without spacing, and follow() shows exactly
        // one. Hidden widgets take no room, so the row looks as if it had a single trailing
        // control. The container has no parent yet because JourneyRow takes it in.
        auto* trailing = new QWidget;
        auto* states = new QHBoxLayout(trailing);
        states->setContentsMargins(0, 0, 0, 0);
        states->setSpacing(0);
        m_spinner = new ActivitySpinner(16, trailing);
        m_offPill = new StatusPill(QStringLiteral("Nicht verbunden"), StatusPill::Style::neutral);
        m_onPill = new StatusPill(QStringLiteral("Verbunden"), StatusPill::Style::ok);
        states->addWidget(m_spinner);
        states->addWidget(m_offPill);
        states->addWidget(m_onPill);
        m_row = new JourneyRow(m_brand->name, QStringLiteral("@") + *brandHandle, trailing, m_content);
        m_row->setMaximumWidth(560);
        content->addWidget(m_row);
        m_mismatch = detail_JourneySteps::problemLabel(m_content);
        m_mismatch->setObjectName(QStringLiteral("mismatch"));
        content->addWidget(m_mismatch);
        m_failure = detail_JourneySteps::problemLabel(m_content);
        content->addWidget(m_failure);
        m_hint = new JourneyLine(notConnectedHint(), m_content);
        m_hint->setObjectName(QStringLiteral("hint"));
        content->addWidget(m_hint);
        // Must come last: follow() checks only the mode, the brand and the row, then uses the
        // spinner, pills and labels without testing them.
        follow();
        return;
    }

    content->addWidget(new JourneyLine(lineText(), m_content));
    if (!m_brand) {
        m_mode = Mode::newBrand;
        m_nameField = brandField(QStringLiteral("Name"), QStringLiteral("Deine Marke"), m_name, content, m_content);
        connect(m_nameField, &BigTextField::textEdited, this, [this](const QString& typed) {
            m_name = typed;
            emit nameChanged(typed);
        });
        m_handleField = brandField(QStringLiteral("Instagram"), QStringLiteral("@deinhandle"), m_handle, content,
                                   m_content, &m_handleLabel);
    } else {
        m_mode = Mode::handleOnly;
        m_handleField = brandField(QStringLiteral("Instagram von ") + m_brand->name, QStringLiteral("@deinhandle"),
                                   m_handle, content, m_content, &m_handleLabel);
    }
    // Shared by both forms, as each has set m_handleField by now. The typed handle is kept so that
    // the next rebuild can refill the field.
    connect(m_handleField, &BigTextField::textEdited, this, [this](const QString& typed) {
        m_handle = typed;
        emit handleChanged(typed);
    });
}

// Brings the connection row up to date. While a form is showing there is no row, so a change in
// the Instagram state has nothing to update and returns.
void JourneyBrandStep::follow()
{
    if (m_mode != Mode::connection || !m_brand || !m_row)
        return;
    const QString handle = m_brand->handle(kelvast::tasks::Platform::instagram).value_or(QString());
    const Connection shown = m_publish ? connection(*m_brand, handle, m_publish->access(), m_publish->instagramBusy(),
                                                    m_publish->instagramMessage(m_brand->id))
                                       : Connection{};
    // Busy outranks both pills: a brand that is connected and busy shows just the spinner, and its
    // pill returns once the work ends.
    m_spinner->setVisible(shown.busy);
    m_offPill->setVisible(!shown.busy && !shown.connected);
    m_onPill->setVisible(!shown.busy && shown.connected);
    showProblem(m_mismatch, shown.mismatch);
    showProblem(m_failure, shown.failure);
    // Depends on the connection alone, so the invitation to sign in stays up while a first sign-in
    // is still running.
    m_hint->setVisible(!shown.connected);
}

// ---- Claude --------------------------------------------------------------------

QString JourneyClaudeStep::lineText()
{
    return QStringLiteral("Claude sieht deine Bilder, plant Posts und schreibt Texte. Alles bleibt auf ")
        + kelvast::PlatformWords::word(QStringLiteral("diesem Mac"))
        + QStringLiteral(", Änderungen fragen im Fenster nach.");
}

QString JourneyClaudeStep::copyLabel(Entry entry)
{
    return entry == Entry::code ? QStringLiteral("Befehl kopieren") : QStringLiteral("Eintrag kopieren");
}

// Needs a port and a token that isn't empty, and treats an empty result as none. updateButtons()
// enables a button by the same test that copy() makes, so the two can't disagree about what is
// copyable.
std::optional<QString> JourneyClaudeStep::copyText(Entry entry, const std::optional<quint16>& port,
                                                   const std::optional<QString>& token)
{
    if (!port || !token || token->isEmpty())
        return std::nullopt;
    const kelvast::MCPConnectionFile connection{*port, *token};
    const QString text = entry == Entry::code ? connection.claudeCodeCommand() : connection.claudeDesktopConfig();
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

// Members are initialised in the order the class declares them, whatever the order written here.
// m_status is the parent of m_statusText and has to be declared before it.
JourneyClaudeStep::JourneyClaudeStep(AutomationServerModel* server, QWidget* parent)
    : QWidget(parent), m_automation(server), m_entries(new QWidget(this)),
      m_codeButton(new SecondaryButton(copyLabel(Entry::code))),
      m_desktopButton(new SecondaryButton(copyLabel(Entry::desktop))), m_status(new QWidget(this)),
      m_statusText(makeLabel(QString(), Font::text(13), Palette::inkMuted(), m_status)),
      m_offLine(new JourneyLine(QStringLiteral("Danach kopierst du einen Eintrag für Claude Code oder Claude Desktop."),
                                this)),
      m_problem(detail_JourneySteps::problemLabel(this))
{
    setObjectName(QStringLiteral("journeyClaudeStep"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(18);
    layout->addWidget(new JourneyLine(lineText(), this));

    m_entries->setObjectName(QStringLiteral("entries"));
    m_entries->setMaximumWidth(600);
    auto* entries = new QVBoxLayout(m_entries);
    entries->setContentsMargins(0, 0, 0, 0);
    entries->setSpacing(0);
    m_codeButton->setObjectName(QStringLiteral("copyCommand"));
    m_desktopButton->setObjectName(QStringLiteral("copyConfig"));
    entries->addWidget(new JourneyRow(QStringLiteral("Claude Code"), QStringLiteral("Einmal im Terminal einfügen."),
                                      m_codeButton, m_entries));
    entries->addWidget(new JourneyRow(QStringLiteral("Claude Desktop"),
                                      QStringLiteral("Einstellungen › Entwickler › Konfiguration bearbeiten, einfügen, "
                                                     "Claude neu starten. Braucht Node."),
                                      m_desktopButton, m_entries));
    connect(m_codeButton, &QAbstractButton::clicked, this, [this] { copy(Entry::code); });
    connect(m_desktopButton, &QAbstractButton::clicked, this, [this] { copy(Entry::desktop); });
    // In a row, so that the height is asked for at the width the rows get
    // (a column asks at its own, wider width, and a wrapped detail is cut).
    auto* entriesRow = new QHBoxLayout;
    entriesRow->setContentsMargins(0, 0, 0, 0);
    entriesRow->addWidget(m_entries, 1);
    entriesRow->addStretch(0);
    layout->addLayout(entriesRow);

    m_status->setObjectName(QStringLiteral("status"));
    auto* status = new QHBoxLayout(m_status);
    status->setContentsMargins(0, 0, 0, 0);
    status->setSpacing(8);
    status->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_statusText->setObjectName(QStringLiteral("statusText"));
    makeSelectable(m_statusText);
    status->addWidget(m_statusText, 0, Qt::AlignVCenter);
    status->addStretch(1);
    layout->addWidget(m_status);
    layout->addWidget(m_offLine);
    layout->addWidget(m_problem);

    if (server)
        server->connectAutomationServerChanges(this, [this] { follow(); });
    // Sets the first state from the server's reading; the pill in particular is created nowhere
    // but in follow().
    follow();
}

SecondaryButton* JourneyClaudeStep::copyButton(Entry entry) const
{
    return entry == Entry::code ? m_codeButton : m_desktopButton;
}

void JourneyClaudeStep::copy(Entry entry)
{
    if (!m_automation)
        return;
    // Read now: the port is the one the server listens on at this moment.
    const AutomationServerReading server = m_automation->automationServer();
    const std::optional<QString> text = copyText(entry, server.port, server.token);
    if (!text)
        return;
    kelvast::platform::Clipboard::setText(*text);
    // Remembers the last copied entry by its label, which works because the two labels differ.
    // After "Befehl kopieren" is used, that button reads "Kopiert" and the other keeps its text;
    // copying the other one moves the mark across.
    m_copied = copyLabel(entry);
    updateButtons();
}

void JourneyClaudeStep::updateButtons()
{
    const std::optional<AutomationServerReading> server =
        m_automation ? std::optional(m_automation->automationServer()) : std::nullopt;
    for (const Entry entry : {Entry::code, Entry::desktop}) {
        SecondaryButton* button = copyButton(entry);
        const QString label = copyLabel(entry);
        button->setText(m_copied == label ? QStringLiteral("Kopiert") : label);
        // Both buttons are disabled when there is no server model or no complete port and token.
        // The "Kopiert" text is independent of this and stays on a disabled button.
        button->setEnabled(server && copyText(entry, server->port, server->token).has_value());
        // The new text may need a different width, so the layout is told to ask for the size
        // again.
        button->updateGeometry();
    }
}

// Switches the page between a running server, with the entries and the status line, and a stopped
// one, with the sentence about what comes next. One reading serves the visibility, problem and
// status here, so those parts agree.
void JourneyClaudeStep::follow()
{
    if (!m_automation)
        return;
    const AutomationServerReading server = m_automation->automationServer();
    const bool running = server.running;
    m_entries->setVisible(running);
    m_status->setVisible(running);
    m_offLine->setVisible(!running);
    // A problem is shown only while the server is not running; one reported by a running server is
    // held back.
    showProblem(m_problem, running ? std::nullopt : server.problem);
    updateButtons();

    const std::optional<QDateTime>& contact = server.lastContact;
    const QString pillText = contact ? QStringLiteral("Verbunden") : QStringLiteral("Wartet auf Claude");
    // Server changes can come often, so the pill is replaced only when its text would differ. Its
    // style is given at construction, which is why a change of state makes a new pill instead of
    // relabelling the old one.
    if (!m_pill || m_pill->text() != pillText) {
        // Deleting the widget also takes it out of the layout, and deleting null on the first pass
        // does nothing. The new pill goes back to position 0, in front of the status text.
        delete m_pill;
        m_pill = new StatusPill(pillText, contact ? StatusPill::Style::ok : StatusPill::Style::running);
        m_pill->setParent(m_status);
        static_cast<QHBoxLayout*>(m_status->layout())->insertWidget(0, m_pill, 0, Qt::AlignVCenter);
        // Giving a widget a parent leaves it hidden if that parent is already on screen, so the
        // new pill is shown explicitly.
        m_pill->setVisible(true);
    }
    // With a contact, the time is labelled against the present moment; without one, the line
    // suggests a question to try. It is worked out anew on each call, also when the pill stays the
    // same.
    m_statusText->setText(
        contact ? QStringLiteral("Zuletzt gefragt: ")
                + kelvast::CardRelease::timeLabel(*contact, QDateTime::currentDateTime(), kelvast::Calendar::system())
                : QStringLiteral("Frag Claude: „Was steht in Quorvel an?“"));
}

// ---- post plan -----------------------------------------------------------------

QString JourneyPostPlanStep::sentence()
{
    return QStringLiteral("Plan die neuen Bilder für nächste Woche.");
}

QString JourneyPostPlanStep::lineText(bool claudeOn)
{
    return claudeOn
        ? QStringLiteral("Sag Claude diesen Satz. Claude legt Vorschläge in den Postplan, du gibst sie frei.")
        : QStringLiteral("Im Postplan legst du Posts aus deinen Exporten an. Mit Claude reicht ein Satz.");
}

JourneyPostPlanStep::JourneyPostPlanStep(bool claudeOn, QWidget* parent)
    : QWidget(parent), m_line(new JourneyLine(lineText(claudeOn), this))
{
    setObjectName(QStringLiteral("journeyPostPlanStep"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(18);
    layout->addWidget(m_line);

    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("sentencePanel"));
    panel->setMaximumWidth(600);
    // The selector names this one frame, so the background and rounded corners don't spread to the
    // widgets inside it.
    panel->setStyleSheet(QStringLiteral("QFrame#sentencePanel { background: %1; border-radius: 16px; }")
                             .arg(Palette::css(Palette::well())));
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(20, 18, 20, 18);
    row->setSpacing(16);
    // The quotation marks are for display only: the copy button takes sentence() without them,
    // while text selected by hand can include them.
    m_sentence = makeLabel(QStringLiteral("„") + sentence() + QStringLiteral("“"), Font::text(22, Font::Weight::medium),
                           Palette::ink(), panel);
    m_sentence->setObjectName(QStringLiteral("sentence"));
    m_sentence->setWordWrap(true);
    makeSelectable(m_sentence);
    row->addWidget(m_sentence, 1, Qt::AlignVCenter);
    row->addSpacerItem(new QSpacerItem(8, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_button = new LinkButton(QStringLiteral("Satz kopieren"), false, panel);
    m_button->setObjectName(QStringLiteral("copySentence"));
    m_button->setFont(Font::text(13, Font::Weight::semibold));
    connect(m_button, &QAbstractButton::clicked, this, &JourneyPostPlanStep::copy);
    row->addWidget(m_button, 0, Qt::AlignVCenter);
    layout->addWidget(panel);
}

// Only the explanation above the panel depends on Claude. The sentence and the state of its copy
// button stay as they are.
void JourneyPostPlanStep::setClaudeOn(bool claudeOn)
{
    m_line->setText(lineText(claudeOn));
}

// The button keeps reading "Kopiert" after the first click, as no method here sets it back. It
// stays enabled, and another click copies the sentence again.
void JourneyPostPlanStep::copy()
{
    kelvast::platform::Clipboard::setText(sentence());
    m_copied = true;
    m_button->setText(QStringLiteral("Kopiert"));
    m_button->updateGeometry();
}

} // namespace quorvel
