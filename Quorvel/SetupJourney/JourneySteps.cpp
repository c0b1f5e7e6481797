#include "Quorvel/SetupJourney/JourneySteps.h"

#include "Quorvel/AppModel/AppModel.h"
#include "Quorvel/Brand/Buttons.h"
#include "Quorvel/Brand/Font.h"
#include "Quorvel/Brand/Palette.h"
#include "Quorvel/Brand/Symbols.h"
#include "Quorvel/Brand/Text.h"
#include "Quorvel/CodeBoxes/CodeBoxes.h"
#include "Quorvel/Components/StatusPill.h"
#include "Quorvel/PhonePairing/PhonePairingSheet.h"
#include "Quorvel/Protection/CardSession.h"
#include "Quorvel/SetupJourney/JourneyRows.h"
#include "Quorvel/StepperSheet/RangeInputs.h"

#include "KelvastCloud/MorvaneAccountModel.h"
#include "core/GermanFormat.h"
#include "core/PlatformWords.h"
#include "glance/CardName.h"
#include "ingest/ImportCheck.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace quorvel {

namespace detail_JourneySteps {

/// Error texts of the steps: 13 regular in the alert colour.
QLabel* problemLabel(QWidget* parent)
{
    QLabel* label = makeLabel(QString(), Font::text(13), Palette::alert(), parent);
    label->setObjectName(QStringLiteral("problem"));
    label->setWordWrap(true);
    label->setMaximumWidth(JourneyLine::maximumLineWidth);
    label->setTextFormat(Qt::PlainText);
    label->hide();
    return label;
}

void showProblem(QLabel* label, const std::optional<QString>& problem)
{
    label->setText(problem.value_or(QString()));
    label->setVisible(problem.has_value());
}

QLabel* symbolLabel(const QString& name, const QColor& colour, int side, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setPixmap(Symbols::icon(name, colour, side).pixmap(side, side));
    label->setProperty("symbol", name);
    return label;
}

} // namespace detail_JourneySteps

using namespace detail_JourneySteps;

// ---- account -------------------------------------------------------------------

JourneyAccountStep::JourneyAccountStep(kelvast::MorvaneAccountModel& account, QString email, QString code,
                                       std::function<void(const QString&)> confirm, QWidget* parent)
    : QWidget(parent), m_account(&account), m_email(std::move(email)), m_code(std::move(code)),
      m_confirm(std::move(confirm))
{
    setObjectName(QStringLiteral("journeyAccountStep"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(22);
    m_problem = detail_JourneySteps::problemLabel(this);
    rebuild();
    connect(&account, &kelvast::MorvaneAccountModel::changed, this, &JourneyAccountStep::follow);
}

void JourneyAccountStep::follow()
{
    if (!m_account)
        return;
    const Phase now = m_account->email() && m_account->isSignedIn() ? Phase::signedIn
        : m_account->pendingEmail()                                 ? Phase::codeSent
                                                                    : Phase::address;
    if (now != m_phase || !m_content)
        rebuild();
    const bool busy = m_account->isBusy();
    if (m_boxes)
        m_boxes->setEnabled(!busy);
    if (m_resend)
        m_resend->setEnabled(!busy);
    showProblem(m_problem, m_account->problem());
}

void JourneyAccountStep::rebuild()
{
    auto* layout = static_cast<QVBoxLayout*>(this->layout());
    if (m_content) {
        layout->removeWidget(m_content);
        m_content->hide();
        m_content->deleteLater();
    }
    m_content = new QWidget(this);
    m_emailField = nullptr;
    m_boxes = nullptr;
    m_resend = nullptr;
    auto* content = new QVBoxLayout(m_content);
    content->setContentsMargins(0, 0, 0, 0);
    content->setSpacing(22);
    if (!m_account)
        return;
    const bool busy = m_account->isBusy();
    if (m_account->email() && m_account->isSignedIn()) {
        m_phase = Phase::signedIn;
        auto* row = new JourneyRow(*m_account->email(), std::nullopt,
                                   new StatusPill(QStringLiteral("Angemeldet"), StatusPill::Style::ok), m_content);
        row->setMaximumWidth(560);
        content->addWidget(row);
    } else if (const std::optional<QString> pending = m_account->pendingEmail()) {
        m_phase = Phase::codeSent;
        content->addWidget(
            new JourneyLine(QStringLiteral("Der Code ist an ") + *pending + QStringLiteral(" unterwegs."), m_content));
        m_boxes = new CodeBoxes(m_code, m_content);
        m_boxes->setEnabled(!busy);
        connect(m_boxes, &CodeBoxes::codeChanged, this, [this](const QString& typed) {
            m_code = typed;
            emit codeChanged(typed);
        });
        connect(m_boxes, &CodeBoxes::completed, this, [this](const QString& complete) {
            if (m_confirm)
                m_confirm(complete);
        });
        content->addWidget(m_boxes, 0, Qt::AlignLeft);
        m_resend = new LinkButton(QStringLiteral("Neuen Code schicken"), false, m_content);
        m_resend->setEnabled(!busy);
        connect(m_resend, &QAbstractButton::clicked, this, &JourneyAccountStep::resend);
        content->addWidget(m_resend, 0, Qt::AlignLeft);
    } else {
        m_phase = Phase::address;
        content->addWidget(new JourneyLine(QStringLiteral("Kein Passwort: Du bekommst einen Code per Mail."), m_content));
        // Return does nothing here: the host's own button sends the code.
        m_emailField = new BigTextField(QStringLiteral("name@beispiel.de"), m_email, 24, {}, m_content);
        m_emailField->setAccessibleName(QStringLiteral("E-Mail"));
        m_emailField->field()->setAccessibleName(QStringLiteral("E-Mail"));
        m_emailField->field()->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase);
        m_emailField->setMaximumWidth(420);
        connect(m_emailField, &BigTextField::textEdited, this, [this](const QString& typed) {
            m_email = typed;
            emit emailChanged(typed);
        });
        content->addWidget(m_emailField);
    }
    layout->insertWidget(0, m_content);
    showProblem(m_problem, m_account->problem());
    layout->addWidget(m_problem);
}

void JourneyAccountStep::resend()
{
    if (!m_account || m_account->isBusy())
        return;
    const std::optional<QString> pending = m_account->pendingEmail();
    if (!pending)
        return;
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
    if (missing == 0)
        return QStringLiteral("Alles schon in der Bibliothek.");
    if (missing == 1)
        return QStringLiteral("1 Datei gibt es nur auf der Karte.");
    return kelvast::GermanFormat::number(missing) + QStringLiteral(" Dateien gibt es nur auf der Karte.");
}

JourneyCardStep::JourneyCardStep(CardSession* session, bool isDone, QWidget* parent)
    : QWidget(parent), m_session(session),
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
    if (session) {
        m_row = new JourneyRow(kelvast::CardName::display(session->volume.name), missingLine(0),
                               new StatusPill(QStringLiteral("Steckt"), StatusPill::Style::running), this);
        m_row->setMaximumWidth(560);
        layout->addWidget(m_row);
        connect(session, &CardSession::resultsChanged, this, &JourneyCardStep::update);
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

void JourneyCardStep::update()
{
    if (!m_session || !m_row || !m_row->detailLabel())
        return;
    const kelvast::ImportCheck::Summary summary(m_session->results());
    m_row->detailLabel()->setText(missingLine(summary.missing));
}

// ---- iPhone --------------------------------------------------------------------

QString JourneyPhoneStep::lineText()
{
    return QStringLiteral("Gib den Code am iPhone in Quorvel unter Aufträge › Koppeln ein. Dann übernimmt der ")
        + kelvast::PlatformWords::word(QStringLiteral("Mac"))
        + QStringLiteral(", was du unterwegs an Aufträgen änderst.");
}

JourneyPhoneStep::JourneyPhoneStep(AppModel* model, QWidget* parent)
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
    m_codeLabel->setStyleSheet(QStringLiteral("QLabel#code { background: %1; border-radius: 16px; }")
                                   .arg(Palette::css(Palette::well())));
    layout->addWidget(m_codeLabel);

    auto* contact = new QWidget(this);
    contact->setObjectName(QStringLiteral("contact"));
    auto* row = new QHBoxLayout(contact);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    m_symbol->setParent(contact);
    m_contact->setParent(contact);
    row->addWidget(m_symbol);
    row->addWidget(m_contact);
    row->addStretch(1);
    layout->addWidget(contact);
    layout->addWidget(m_problem);

    if (model)
        connect(model, &AppModel::workbenchLastPhoneChanged, this, &JourneyPhoneStep::updateContact);
    load();
}

void JourneyPhoneStep::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    load();
}

void JourneyPhoneStep::load()
{
    m_code.clear();
    std::optional<std::int32_t> failure;
    if (m_model) {
        if (const auto key = m_model->workbenchKey())
            m_code = key->display();
        failure = m_model->workbenchKeyFailure();
    }
    const bool shown = !m_code.isEmpty();
    m_codeLabel->setText(shown ? m_code : QStringLiteral("––––"));
    QPalette colours = m_codeLabel->palette();
    colours.setColor(QPalette::WindowText, shown ? Palette::ink() : Palette::inkMuted());
    m_codeLabel->setPalette(colours);
    m_codeLabel->setAccessibleName(PhonePairingSheet::spelled(m_code));
    showProblem(m_problem, failure ? std::optional(PhonePairingSheet::keychainProblem(*failure)) : std::nullopt);
    updateContact();
}

void JourneyPhoneStep::updateContact()
{
    const std::optional<QDateTime> last = m_model ? m_model->workbenchLastPhone() : std::nullopt;
    m_hasContact = last.has_value();
    const QString symbol = m_hasContact ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("iphone");
    m_symbol->setPixmap(Symbols::icon(symbol, m_hasContact ? Palette::ok() : Palette::inkMuted(), 16).pixmap(16, 16));
    m_symbol->setProperty("symbol", symbol);
    const QString line = PhonePairingSheet::lastContactLine(last, QDateTime::currentDateTime());
    m_contact->setText(line);
    m_contact->parentWidget()->setAccessibleName(line);
}

} // namespace quorvel
