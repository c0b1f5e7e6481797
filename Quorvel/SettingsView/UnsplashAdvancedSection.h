#pragma once

// The Unsplash section of the advanced pane: the user's own access key and,
// for those whose work is not stock photography, the way to connect. It
// shows nothing until the Unsplash service keeps an account and a key; the
// pane keeps its place, second below Claude and the terminal.

#include <QPointer>
#include <QWidget>

namespace quorvel {

class AppModel;
class UnsplashService;

class UnsplashAdvancedSection : public QWidget {
    Q_OBJECT
public:
    UnsplashAdvancedSection(AppModel* model, UnsplashService* unsplash, QWidget* parent = nullptr);

    AppModel* model() const;
    UnsplashService* unsplash() const;

private:
    QPointer<AppModel> m_model;
    QPointer<UnsplashService> m_unsplash;
};

} // namespace quorvel
