#pragma once

// The "Profil" tab of the Unsplash studio: the public profile texts.

#include <QPointer>
#include <QWidget>

namespace quorvel {

class AppModel;
class UnsplashService;

class UnsplashProfileView : public QWidget {
    Q_OBJECT
public:
    UnsplashProfileView(AppModel* model, UnsplashService* unsplash, QWidget* parent = nullptr);

private:
    QPointer<AppModel> m_model;
    QPointer<UnsplashService> m_unsplash;
};

} // namespace quorvel
