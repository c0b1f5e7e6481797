#pragma once

// The capsule that floats over the bottom edge of a page while recordings
// are selected in a grid: how many are selected, their common rating with
// stars and the reject mark, "Groß ansehen", what can be done with them
// (hand the photos to the photo program and the videos to DaVinci Resolve,
// add them to a collection, a project or an assignment, take them out of
// what the page shows, make one photo the cover) and the button that clears
// the selection. It holds no state of its own: it shows the selection the
// grid published in the model and every button writes the model or calls an
// operation of the model; each action reads the selection as it is at the
// click.
//
// Where the whole row does not fit the width the page offers, a compact row
// takes its place: no rating buttons, and the actions in one "Mehr" menu
// (the collection, project and assignment menus as its submenus).

#include "Quorvel/MediaGrid/MediaGrid.h"
#include "Quorvel/WindowState/WindowSheets.h"

#include <QAbstractButton>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantAnimation>
#include <QWidget>

#include <array>
#include <functional>
#include <optional>

class QHBoxLayout;
class QMenu;

namespace quorvel {

class FadeShiftEffect;
class LinkButton;
class PrimaryButton;
class RollingLabel;
class SecondaryButton;

/// A plain button that shows one symbol in the centre of its frame; its
/// whole frame takes clicks.
class SymbolButton : public QAbstractButton {
    Q_OBJECT
public:
    SymbolButton(const QString& symbol, const QColor& colour, QSize frame, double pointSize, QWidget* parent = nullptr);
    void setSymbol(const QString& symbol, const QColor& colour);
    const QString& symbol() const { return m_symbol; }
    const QColor& colour() const { return m_colour; }
    QSize sizeHint() const override { return m_frame; }
    QSize minimumSizeHint() const override { return m_frame; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_symbol;
    QColor m_colour;
    QSize m_frame;
    double m_pointSize;
};

/// Five stars and the reject mark for a set of recordings, showing their
/// common rating; a click sets it for all of them (undoably, through the
/// model), or clears it when it is the common one already.
class RatingButtons : public QWidget {
    Q_OBJECT
public:
    RatingButtons(const MediaGridFaces& model, QList<MediaItem> items, QWidget* parent = nullptr);
    void setItems(QList<MediaItem> items);
    const QList<MediaItem>& items() const { return m_items; }

    /// The rating all items with a path share (-1 reject, 1 … 5 stars, 0
    /// none); absent when they differ or no item has a path.
    static std::optional<qint64> commonRating(const QList<MediaItem>& items, const RatingReadingsModel& ratings);
    /// "1 Stern", "3 Sterne".
    static QString starsLabel(int stars);

    /// The common rating shown now.
    const std::optional<qint64>& shownRating() const { return m_common; }
    /// Star `stars` (1 … 5).
    SymbolButton* star(int stars) const { return m_stars.at(size_t(stars - 1)); }
    SymbolButton* rejectButton() const { return m_reject; }

    /// What a click on star `stars` (or, with -1, on the reject mark) sets.
    std::optional<qint64> valueOfClick(qint64 value) const;

private:
    void refresh();
    void click(qint64 value);

    MediaGridFacesPointer m_model;
    QList<MediaItem> m_items;
    std::optional<qint64> m_common;
    std::array<SymbolButton*, 5> m_stars{};
    SymbolButton* m_reject = nullptr;
};

class FloatingSelectionBar : public QWidget {
    Q_OBJECT
    Q_PROPERTY(double shownAmount READ shownAmount WRITE setShownAmount)
public:
    /// What the bar reads off the selection, in its order.
    struct Values {
        /// The library paths of the selected recordings that have one.
        QStringList paths;
        QList<MediaItem> photos;
        QList<MediaItem> videos;
    };
    static Values values(const SelectionInfo& info);

    /// One action of the row (and entry of the "Mehr" menu), in order.
    enum class Slot { openPhotos, openVideos, addToFolder, addToProject, remove, addToAssignment, setCover };
    /// The slots shown for the selection and the programs installed now.
    static QList<Slot> shownSlots(const SelectionInfo& info, const WorkingModeModel* mode,
                                  const MediaGrid::Programs& programs);
    static QList<Slot> shownSlots(const SelectionInfo& info, const Values& values, const WorkingModeModel* mode,
                                  const MediaGrid::Programs& programs);

    /// Room outside the capsule: 24 left and right, 22 below.
    static constexpr int sideMargin = 24;
    static constexpr int bottomMargin = 22;

    FloatingSelectionBar(const MediaGridFaces& model, SelectionInfo info, QWidget* parent = nullptr);
    void setInfo(const SelectionInfo& info);
    const SelectionInfo& info() const { return m_info; }
    /// The programs the two opening slots hand files to; tests give fakes.
    void setPrograms(MediaGrid::Programs programs);

    /// Lays the bar over the bottom edge of `area` (in the parent's
    /// coordinates): the full row when it fits between the side margins,
    /// else the compact one, centred, its margin above the bottom edge.
    void place(const QRect& area);
    /// Whether the compact row is shown.
    bool isCompact() const { return m_compact; }
    /// The width the full row needs, margins and shadow room included.
    int fullWidth() const;

    /// Comes in from the bottom edge while fading in (only fades under
    /// reduce motion).
    void arrive();
    /// Leaves the same way; `done` runs once it is gone, unless it was
    /// called back meanwhile.
    void leave(std::function<void()> done);
    bool isLeaving() const { return m_leaving; }
    /// 0 gone … 1 in place.
    double shownAmount() const { return m_shown; }
    void setShownAmount(double amount);
    /// How far the bar moves down while it leaves (0 under reduce motion).
    double travel() const;

    /// The capsule inside the widget (the rest is the shadow's room).
    QRectF capsule() const;

    // The parts, for the tests and the shell.
    RollingLabel* countLabel() const { return m_count; }
    RatingButtons* ratingButtons() const { return m_rating; }
    SecondaryButton* viewButton() const { return m_view; }
    /// The action row's button of a slot (none for a slot it does not show).
    QAbstractButton* slotButton(Slot slot) const;
    SecondaryButton* moreButton() const { return m_more; }
    /// The "Mehr" menu, filled for the selection as it is now.
    QMenu* moreMenu();
    QAbstractButton* clearButton() const { return m_clear; }

    /// "1.234 ausgewählt".
    static QString countText(qsizetype count);

    /// "Groß ansehen": the viewer on the grid's items (one selected) or on
    /// the selected ones, at the first selected; nothing without a selection.
    void openViewer();
    /// Clears the grid's selection.
    void clearSelection();
    /// Runs the action of a slot for the selection as it is now.
    void run(Slot slot);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();
    /// Compact or full for the width offered, then placed again.
    void applyLayout();
    void placeAt();
    bool isCompactFor(int available) const;
    QString slotTitle(Slot slot) const;
    /// The menu of a menu slot, made anew for the selection; null when the
    /// slot's menu shows nothing.
    QMenu* slotMenu(Slot slot);
    void popUp(QAbstractButton* button, QMenu* menu);
    void fillMore(QMenu& menu);
    void animateTo(double amount);

    MediaGridFacesPointer m_model;
    SelectionInfo m_info;
    /// Read off `m_info` once per change.
    Values m_values;
    MediaGrid::Programs m_programs;
    QList<Slot> m_slots;
    bool m_compact = false;
    /// The width between the side margins, the area laid over and where
    /// the bar rests there; nothing before the first `place`.
    int m_available = 0;
    QRect m_area;
    QPoint m_rest;
    bool m_placed = false;
    QHBoxLayout* m_row = nullptr;
    RollingLabel* m_count = nullptr;
    RatingButtons* m_rating = nullptr;
    SecondaryButton* m_view = nullptr;
    QWidget* m_actions = nullptr;
    std::array<QAbstractButton*, 7> m_slotButtons{};
    SecondaryButton* m_more = nullptr;
    QMenu* m_moreMenu = nullptr;
    /// Holds the menu of the slot button last opened.
    QMenu* m_buttonMenu = nullptr;
    SymbolButton* m_clear = nullptr;
    double m_shown = 1;
    bool m_leaving = false;
    std::function<void()> m_leftDone;
    QVariantAnimation m_motion;
    FadeShiftEffect* m_effect = nullptr;
};

} // namespace quorvel
