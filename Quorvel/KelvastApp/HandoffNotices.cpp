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

QPointer<QDialog>& window()
{
    static QPointer<QDialog> shown;
    return shown;
}

} // namespace detail_handoffnotices

void install()
{
    using namespace kelvast::platform;
    DesktopHandoff::setReporter([](DesktopHandoff::Missing, const QString& sentence) {
        if (AppModel* model = AppModel::current())
            model->showToast(sentence, QStringLiteral("exclamationmark.triangle"));
        else
            qWarning("%s", qPrintable(sentence));
    });
    WebAuthSession::setBrowserFailureHandler([](WebAuthSession* session) { showSignInAddress(session); });
}

void showSignInAddress(kelvast::platform::WebAuthSession* session)
{
    using namespace kelvast::platform;
    if (!session)
        return;
    QPointer<QDialog>& shown = detail_handoffnotices::window();
    if (shown)
        shown->close();
    auto* dialog = new QDialog(QApplication::activeWindow());
    dialog->setObjectName(QStringLiteral("SignInAddress"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(QStringLiteral("Anmeldung"));
    auto* column = new QVBoxLayout(dialog);
    column->setContentsMargins(20, 18, 20, 16);
    column->setSpacing(10);
    QLabel* sentence =
        makeLabel(DesktopHandoff::sentence(DesktopHandoff::Missing::browser), Font::text(13), Palette::ink(), dialog);
    sentence->setObjectName(QStringLiteral("SignInAddressSentence"));
    sentence->setWordWrap(true);
    column->addWidget(sentence);
    auto* address = new QLineEdit(session->url(), dialog);
    address->setObjectName(QStringLiteral("SignInAddressField"));
    address->setReadOnly(true);
    address->setAccessibleName(QStringLiteral("Adresse"));
    address->setCursorPosition(0);
    column->addWidget(address);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = new QPushButton(QStringLiteral("Abbrechen"), dialog);
    auto* copy = new QPushButton(QStringLiteral("Adresse kopieren"), dialog);
    copy->setDefault(true);
    buttons->addWidget(cancel);
    buttons->addWidget(copy);
    column->addLayout(buttons);
    dialog->setMinimumWidth(460);

    QPointer<WebAuthSession> guarded(session);
    QObject::connect(copy, &QPushButton::clicked, dialog, [copy, guarded] {
        if (!guarded)
            return;
        Clipboard::setText(guarded->url());
        copy->setText(QStringLiteral("Kopiert"));
    });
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
    QObject::connect(session, &WebAuthSession::ended, dialog, &QDialog::close);
    QObject::connect(session, &QObject::destroyed, dialog, &QDialog::close);
    shown = dialog;
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}

QDialog* signInAddressWindow()
{
    return detail_handoffnotices::window();
}

} // namespace quorvel::HandoffNotices
