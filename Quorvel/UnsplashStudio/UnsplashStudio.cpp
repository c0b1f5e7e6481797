/*
 * Frames the Unsplash studio as a window-modal dialog: header, tabs, one scrolling page and a
 * footer with the current message. The service holds the current tab, the messages and the license
 * request; the dialog asks it for changes and redraws when it reports them. A click on a tab thus
 * goes to the service first and comes back as a signal that moves the selection and builds the
 * page. License requests are followed only while the dialog is visible, and showing it picks up
 * one that is already waiting.
 */
#include "Quorvel/UnsplashStudio/UnsplashStudio.h"

#include "Quorvel/Components/Navigation.h"
#include "Quorvel/Design/Buttons.h"
#include "Quorvel/Design/Font.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/TextLines.h"
#include "Quorvel/UnsplashStudio/UnsplashCollectionsView.h"
#include "Quorvel/UnsplashStudio/UnsplashLicenseSheet.h"
#include "Quorvel/UnsplashStudio/UnsplashPhotosView.h"
#include "Quorvel/UnsplashStudio/UnsplashPortfolioView.h"
#include "Quorvel/UnsplashStudio/UnsplashProfileView.h"
#include "Quorvel/UnsplashStudio/UnsplashStudioHeader.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QShortcut>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

namespace quorvel {

UnsplashStudio::UnsplashStudio(UnsplashStudioModel* model, UnsplashService* unsplash, QWidget* parent)
    : QDialog(parent), m_model(model), m_unsplash(unsplash),
      m_later(
          [](int ms, QObject* context, std::function<void()> run) { QTimer::singleShot(ms, context, std::move(run)); })
{
    setObjectName(QStringLiteral("UnsplashStudio"));
    setWindowTitle(QStringLiteral("Unsplash"));
    setWindowModality(Qt::WindowModal);
    setFixedSize(sheetWidth, sheetHeight);
    Palette::fillWithPaper(this);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(12);

    m_header = new UnsplashStudioHeader(model, unsplash, this);
    column->addWidget(m_header);

    // Tab index and UnsplashStudioTab value are converted into each other directly, so tabTitles()
    // has to keep the order of the enum.
    m_tabs = new UnderlineTabs(tabTitles(), m_unsplash ? int(m_unsplash->studioTab()) : 0, this);
    m_tabs->setObjectName(QStringLiteral("unsplashStudioTabs"));
    // Full width: the tabs sit left and their line runs under the whole sheet.
    column->addWidget(m_tabs);

    // The page scrolls with the wheel and the keys; no scroll bars are shown.
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("unsplashStudioScroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    column->addWidget(m_scroll, 1);

    auto* footer = new QHBoxLayout;
    footer->setContentsMargins(0, 0, 0, 0);
    footer->setSpacing(12);
    m_message = new ClampedText(QString(), Font::text(12), Palette::inkMuted(), 2, this);
    m_message->setObjectName(QStringLiteral("unsplashStudioMessage"));
    footer->addWidget(m_message, 1, Qt::AlignVCenter);
    m_done = new SecondaryButton(QStringLiteral("Fertig"), this);
    m_done->setObjectName(QStringLiteral("unsplashStudioDone"));
    footer->addWidget(m_done, 0, Qt::AlignVCenter);
    column->addLayout(footer);

    // Escape is the dialog's own way out; Ctrl+W closes it as well.
    connect(m_done, &QAbstractButton::clicked, this, &QDialog::reject);
    auto* close = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_W), this);
    connect(close, &QShortcut::activated, this, &QDialog::reject);

    connect(m_tabs, &SelectionControl::selectionRequested, this, [this](int index) {
        // The index is checked before it becomes an enum value. The selection is not moved here;
        // that happens when the service reports the new tab.
        if (m_unsplash && index >= 0 && index < tabTitles().size())
            m_unsplash->setStudioTab(UnsplashStudioTab(index));
    });
    if (m_unsplash) {
        connect(m_unsplash, &UnsplashService::studioTabChanged, this, [this] {
            m_tabs->setSelection(int(m_unsplash->studioTab()));
            showTab();
        });
        connect(m_unsplash, &UnsplashService::portfolioMessageChanged, this, &UnsplashStudio::showMessage);
        connect(m_unsplash, &UnsplashService::accountMessageChanged, this, &UnsplashStudio::showMessage);
        connect(m_unsplash, &UnsplashService::licenseRequestChanged, this, &UnsplashStudio::followLicenseRequest);
    }
    // The service signals changes, not its present state, so the first page and message are
    // fetched here.
    showTab();
    showMessage();
}

QStringList UnsplashStudio::tabTitles()
{
    return {QStringLiteral("Portfolio"), QStringLiteral("Deine Fotos"), QStringLiteral("Sammlungen"),
            QStringLiteral("Profil")};
}

// A portfolio message goes before an account message, which shows again once the first is cleared.
// With neither, the line is empty.
QString UnsplashStudio::message(const UnsplashService& unsplash)
{
    if (unsplash.portfolioMessage())
        return *unsplash.portfolioMessage();
    return unsplash.accountMessage().value_or(QString());
}

// Handed to the license sheet when that is created, so it has to be set before a request opens
// one.
void UnsplashStudio::setLater(Later later)
{
    m_later = std::move(later);
}

QWidget* UnsplashStudio::page() const
{
    return m_page.data();
}

UnsplashLicenseSheet* UnsplashStudio::licenseSheet() const
{
    return m_licenseSheet.data();
}

void UnsplashStudio::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A sentence from before the studio was opened is never shown in it.
    if (m_unsplash && !event->spontaneous())
        m_unsplash->clearMessages();
    // A request made while the dialog was hidden was passed over and gets its sheet now.
    followLicenseRequest();
}

void UnsplashStudio::showTab()
{
    // A page is built anew each time its tab becomes current: a selection or
    // unsent input of the page before is gone.
    auto* holder = new QWidget;
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 8);
    layout->setSpacing(0);
    QWidget* page = nullptr;
    // Without a service the portfolio is shown, matching the tab index 0 chosen in the
    // constructor. A further tab needs a case here and a title at the same position in
    // tabTitles().
    switch (m_unsplash ? m_unsplash->studioTab() : UnsplashStudioTab::portfolio) {
    case UnsplashStudioTab::portfolio:
        page = new UnsplashPortfolioView(m_model, m_unsplash, holder);
        break;
    case UnsplashStudioTab::photos:
        page = new UnsplashPhotosView(m_model, m_unsplash, holder);
        break;
    case UnsplashStudioTab::collections:
        page = new UnsplashCollectionsView(m_model, m_unsplash, holder);
        break;
    case UnsplashStudioTab::profile:
        page = new UnsplashProfileView(m_model, m_unsplash, holder);
        break;
    }
    m_page = page;
    layout->addWidget(page);
    layout->addStretch(1);
    // The scroll area destroys the previous holder and its page here, after the new page has been
    // built, so for a moment both pages exist and listen to the service.
    m_scroll->setWidget(holder);
}

void UnsplashStudio::showMessage()
{
    m_message->setText(m_unsplash ? message(*m_unsplash) : QString());
}

// Brings the sheet in line with the request: opens one when a request waits without a sheet, and
// rejects the sheet when its request was withdrawn. If both are there, the open sheet stays.
void UnsplashStudio::followLicenseRequest()
{
    if (!m_unsplash || !isVisible())
        return;
    const bool waiting = m_unsplash->licenseRequest().has_value();
    if (waiting && !m_licenseSheet) {
        m_licenseSheet = new UnsplashLicenseSheet(m_unsplash, m_later, this);
        m_licenseSheet->setAttribute(Qt::WA_DeleteOnClose);
        // Whichever way the sheet goes, the request goes with it; the next
        // request gets a sheet of its own, also before this one is deleted.
        connect(m_licenseSheet, &QDialog::finished, this, [this] {
            // Cleared before the request, because withdrawing the request can lead straight back
            // into this method; with the pointer still set, the sheet would be rejected a second
            // time.
            m_licenseSheet.clear();
            if (m_unsplash)
                m_unsplash->setLicenseRequest(std::nullopt);
        });
        m_licenseSheet->open();
    } else if (!waiting && m_licenseSheet) {
        m_licenseSheet->reject();
    }
}

} // namespace quorvel
