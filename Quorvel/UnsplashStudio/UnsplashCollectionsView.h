#pragma once

// The "Sammlungen" tab of the Unsplash studio: the signed-in account's collections.

#include <QPointer>
#include <QWidget>

namespace quorvel {

class AppModel;
class UnsplashService;

class UnsplashCollectionsView : public QWidget {
    Q_OBJECT
public:
    UnsplashCollectionsView(AppModel* model, UnsplashService* unsplash, QWidget* parent = nullptr);

private:
    QPointer<AppModel> m_model;
    QPointer<UnsplashService> m_unsplash;
};

} // namespace quorvel
