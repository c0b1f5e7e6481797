/*
 * Shows the licence notice in a fixed-size, window-modal sheet and lets it go on only once the box
 * is ticked. Confirming takes the waiting photos from the service, records the confirmation,
 * closes the sheet and hands the preparation to the Later function given to the constructor. That
 * last step is tied to the service and not to the sheet, which may be gone by then.
 */
#include "Quorvel/UnsplashStudio/UnsplashLicenseSheet.h"

#include "Quorvel/Design/Buttons.h"
#include "Quorvel/Design/Font.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/Text.h"
#include "Quorvel/UnsplashService/UnsplashService.h"

#include "unsplash/UnsplashChecklist.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace quorvel {

// The Later function must not be empty: confirm() calls it without a test, and an empty
// std::function throws when called.
UnsplashLicenseSheet::UnsplashLicenseSheet(UnsplashService* unsplash, Later later, QWidget* parent)
    : QDialog(parent), m_unsplash(unsplash), m_later(std::move(later))
{
    using namespace kelvast::unsplash;
    setObjectName(QStringLiteral("UnsplashLicenseSheet"));
    setWindowTitle(QStringLiteral("Für Unsplash bereitstellen"));
    setWindowModality(Qt::WindowModal);
    setFixedSize(sheetWidth, sheetHeight);
    Palette::fillWithPaper(this);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(28, 28, 28, 28);
    column->setSpacing(16);
    column->addWidget(makeLabel(QStringLiteral("Für Unsplash bereitstellen"), Font::text(12, Font::Weight::semibold),
                                Palette::inkMuted(), this));
    QLabel* title = makeLabel(UnsplashLicenseNotice::title(), Font::text(28, 650.0), Palette::ink(), this);
    title->setAccessibleDescription(QStringLiteral("Überschrift"));
    column->addWidget(title);
    QLabel* text = makeLabel(UnsplashLicenseNotice::text(), Font::text(14), Palette::ink(), this);
    text->setWordWrap(true);
    column->addWidget(text);
    auto* read = new LinkButton(QStringLiteral("Unsplash-Lizenz lesen"), false, this);
    read->setObjectName(QStringLiteral("unsplashLicenseRead"));
    column->addWidget(read, 0, Qt::AlignLeft);
    m_understood = new QCheckBox(UnsplashLicenseNotice::confirm(), this);
    m_understood->setObjectName(QStringLiteral("unsplashLicenseUnderstood"));
    m_understood->setFont(Font::text(13, Font::Weight::medium));
    column->addWidget(m_understood);
    column->addStretch(1);

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    auto* cancel = new LinkButton(QStringLiteral("Abbrechen"), false, this);
    cancel->setObjectName(QStringLiteral("unsplashLicenseCancel"));
    buttons->addWidget(cancel, 0, Qt::AlignVCenter);
    buttons->addStretch(1);
    m_prepare = new PrimaryButton(QStringLiteral("Bereitstellen …"), this);
    m_prepare->setObjectName(QStringLiteral("unsplashLicensePrepare"));
    // The box starts unticked and toggled fires only on a change, so the matching disabled state
    // is set here.
    m_prepare->setEnabled(false);
    buttons->addWidget(m_prepare, 0, Qt::AlignVCenter);
    column->addLayout(buttons);

    connect(read, &QAbstractButton::clicked, this, [this] {
        if (m_unsplash)
            m_unsplash->openWebPage(QUrl(UnsplashLicenseNotice::url(UnsplashService::webBase())));
    });
    connect(m_understood, &QCheckBox::toggled, m_prepare, &QWidget::setEnabled);
    connect(cancel, &QAbstractButton::clicked, this, &QDialog::reject);
    connect(m_prepare, &QAbstractButton::clicked, this, &UnsplashLicenseSheet::confirm);
}

void UnsplashLicenseSheet::keyPressEvent(QKeyEvent* event)
{
    // Return is the prepare button's, and only while it is enabled.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (m_prepare->isEnabled())
            confirm();
        // Returns even while the button is disabled, which keeps the key from QDialog's own
        // handling of default buttons.
        return;
    }
    QDialog::keyPressEvent(event);
}

void UnsplashLicenseSheet::confirm()
{
    // With the service gone nothing can be recorded, so the sheet stays open.
    if (!m_understood->isChecked() || !m_unsplash)
        return;
    // Copied before confirmLicense(), so the list no longer depends on what the service does with
    // its request. No request gives an empty list.
    const QList<kelvast::RelativePath> waiting = m_unsplash->licenseRequest().value_or(QList<kelvast::RelativePath>());
    m_unsplash->confirmLicense();
    accept();
    // The preparation is the service's: it goes on after the sheet has gone,
    // also when the studio closes meanwhile.
    QPointer<UnsplashService> unsplash = m_unsplash;
    // The service is the context, so closing the sheet does not cancel the run. The lambda
    // captures only its own copies and never this.
    m_later(prepareDelayMs, m_unsplash, [unsplash, waiting] {
        if (unsplash)
            unsplash->prepare(waiting);
    });
}

} // namespace quorvel
