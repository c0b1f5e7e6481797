#pragma once

// The "Portfolio" tab of the Unsplash studio: the marked photos by where they stand on their way to the Unsplash profile.

#include <QPointer>
#include <QWidget>

namespace quorvel {

class AppModel;
class UnsplashService;

class UnsplashPortfolioView : public QWidget {
    Q_OBJECT
public:
    UnsplashPortfolioView(AppModel* model, UnsplashService* unsplash, QWidget* parent = nullptr);

private:
    QPointer<AppModel> m_model;
    QPointer<UnsplashService> m_unsplash;
};

} // namespace quorvel
