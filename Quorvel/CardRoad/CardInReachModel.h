#pragma once

// The mounted cards as a prepared adventure offers to secure one: the first
// card in reach and securing it into the adventure's folder. The card road
// implements it; the prepared adventure's page reaches the road only through
// this surface.

#include "core/ModelPointer.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace quorvel {

class CardInReachModel {
public:
    /// The first mounted card: its volume's name and the number of its files.
    struct CardInReach {
        QString volumeName;
        qsizetype files = 0;
    };

    /// The road object: the context of work a view starts, held weakly.
    virtual QObject* cardInReachObject() = 0;
    /// The first card in the order of the mounted volumes; none without a card.
    virtual std::optional<CardInReach> cardInReach() const = 0;
    /// Plans the files of the card in reach into the adventure's folder and
    /// brings up its card sheet; nothing without a card.
    virtual void secureCardInto(const QString& folder) = 0;
    /// Calls `changed` on each change of the mounted cards while `context` lives.
    virtual void connectCardsInReachChanges(QObject* context, std::function<void()> changed) = 0;

protected:
    ~CardInReachModel() = default;
};

/// The cards in reach held so that they read null once the road is gone.
using CardInReachPointer = kelvast::ModelPointer<CardInReachModel, &CardInReachModel::cardInReachObject>;

} // namespace quorvel
