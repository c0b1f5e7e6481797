#pragma once

// The Unsplash studio: a fixed sheet over the main window with the header
// (who is connected, the numbers, sync and sign-in), the four tabs, the
// current tab's page in a scroll area and a footer with the service's last
// message and "Fertig". Over itself it shows the licence notice while a
// preparation waits for it.
//
// Everything that outlives the sheet (the tab, the waiting licence request,
// the messages) lives in the Unsplash service; the studio keeps none of it.

#include "Quorvel/UnsplashService/UnsplashService.h"
#include "Quorvel/UnsplashService/UnsplashStudioModel.h"

#include <QDialog>
#include <QPointer>

#include <functional>

class QScrollArea;

namespace quorvel {

class ClampedText;
class SecondaryButton;
class UnderlineTabs;
class UnsplashLicenseSheet;
class UnsplashStudioHeader;

class UnsplashStudio : public QDialog {
    Q_OBJECT
public:
    static constexpr int sheetWidth = 960;
    static constexpr int sheetHeight = 680;
    /// Runs `run` once after `ms` milliseconds unless `context` is gone.
    using Later = std::function<void(int ms, QObject* context, std::function<void()> run)>;

    UnsplashStudio(UnsplashStudioModel* model, UnsplashService* unsplash, QWidget* parent = nullptr);

    /// The tab titles, in the order of `UnsplashStudioTab`.
    static QStringList tabTitles();
    /// The footer's text: the portfolio message, else the account message.
    static QString message(const UnsplashService& unsplash);

    /// The single-shot timer the licence sheet waits with (a QTimer unless
    /// a test sets another).
    void setLater(Later later);

    UnsplashStudioHeader* header() const { return m_header; }
    UnderlineTabs* tabs() const { return m_tabs; }
    QScrollArea* scrollArea() const { return m_scroll; }
    /// The page of the current tab.
    QWidget* page() const;
    ClampedText* messageText() const { return m_message; }
    SecondaryButton* doneButton() const { return m_done; }
    /// The licence notice while it is shown.
    UnsplashLicenseSheet* licenseSheet() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    /// Builds the current tab's page anew.
    void showTab();
    void showMessage();
    /// Shows the licence notice while a preparation waits for it.
    void followLicenseRequest();

    UnsplashStudioModelRef m_model;
    QPointer<UnsplashService> m_unsplash;
    Later m_later;
    UnsplashStudioHeader* m_header = nullptr;
    UnderlineTabs* m_tabs = nullptr;
    QScrollArea* m_scroll = nullptr;
    ClampedText* m_message = nullptr;
    SecondaryButton* m_done = nullptr;
    QPointer<QWidget> m_page;
    QPointer<UnsplashLicenseSheet> m_licenseSheet;
};

} // namespace quorvel
