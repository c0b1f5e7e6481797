/*
 * Turns failed hand-offs to the desktop into something the user sees: a toast, or a small window
 * with an address to copy. install() registers the handlers, which then choose between the two.
 * Both kinds of window come from makeAddressWindow() and are remembered in one static pointer per
 * kind, so a new one closes its predecessor. The sign-in window is also tied to its session in
 * both directions: closing the window cancels the session, and the session's end closes the
 * window.
 */
#include "Quorvel/KelvastApp/HandoffNotices.h"

#include "Quorvel/AppModel/AppModel.h"
#include "Quorvel/Design/Buttons.h"
#include "Quorvel/Design/Font.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/Text.h"
#include "platform/Clipboard.h"
#include "platform/DesktopHandoff.h"
#include "platform/WebAuthSession.h"

#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorvel::HandoffNotices {

namespace detail_handoffnotices {

// The dialogs delete themselves on closing; the QPointer then turns null, so callers never get a
// dangling window.
QPointer<QDialog>& window()
{
    static QPointer<QDialog> shown;
    return shown;
}

QPointer<QDialog>& addressWindow()
{
    static QPointer<QDialog> shown;
    return shown;
}

/// A small window with the sentence, the address to copy, "Adresse
/// kopieren" and a button that closes it (`dismiss`); its parts are named
/// `name` + "Sentence" and `name` + "Field".
struct AddressWindow {
    QDialog* dialog;
    QPushButton* dismiss;
};

// The caller connects `dismiss` itself, because the sign-in window has to do more than close.
AddressWindow makeAddressWindow(const QString& name, const QString& title, const QString& text, const QString& address,
                                const QString& dismissText)
{
    auto* dialog = new QDialog(QApplication::activeWindow());
    dialog->setObjectName(name);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(title);
    auto* column = new QVBoxLayout(dialog);
    column->setContentsMargins(20, 18, 20, 16);
    column->setSpacing(10);
    QLabel* sentence = makeLabel(text, Font::text(13), Palette::ink(), dialog);
    sentence->setObjectName(name + QStringLiteral("Sentence"));
    sentence->setWordWrap(true);
    column->addWidget(sentence);
    auto* field = new QLineEdit(address, dialog);
    field->setObjectName(name + QStringLiteral("Field"));
    field->setReadOnly(true);
    field->setAccessibleName(QStringLiteral("Adresse"));
    // Shows a long address from its beginning instead of its end.
    field->setCursorPosition(0);
    column->addWidget(field);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* dismiss = new QPushButton(dismissText, dialog);
    auto* copy = new QPushButton(QStringLiteral("Adresse kopieren"), dialog);
    // Return copies the address rather than dismissing the window.
    copy->setDefault(true);
    buttons->addWidget(dismiss);
    buttons->addWidget(copy);
    column->addLayout(buttons);
    dialog->setMinimumWidth(460);
    // The address is captured by value since the click comes long after this function has
    // returned.
    QObject::connect(copy, &QPushButton::clicked, dialog, [copy, address] {
        kelvast::platform::Clipboard::setText(address);
        copy->setText(QStringLiteral("Kopiert"));
    });
    return {dialog, dismiss};
}

void show(QDialog* dialog)
{
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}

} // namespace detail_handoffnotices

void install()
{
    using namespace kelvast::platform;
    DesktopHandoff::setReporter([](DesktopHandoff::Missing what, const QString& sentence, const QString& detail) {
        // An address is only of use when it can be copied; everything else
        // says its way on in the sentence.
        if ((what == DesktopHandoff::Missing::webPage || what == DesktopHandoff::Missing::address)
            && !detail.isEmpty()) {
            showAddress(sentence, detail);
            return;
        }
        // Without a running model there is no place for a toast, so the sentence goes to the log.
        if (AppModel* model = AppModel::current())
            model->showToast(sentence, QStringLiteral("exclamationmark.triangle"));
        else
            qWarning("%s", qPrintable(sentence));
    });
    WebAuthSession::setBrowserFailureHandler([](WebAuthSession* session) { showSignInAddress(session); });
}

void showAddress(const QString& sentence, const QString& address)
{
    QPointer<QDialog>& shown = detail_handoffnotices::addressWindow();
    // Deletion after close() is deferred to the event loop, so `shown` can still name the old
    // dialog until it is overwritten below.
    if (shown)
        shown->close();
    const detail_handoffnotices::AddressWindow made = detail_handoffnotices::makeAddressWindow(
        QStringLiteral("OpenAddress"), QStringLiteral("Quorvel"), sentence, address, QStringLiteral("Schließen"));
    QObject::connect(made.dismiss, &QPushButton::clicked, made.dialog, &QDialog::close);
    shown = made.dialog;
    detail_handoffnotices::show(made.dialog);
}

QDialog* addressWindow()
{
    return detail_handoffnotices::addressWindow();
}

void showSignInAddress(kelvast::platform::WebAuthSession* session)
{
    using namespace kelvast::platform;
    if (!session)
        return;
    QPointer<QDialog>& shown = detail_handoffnotices::window();
    // Closing a visible dialog rejects it, so the sign-in belonging to the earlier window is
    // cancelled here as well.
    if (shown)
        shown->close();
    const detail_handoffnotices::AddressWindow made = detail_handoffnotices::makeAddressWindow(
        QStringLiteral("SignInAddress"), QStringLiteral("Anmeldung"),
        DesktopHandoff::sentence(DesktopHandoff::Missing::browser), session->url(), QStringLiteral("Abbrechen"));
    QDialog* dialog = made.dialog;
    QPushButton* cancel = made.dismiss;

    // The session can be gone before the window is, so the button and the rejection both check
    // this pointer first.
    QPointer<WebAuthSession> guarded(session);
    // close() leads to rejected() too, so one press can reach cancel() twice.
    QObject::connect(cancel, &QPushButton::clicked, dialog, [dialog, guarded] {
        if (guarded)
            guarded->cancel();
        dialog->close();
    });
    // Closed by hand: the sign-in is given up as well.
    QObject::connect(dialog, &QDialog::rejected, dialog, [guarded] {
        if (guarded)
            guarded->cancel();
    });
    // The dialog is the receiver, so these connections vanish with it. A session deleted without
    // reporting its end still closes the window through destroyed(), and by then `guarded` is
    // already null.
    QObject::connect(session, &WebAuthSession::ended, dialog, &QDialog::close);
    QObject::connect(session, &QObject::destroyed, dialog, &QDialog::close);
    shown = dialog;
    detail_handoffnotices::show(dialog);
}

QDialog* signInAddressWindow()
{
    return detail_handoffnotices::window();
}

} // namespace quorvel::HandoffNotices
