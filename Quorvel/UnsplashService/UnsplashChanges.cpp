// The changes the user makes at Unsplash from the studio: the profile, the
// texts of an own photo and collections.

#include "Quorvel/UnsplashService/UnsplashService.h"

namespace quorvel {

QCoro::Task<> UnsplashService::updateProfile(kelvast::unsplash::UnsplashProfileUpdate)
{
    co_return;
}

QCoro::Task<bool> UnsplashService::updatePhoto(kelvast::unsplash::UnsplashPhotoMetadata, QString)
{
    co_return false;
}

QCoro::Task<> UnsplashService::sendText(kelvast::unsplash::UnsplashPhotoMetadata, kelvast::unsplash::UnsplashOwnPhoto)
{
    co_return;
}

QCoro::Task<> UnsplashService::sendText(kelvast::RelativePath)
{
    co_return;
}

QCoro::Task<> UnsplashService::createCollection(QString, QString, bool)
{
    co_return;
}

QCoro::Task<> UnsplashService::addPhotos(QStringList, kelvast::unsplash::UnsplashCollection)
{
    co_return;
}

QCoro::Task<> UnsplashService::addOnlinePortfolio(kelvast::unsplash::UnsplashCollection)
{
    co_return;
}

} // namespace quorvel
