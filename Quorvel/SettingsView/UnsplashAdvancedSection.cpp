#include "Quorvel/SettingsView/UnsplashAdvancedSection.h"

#include "Quorvel/AppModel/AppModel.h"

namespace quorvel {

UnsplashAdvancedSection::UnsplashAdvancedSection(AppModel* model, UnsplashService* unsplash, QWidget* parent)
    : QWidget(parent), m_model(model), m_unsplash(unsplash)
{
    setObjectName(QStringLiteral("UnsplashAdvancedSection"));
    // The service keeps no account and no key yet: the section is absent.
    hide();
}

AppModel* UnsplashAdvancedSection::model() const
{
    return m_model;
}

UnsplashService* UnsplashAdvancedSection::unsplash() const
{
    return m_unsplash;
}

} // namespace quorvel
