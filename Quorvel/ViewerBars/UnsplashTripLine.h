#pragma once

// The adventure's line to the Unsplash pages. It shows its button only when
// the Unsplash data hold photos or portfolio marks for the adventure; nothing
// is matched to the portfolio yet, so it shows nothing.

#include "library/TripCatalog.h"

#include <QPointer>
#include <QWidget>

namespace quorvel {

class AppModel;

class UnsplashTripLine : public QWidget {
    Q_OBJECT
public:
    UnsplashTripLine(AppModel* model, kelvast::Trip trip, QWidget* parent = nullptr);
    void setTrip(kelvast::Trip trip) { m_trip = std::move(trip); }
    const kelvast::Trip& trip() const { return m_trip; }

private:
    QPointer<AppModel> m_model;
    kelvast::Trip m_trip;
};

} // namespace quorvel
