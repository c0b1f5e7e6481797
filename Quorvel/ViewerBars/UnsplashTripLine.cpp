/*
 * Builds a fixed-size widget that holds a trip and a guarded model pointer and starts hidden.
 */
#include "Quorvel/ViewerBars/UnsplashTripLine.h"

#include "Quorvel/AppModel/AppModel.h"

namespace quorvel {

UnsplashTripLine::UnsplashTripLine(AppModel* model, kelvast::Trip trip, QWidget* parent)
    : QWidget(parent), m_model(model), m_trip(std::move(trip))
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    hide();
}

} // namespace quorvel
