#pragma once

// Whether a card is in that is not released yet, as the sidebar's "Heute"
// row shows it. The card road implements it over its sessions and the
// release book; its changes come with those of the sessions and the book.

namespace quorvel {

class UnreleasedCardModel {
public:
    /// A mounted card's session has no release in the book.
    virtual bool hasUnreleasedCard() const = 0;

protected:
    ~UnreleasedCardModel() = default;
};

} // namespace quorvel
