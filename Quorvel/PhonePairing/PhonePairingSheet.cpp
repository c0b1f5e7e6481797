/*
 * Shows the pairing code in a window-modal sheet, copies it concealed to the clipboard and
 * replaces it after a confirmation. Showing the sheet runs load, which reads the key and its
 * failure from the model into m_hasKey, m_code and m_problem. refresh then brings the widgets in
 * line with these members, m_copied and the model's last contact; copying and renewing end in it
 * as well. A null model is allowed and gives a sheet without a code.
 */
#include "Quorvel/PhonePairing/PhonePairingSheet.h"
#include "platform/DesktopHandoff.h"

#include "Quorvel/Design/Buttons.h"
#include "Quorvel/Design/Font.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/Symbols.h"
#include "Quorvel/Design/Text.h"
#include "core/PlatformWords.h"
#include "ingest/CardReleaseBook.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorvel {

namespace {

constexpr int pairingSymbolSide = 16;
// Four en dashes, shown while m_code is empty. They go into the label alone and not into m_code,
// so they cannot be copied as a code.
const QString pairingNoCode = QString(4, QChar(0x2013));

/// The code on its rounded light box.
class PairingCodeBox : public QLabel {
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Palette::well());
        painter.drawRoundedRect(QRectF(rect()), 10, 10);
        // Ended before the base class paints: QLabel opens its own painter on this widget, and Qt
        // allows one active painter per device.
        painter.end();
        QLabel::paintEvent(event);
    }
};

QLabel* pairingSymbolLabel(const QString& name, const QColor& colour, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setPixmap(Symbols::icon(name, colour, pairingSymbolSide).pixmap(pairingSymbolSide, pairingSymbolSide));
    label->setFixedSize(pairingSymbolSide, pairingSymbolSide);
    return label;
}

} // namespace

PhonePairingSheet::Environment PhonePairingSheet::Environment::standard()
{
    Environment environment;
    environment.now = [] { return QDateTime::currentDateTimeUtc(); };
    return environment;
}

// All three texts go in through one arg call, so a "%2" inside the first one would not be taken
// for a placeholder.
QString PhonePairingSheet::keychainProblem(std::int32_t status)
{
    // What went wrong in words (a status number tells the user nothing);
    // the keychain is "die Schlüsselverwaltung" here, so the sentence takes
    // its article.
    return QStringLiteral("%1 Bis die %2 wieder lesbar ist, übernimmt der %3 nichts vom iPhone. Ein neuer Code "
                          "entsteht dabei nicht.")
        .arg(kelvast::platform::DesktopHandoff::keychainProblem(status),
             kelvast::PlatformWords::word(QStringLiteral("Schlüsselbund")),
             kelvast::PlatformWords::word(QStringLiteral("Mac")));
}

QString PhonePairingSheet::lastContactLine(const std::optional<QDateTime>& date, const QDateTime& now,
                                           const kelvast::Calendar& calendar)
{
    if (!date)
        return QStringLiteral("Noch nichts vom iPhone");
    return QStringLiteral("Zuletzt vom iPhone: ") + kelvast::CardRelease::timeLabel(*date, now, calendar);
}

// Puts a space before each character so that a screen reader reads them one by one: "A7K" becomes
// "Code A 7 K". An empty code leaves just "Code".
QString PhonePairingSheet::spelled(const QString& code)
{
    QString text = QStringLiteral("Code");
    for (const QChar character : code) {
        text += QLatin1Char(' ');
        text += character;
    }
    return text;
}

PhonePairingSheet::PhonePairingSheet(PhonePairingModel* model, QWidget* parent, Environment environment)
    : QDialog(parent), m_model(model), m_environment(std::move(environment))
{
    setWindowModality(Qt::WindowModal);
    setObjectName(QStringLiteral("PhonePairingSheet"));
    setWindowTitle(QStringLiteral("iPhone koppeln"));
    setFixedWidth(440);
    Palette::fillWithPaper(this);

    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(24, 24, 24, 24);
    stack->setSpacing(16);

    QLabel* title =
        makeLabel(QStringLiteral("iPhone koppeln"), kerned(Font::text(19, 650.0), -0.3), Palette::ink(), this);
    title->setAccessibleDescription(QStringLiteral("Überschrift"));
    stack->addWidget(title);
    QLabel* instruction = makeLabel(QStringLiteral("Am iPhone unter Aufträge › Koppeln diesen Code eingeben."),
                                    Font::text(14), Palette::ink(), this);
    instruction->setWordWrap(true);
    stack->addWidget(instruction);

    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPixelSize(30);
    mono.setWeight(QFont::DemiBold);
    m_codeLabel = new PairingCodeBox(this);
    m_codeLabel->setTextFormat(Qt::PlainText);
    m_codeLabel->setFont(mono);
    m_codeLabel->setObjectName(QStringLiteral("pairingCode"));
    m_codeLabel->setAlignment(Qt::AlignCenter);
    m_codeLabel->setContentsMargins(18, 18, 18, 18);
    // The code cannot be selected in the label, so copying goes through copy() and its concealed
    // clipboard entry.
    m_codeLabel->setTextInteractionFlags(Qt::NoTextInteraction);
    stack->addWidget(m_codeLabel);

    m_problemRow = new QWidget(this);
    auto* problemLine = new QHBoxLayout(m_problemRow);
    problemLine->setContentsMargins(0, 0, 0, 0);
    problemLine->setSpacing(8);
    problemLine->addWidget(
        pairingSymbolLabel(QStringLiteral("exclamationmark.triangle"), Palette::alert(), m_problemRow), 0,
        Qt::AlignTop);
    m_problemLabel = makeLabel(QString(), Font::text(13), Palette::alert(), m_problemRow);
    m_problemLabel->setWordWrap(true);
    problemLine->addWidget(m_problemLabel, 1);
    stack->addWidget(m_problemRow);

    m_contactRow = new QWidget(this);
    auto* contactLine = new QHBoxLayout(m_contactRow);
    contactLine->setContentsMargins(0, 0, 0, 0);
    contactLine->setSpacing(8);
    m_contactSymbol = new QLabel(m_contactRow);
    // The fixed size keeps the symbol's place; refresh sets the picture, which depends on the last
    // contact.
    m_contactSymbol->setFixedSize(pairingSymbolSide, pairingSymbolSide);
    contactLine->addWidget(m_contactSymbol, 0, Qt::AlignVCenter);
    m_contactLabel = makeLabel(QString(), Font::text(13), Palette::inkMuted(), m_contactRow);
    contactLine->addWidget(m_contactLabel, 1);
    stack->addWidget(m_contactRow);
    // No note that a synchronised keychain pairs the phone already: this
    // desktop keeps the code on this computer only.

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 4, 0, 0);
    buttons->setSpacing(16);
    m_renew = new LinkButton(QStringLiteral("Neuen Code erzeugen …"), false, this);
    buttons->addWidget(m_renew, 0, Qt::AlignVCenter);
    buttons->addStretch(1);
    m_done = new SecondaryButton(QStringLiteral("Fertig"), this);
    buttons->addWidget(m_done, 0, Qt::AlignVCenter);
    m_copy = new PrimaryButton(QStringLiteral("Code kopieren"), this);
    m_copy->setToolTip(QStringLiteral("Liegt verborgen und höchstens zwei Minuten in der Zwischenablage"));
    buttons->addWidget(m_copy, 0, Qt::AlignVCenter);
    stack->addLayout(buttons);

    connect(m_renew, &QAbstractButton::clicked, this, &PhonePairingSheet::askRenew);
    // "Fertig" closes the sheet the same way Escape does, with the rejected result.
    connect(m_done, &QAbstractButton::clicked, this, &QDialog::reject);
    connect(m_copy, &QAbstractButton::clicked, this, &PhonePairingSheet::copy);
    if (m_model)
        m_model->connectWorkbenchLastPhoneChanges(this, [this] { refresh(); });
    // No key has been read yet, so this shows the dashes with copying disabled; showEvent fetches
    // the code.
    refresh();
}

void PhonePairingSheet::showEvent(QShowEvent* event)
{
    // The presenter gives sheets the application's palette; this one stands
    // on paper, so its light code box shows.
    Palette::fillWithPaper(this);
    // Each showing starts afresh.
    m_copied = false;
    // load ends in refresh, which reads m_copied, so the reset has to come first. The text and the
    // height are then settled before the base class handles the event.
    load();
    QDialog::showEvent(event);
}

void PhonePairingSheet::keyPressEvent(QKeyEvent* event)
{
    // Return and the keypad's Enter copy the code. Without a code they are still accepted, so
    // QDialog does not press a default button instead; other keys, Escape among them, go on to
    // QDialog.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (m_copy->isEnabled())
            copy();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void PhonePairingSheet::load()
{
    std::optional<kelvast::tasks::WorkbenchExchange::PairingKey> key;
    if (m_model)
        key = m_model->workbenchKey();
    // Kept apart from the code's text: renewing depends on whether there is a key, copying on
    // whether there is text to copy.
    m_hasKey = key.has_value();
    m_code = key ? key->display() : QString();
    const std::optional<std::int32_t> failure = m_model ? m_model->workbenchKeyFailure() : std::nullopt;
    // Without a failure this clears an earlier problem, so the contact row comes back.
    m_problem = failure ? std::optional(keychainProblem(*failure)) : std::nullopt;
    refresh();
}

void PhonePairingSheet::copy()
{
    if (m_code.isEmpty())
        return;
    // Hands over the bare code, without the spaces and the word "Code" of the spoken form.
    kelvast::platform::Clipboard::copyConcealed(m_code, m_environment.clearing);
    // The button reads "Kopiert" until the next showing or renewal.
    m_copied = true;
    refresh();
}

void PhonePairingSheet::askRenew()
{
    // One question at a time. The box deletes itself on close, so this test needs a pointer that
    // turns null along with it.
    if (m_confirmation)
        return;
    auto* box = new QMessageBox(this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    box->setTextFormat(Qt::PlainText);
    box->setText(QStringLiteral("Neuen Code erzeugen?"));
    box->setInformativeText(QStringLiteral("Das iPhone muss danach den neuen Code eingeben. Bis dahin übernimmt der %1 "
                                           "nichts von dort.")
                                .arg(kelvast::PlatformWords::word(QStringLiteral("Mac"))));
    QPushButton* make = box->addButton(QStringLiteral("Neuen Code erzeugen"), QMessageBox::AcceptRole);
    QPushButton* cancel = box->addButton(QStringLiteral("Abbrechen"), QMessageBox::RejectRole);
    box->setEscapeButton(cancel);
    // Cancel is the default and the Escape button, so a stray key press does not replace a code
    // the phone already uses.
    box->setDefaultButton(cancel);
    connect(make, &QPushButton::clicked, this, &PhonePairingSheet::renew);
    m_confirmation = box;
    // open returns at once; the answer arrives later through the clicked signal, and cancelling
    // changes nothing here.
    box->open();
}

void PhonePairingSheet::renew()
{
    // The model returns the problem as text, or nothing on success. After a failure load is
    // skipped, so the code shown before stays and the problem appears below it.
    m_problem = m_model ? m_model->renewWorkbenchKey() : std::nullopt;
    if (!m_problem)
        load();
    // On success load has already refreshed with the old m_copied, so the refresh below is what
    // turns "Kopiert" back into "Code kopieren".
    m_copied = false;
    refresh();
}

void PhonePairingSheet::refresh()
{
    setLabelColour(m_codeLabel, m_code.isEmpty() ? Palette::inkMuted() : Palette::ink());
    m_codeLabel->setText(m_code.isEmpty() ? pairingNoCode : m_code);
    m_codeLabel->setAccessibleName(spelled(m_code));

    m_problemRow->setVisible(m_problem.has_value());
    m_problemLabel->setText(m_problem.value_or(QString()));
    // The contact row gives way to the problem row, so one of the two is visible.
    m_contactRow->setVisible(!m_problem);
    const std::optional<QDateTime> lastPhone = m_model ? m_model->workbenchLastPhone() : std::nullopt;
    m_contactSymbol->setPixmap(
        Symbols::icon(lastPhone ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("iphone"),
                      lastPhone ? Palette::ok() : Palette::inkMuted(), pairingSymbolSide)
            .pixmap(pairingSymbolSide, pairingSymbolSide));
    // An environment built without a clock falls back to the system time.
    m_contactLabel->setText(
        lastContactLine(lastPhone, m_environment.now ? m_environment.now() : QDateTime::currentDateTimeUtc()));

    m_renew->setEnabled(m_hasKey);
    m_copy->setText(m_copied ? QStringLiteral("Kopiert") : QStringLiteral("Code kopieren"));
    m_copy->setEnabled(!m_code.isEmpty());
    m_copy->updateGeometry();
    // The wrapped problem text needs its height at the fixed width.
    if (layout()) {
        // Rows may just have appeared or gone and texts changed, so the layout is brought up to
        // date before its height is asked for.
        layout()->activate();
        // heightForWidth gives -1 when nothing in the layout depends on the width; the minimum
        // height then decides. The sheet also shrinks again once a problem is gone.
        resize(width(), std::max(heightForWidth(width()), minimumSizeHint().height()));
    }
}

} // namespace quorvel
