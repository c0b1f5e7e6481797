#pragma once

// The "Deine Fotos" tab of the Unsplash studio: the user's photos on Unsplash with their numbers and where their originals lie.

#include <QPointer>
#include <QWidget>

namespace quorvel {

class AppModel;
class UnsplashService;

class UnsplashPhotosView : public QWidget {
    Q_OBJECT
public:
    UnsplashPhotosView(AppModel* model, UnsplashService* unsplash, QWidget* parent = nullptr);

private:
    QPointer<AppModel> m_model;
    QPointer<UnsplashService> m_unsplash;
};

} // namespace quorvel
