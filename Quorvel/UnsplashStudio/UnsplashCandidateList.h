#pragma once

// The candidate cards of the portfolio page, one under the other, built only
// as they come into sight: until then each candidate holds a placeholder of
// a card's height. The list follows the vertical scroll bar and the viewport
// of the scroll area it lies in (found among its ancestors once it is on
// screen), so a portfolio of hundreds of candidates opens as fast as one of
// a few. A card once built stays until its candidate leaves the group.
// The list places its cards itself (no layout, no widget per placeholder),
// so hundreds of candidates cost the layout nothing until they are built.

#include "Quorvel/UnsplashService/UnsplashStudioModel.h"

#include "unsplash/UnsplashPortfolio.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QWidget>

namespace quorvel {

class UnsplashCandidateRow;
class UnsplashService;

class UnsplashCandidateList : public QWidget {
    Q_OBJECT
public:
    /// The height a candidate takes before its card is built.
    static constexpr int placeholderHeight = 250;
    /// How far beyond the visible part cards are built ahead.
    static constexpr int lookAhead = 240;

    UnsplashCandidateList(UnsplashStudioModel* model, UnsplashService* unsplash, QWidget* parent = nullptr);

    /// The candidates in group order: cards of paths that stay keep their
    /// fields and follow the stored entry; those of paths that left go.
    void setEntries(const QList<kelvast::unsplash::UnsplashPortfolioEntry>& entries);
    qsizetype count() const { return m_slots.size(); }
    /// The card of a path once built; none before or for another path.
    UnsplashCandidateRow* card(const kelvast::RelativePath& path) const;
    /// The cards built so far, in group order.
    QList<UnsplashCandidateRow*> cards() const;
    /// Reads the checklists of the built cards again.
    void refreshCards();
    /// Stores what any card still waits to store.
    void flushSaves();

signals:
    void removeRequested(const kelvast::RelativePath& path);

public:
    static constexpr int spacing = 10;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Slot {
        kelvast::RelativePath path;
        kelvast::unsplash::UnsplashPortfolioEntry entry;
        UnsplashCandidateRow* card = nullptr;
    };
    /// The height of a slot at `width`: its card's, else a placeholder's.
    int slotHeight(const Slot& slot, int width) const;
    /// Puts the built cards where they belong at the present width.
    void place();
    /// Finds the scroll area among the ancestors and follows it.
    void followScrollArea();
    /// Builds the cards in sight soon (once per turn of the event loop).
    void scheduleBuild();
    void buildInSight();
    void build(Slot& slot);

    UnsplashStudioModelRef m_model;
    QPointer<UnsplashService> m_unsplash;
    QList<Slot> m_slots;
    /// The viewport of the scroll area followed; none before it was found.
    QPointer<QWidget> m_viewport;
    bool m_buildScheduled = false;
};

} // namespace quorvel
