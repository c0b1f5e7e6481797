#include "Quorvel/ViewerBars/ViewerMenus.h"

#include <QMenu>

namespace quorvel {

int UnsplashMarkMenuItems::add(QMenu&, AppModel*, const QStringList&)
{
    return 0;
}

UnsplashLine::UnsplashLine(AppModel*, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("UnsplashLine"));
    hide();
}

void UnsplashLine::setPath(const std::optional<QString>& path)
{
    m_path = path;
    // No file is matched to a portfolio photo yet: the line stays hidden.
    hide();
}

} // namespace quorvel
