#include "Quorvel/SettingsView/UnsplashSection.h"

#include "Quorvel/AppModel/AppModel.h"

namespace quorvel {

UnsplashSection::UnsplashSection(AppModel* model, UnsplashService* unsplash, QWidget* parent)
    : QWidget(parent), m_model(model), m_unsplash(unsplash)
{
    setObjectName(QStringLiteral("UnsplashSection"));
    // The service keeps no account yet: the section is absent.
    hide();
}

AppModel* UnsplashSection::model() const
{
    return m_model;
}

UnsplashService* UnsplashSection::unsplash() const
{
    return m_unsplash;
}

} // namespace quorvel
