/*
 * Shows either a connect row or a connected row for the Unsplash account, and hides itself when
 * neither stock work nor a user name calls for it. Work setup and username changes rebuild the
 * rows, since they decide which row exists; other account changes only refresh the detail text.
 * The menu is refilled each time it opens, so it follows the sign-in state without a rebuild. Its
 * entries lead to confirmation boxes that share one pointer, so asking a new question first closes
 * the previous one, and the account changes only after the destructive button was clicked.
 */
#include "Quorvel/SettingsView/UnsplashSection.h"

#include "Quorvel/Design/BrandMenu.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/Symbols.h"
#include "Quorvel/SettingsChrome/SettingsRows.h"
#include "Quorvel/SettingsChrome/SettingsSections.h"
#include "Quorvel/SettingsView/UnsplashConnectRow.h"
#include "Quorvel/UnsplashService/UnsplashService.h"
#include "core/WorkSetup.h"
#include "unsplash/UnsplashConfig.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace quorvel {

namespace detail_unsplashsection {

// Both questions end with this sentence. The host is taken from UnsplashService, so the text
// follows the address the service uses.
QString revokeHint()
{
    const QString host = UnsplashService::webHost();
    return QStringLiteral("Den Zugriff ganz entziehen kannst du auf ") + host
        + QStringLiteral(" unter Account › Applications.");
}

} // namespace detail_unsplashsection

UnsplashSection::UnsplashSection(WorkingModeModel* model, MakerAccountModel* account, UnsplashAccountModel* unsplash,
                                 QWidget* parent)
    : QWidget(parent), m_model(model), m_account(account), m_unsplash(unsplash)
{
    setObjectName(QStringLiteral("UnsplashSection"));
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    if (m_model)
        m_model->connectWorkSetupChanges(this, [this] { rebuild(); });
    if (m_unsplash) {
        m_unsplash->connectUsernameChanges(this, [this] { rebuild(); });
        m_unsplash->connectAccountChanges(this, [this] { refreshDetail(); });
    }
    rebuild();
}

WorkingModeModel* UnsplashSection::model() const
{
    return m_model;
}

UnsplashAccountModel* UnsplashSection::unsplash() const
{
    return m_unsplash;
}

bool UnsplashSection::isShown(WorkingModeModel* model, UnsplashAccountModel* unsplash)
{
    // The advanced section calls this too, so both panes agree on whether Unsplash is in use.
    // Stock work without a name gives true, and so does a name such as "mira" without stock work.
    // A null model simply contributes nothing to the decision.
    const bool stock = model && model->workSetup().kinds.contains(kelvast::WorkSetup::Kind::stock);
    return stock || (unsplash && !unsplash->accountReading().username.isEmpty());
}

QString UnsplashSection::connectedDetail(const UnsplashAccountModel& unsplash)
{
    const UnsplashAccountReading reading = unsplash.accountReading();
    const QString name = QStringLiteral("@") + reading.username;
    // A missing key takes precedence over the status line. For user "mira" without an effective
    // key the result is "@mira · Access Key fehlt, steht unter Erweitert"; with one, the status
    // line follows the name instead.
    if (kelvast::unsplash::UnsplashConfig::effectiveAccessKey(reading.storedAccessKey).isEmpty())
        return name + QStringLiteral(" · Access Key fehlt, steht unter Erweitert");
    return name + QStringLiteral(" · ") + reading.statusLine;
}

void UnsplashSection::rebuild()
{
    // The old rows go once the event that changed them is over: the change
    // may come from the connect row itself, in the middle of its action.
    if (m_section) {
        m_layout->removeWidget(m_section);
        m_section->hide();
        m_section->deleteLater();
    }
    // These pointers are plain, not self-clearing, and refer to children of the section just
    // scheduled for deletion. Resetting them keeps the accessors and refreshDetail() away from the
    // old widgets.
    m_section = nullptr;
    m_connected = nullptr;
    m_open = nullptr;
    m_more = nullptr;
    m_menu = nullptr;
    m_connect = nullptr;

    if (!isShown(m_model, m_unsplash)) {
        // A question left open would ask about an account this section no longer shows.
        if (m_question)
            m_question->close();
        hide();
        return;
    }
    m_section = new SettingsSection(std::nullopt,
                                    QStringLiteral("Quorvel lädt nichts zu Unsplash hoch und ist nicht mit Unsplash "
                                                   "verbunden."),
                                    this);
    m_layout->addWidget(m_section);

    if (m_unsplash->accountReading().username.isEmpty()) {
        // With no user name left there is nothing to disconnect, so an open question is closed
        // before the connect row appears.
        if (m_question)
            m_question->close();
        m_connect = m_section->add(new UnsplashConnectRow(m_account, m_unsplash));
    } else {
        auto* controls = new QWidget;
        auto* row = new QHBoxLayout(controls);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(6);
        m_open = new SettingsButton(QStringLiteral("Öffnen …"), false, controls);
        m_open->setObjectName(QStringLiteral("unsplashOpen"));
        connect(m_open, &QAbstractButton::clicked, this, [this] {
            if (m_unsplash)
                m_unsplash->openStudio(std::nullopt);
        });
        row->addWidget(m_open, 0, Qt::AlignVCenter);
        m_more = new QToolButton(controls);
        m_more->setObjectName(QStringLiteral("unsplashMore"));
        m_more->setAutoRaise(true);
        m_more->setIcon(Symbols::icon(QStringLiteral("ellipsis.circle"), Palette::inkMuted(), 16));
        m_more->setAccessibleName(QStringLiteral("Mehr zu Unsplash"));
        m_more->setToolTip(QStringLiteral("Mehr zu Unsplash"));
        // InstantPopup opens the menu on the press itself; the button has no action of its own.
        m_more->setPopupMode(QToolButton::InstantPopup);
        m_more->setStyleSheet(QStringLiteral("QToolButton { border: none; } "
                                             "QToolButton::menu-indicator { image: none; width: 0px; }"));
        m_more->setCursor(Qt::PointingHandCursor);
        m_menu = new BrandMenu(m_more);
        m_more->setMenu(m_menu);
        connect(m_menu, &QMenu::aboutToShow, this, &UnsplashSection::fillMenu);
        // Filling once now gives moreMenu() its entries before the menu has been opened for the
        // first time.
        fillMenu();
        row->addWidget(m_more, 0, Qt::AlignVCenter);
        m_connected = m_section->add(
            new PlaceRow(QStringLiteral("Unsplash"), connectedDetail(*m_unsplash), std::nullopt, controls));
        m_connected->setObjectName(QStringLiteral("UnsplashConnectedRow"));
    }
    show();
}

void UnsplashSection::refreshDetail()
{
    // m_connected is null while the connect row is shown or the section is hidden, so account
    // changes have no effect here then.
    if (m_connected && m_unsplash)
        m_connected->setDetail(connectedDetail(*m_unsplash));
}

void UnsplashSection::fillMenu()
{
    if (!m_menu)
        return;
    // Clearing first prevents duplicates, as this runs once during the rebuild and again at each
    // opening. A signed-in user gets two entries, anyone else just "Trennen …".
    m_menu->clear();
    if (m_unsplash && m_unsplash->accountReading().signedIn)
        m_menu->addAction(QStringLiteral("Bei Unsplash abmelden …"), this, &UnsplashSection::askSignOut);
    QAction* disconnect = m_menu->addAction(QStringLiteral("Trennen …"), this, &UnsplashSection::askDisconnect);
    BrandMenu::setDestructive(disconnect);
}

void UnsplashSection::askSignOut()
{
    // Closing a visible box emits finished() before close() returns, and that handler resets its
    // own flag. The new flag must therefore be set afterwards, or replacing one sign-out question
    // by another would leave it false.
    if (m_question)
        m_question->close();
    m_confirmsSignOut = true;
    auto* box = new QMessageBox(window());
    box->setObjectName(QStringLiteral("UnsplashSignOutQuestion"));
    // The box deletes itself once closed, and the QPointer m_question then becomes null on its
    // own.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    box->setIcon(QMessageBox::Warning);
    box->setTextFormat(Qt::PlainText);
    box->setWindowTitle(QStringLiteral("Unsplash"));
    box->setText(QStringLiteral("Bei Unsplash abmelden?"));
    box->setInformativeText(QStringLiteral("Zahlen und Portfolio bleiben. Quorvel vergisst die Anmeldung. ")
                            + detail_unsplashsection::revokeHint());
    QPushButton* signOut = box->addButton(QStringLiteral("Abmelden"), QMessageBox::DestructiveRole);
    QPushButton* cancel = box->addButton(QStringLiteral("Abbrechen"), QMessageBox::RejectRole);
    // Cancel is both the escape and the default button, so pressing Escape or Return straight away
    // leaves the sign-in untouched.
    box->setEscapeButton(cancel);
    box->setDefaultButton(cancel);
    // The handler keeps its own copy of the pointer and tests it when the answer arrives, which
    // may be long after the question was opened.
    const UnsplashAccountPointer unsplash = m_unsplash;
    connect(box, &QMessageBox::finished, this, [this, box, signOut, unsplash] {
        m_confirmsSignOut = false;
        if (box->clickedButton() == signOut && unsplash)
            unsplash->signOut();
    });
    m_question = box;
    // open() returns at once, so the answer is handled in the finished() callback and not after
    // this call.
    box->open();
}

void UnsplashSection::askDisconnect()
{
    // The same order as in askSignOut() applies: close the old question, then raise the flag,
    // because the old handler may clear it.
    if (m_question)
        m_question->close();
    m_confirmsDisconnect = true;
    auto* box = new QMessageBox(window());
    box->setObjectName(QStringLiteral("UnsplashDisconnectQuestion"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    box->setIcon(QMessageBox::Warning);
    box->setTextFormat(Qt::PlainText);
    box->setWindowTitle(QStringLiteral("Unsplash"));
    box->setText(QStringLiteral("Von Unsplash trennen?"));
    box->setInformativeText(
        QStringLiteral("Quorvel vergisst Benutzername, Anmeldung und Zahlen. Das Portfolio bleibt. ")
        + detail_unsplashsection::revokeHint());
    QPushButton* disconnect = box->addButton(QStringLiteral("Trennen"), QMessageBox::DestructiveRole);
    QPushButton* cancel = box->addButton(QStringLiteral("Abbrechen"), QMessageBox::RejectRole);
    box->setEscapeButton(cancel);
    box->setDefaultButton(cancel);
    const UnsplashAccountPointer unsplash = m_unsplash;
    connect(box, &QMessageBox::finished, this, [this, box, disconnect, unsplash] {
        m_confirmsDisconnect = false;
        // Closing the box by Escape or from code does not report the destructive button as
        // clicked, so it counts as a refusal.
        if (box->clickedButton() == disconnect && unsplash)
            unsplash->disconnect();
    });
    m_question = box;
    box->open();
}

} // namespace quorvel
