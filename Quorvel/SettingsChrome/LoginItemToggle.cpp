#include "Quorvel/SettingsChrome/LoginItemToggle.h"

namespace quorvel {

LoginItemToggle::LoginItemToggle(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("LoginItemToggle"));
    // No autostart entry is written yet: nothing to offer.
    hide();
}

} // namespace quorvel
