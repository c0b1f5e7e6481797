#include "Quorvel/UnsplashStudio/UnsplashPhotosView.h"

#include "Quorvel/AppModel/AppModel.h"
#include "Quorvel/UnsplashService/UnsplashService.h"

namespace quorvel {

UnsplashPhotosView::UnsplashPhotosView(AppModel* model, UnsplashService* unsplash, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_unsplash(unsplash)
{
}

} // namespace quorvel
