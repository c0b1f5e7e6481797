#pragma once

// The head of the Unsplash studio: who is connected, the headline numbers
// of the last sync and a running sync's progress, and the buttons to open
// the profile on the web site, sync now and sign in.

#include "Quorvel/UnsplashService/UnsplashStudioModel.h"

#include <QPointer>
#include <QWidget>

class QLabel;

namespace quorvel {

class SecondaryButton;
class ToolbarIconButton;
class UnsplashService;

class UnsplashStudioHeader : public QWidget {
    Q_OBJECT
public:
    UnsplashStudioHeader(UnsplashStudioModel* model, UnsplashService* unsplash, QWidget* parent = nullptr);

    /// "Nicht verbunden", or the web site's host with "/@" and the user name,
    /// after the profile's name when a profile is known.
    static QString subtitle(const UnsplashService& unsplash, const QString& host);
    /// The pieces of the numbers line joined by " · "; none without a
    /// snapshot or without its profile numbers.
    static std::optional<QString> numbersLine(const UnsplashService& unsplash);

    QLabel* subtitleLabel() const { return m_subtitle; }
    QLabel* numbersLabel() const { return m_numbers; }
    QLabel* progressLabel() const { return m_progress; }
    ToolbarIconButton* profileButton() const { return m_profileButton; }
    ToolbarIconButton* syncButton() const { return m_syncButton; }
    SecondaryButton* signInButton() const { return m_signIn; }

private:
    void refresh();

    UnsplashStudioModelRef m_model;
    QPointer<UnsplashService> m_unsplash;
    QLabel* m_subtitle = nullptr;
    QLabel* m_numbers = nullptr;
    QLabel* m_progress = nullptr;
    ToolbarIconButton* m_profileButton = nullptr;
    ToolbarIconButton* m_syncButton = nullptr;
    SecondaryButton* m_signIn = nullptr;
};

} // namespace quorvel
