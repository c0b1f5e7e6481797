// Assignment drafts from Unsplash photos: matched library photos become
// the material at once, own photos without one are downloaded first.

#include "Quorvel/UnsplashService/UnsplashService.h"

namespace quorvel {

void UnsplashService::startAssignment(const QList<UnsplashMatch>&) {}

QCoro::Task<> UnsplashService::startAssignment(QList<kelvast::unsplash::UnsplashOwnPhoto>)
{
    co_return;
}

} // namespace quorvel
