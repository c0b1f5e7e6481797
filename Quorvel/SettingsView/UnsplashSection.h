#pragma once

// The Unsplash account rows of the general pane, between the accounts and
// "Unterwegs": connecting the Unsplash account and signing out, each after a
// question. Until the Unsplash service keeps an account the section shows
// nothing; the pane keeps its place.

#include <QPointer>
#include <QWidget>

namespace quorvel {

class AppModel;
class UnsplashService;

class UnsplashSection : public QWidget {
    Q_OBJECT
public:
    UnsplashSection(AppModel* model, UnsplashService* unsplash, QWidget* parent = nullptr);

    AppModel* model() const;
    UnsplashService* unsplash() const;
    /// The disconnect and sign-out questions; both closed at first.
    bool confirmsDisconnect() const { return m_confirmsDisconnect; }
    bool confirmsSignOut() const { return m_confirmsSignOut; }

private:
    QPointer<AppModel> m_model;
    QPointer<UnsplashService> m_unsplash;
    bool m_confirmsDisconnect = false;
    bool m_confirmsSignOut = false;
};

} // namespace quorvel
