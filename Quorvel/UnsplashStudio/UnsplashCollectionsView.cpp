#include "Quorvel/UnsplashStudio/UnsplashCollectionsView.h"

#include "Quorvel/AppModel/AppModel.h"
#include "Quorvel/UnsplashService/UnsplashService.h"

namespace quorvel {

UnsplashCollectionsView::UnsplashCollectionsView(AppModel* model, UnsplashService* unsplash, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_unsplash(unsplash)
{
}

} // namespace quorvel
