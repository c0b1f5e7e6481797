#pragma once

// "Was wohin": which recordings go to the personal side ("Privat"), the
// work side ("Arbeit") or both ("Beides"). The sheet edits the one routing
// of the work-side service: the sides of everything without its own choice,
// an own choice per adventure, and the two rules that send more to the
// work side (a star rating from which on, the material of open
// assignments). Every control writes the routing back and stores it at
// once; there is nothing to cancel. Each change the sheet sees, made here or
// elsewhere, becomes one undo step with the routing before it (the changes
// that undo and redo make register none).
//
// The adventures are one painted list (the library's trips in arranged
// order, then the planned adventures without a folder yet) that does not
// scroll itself; it lies in the sheet's scroll area with the other sections.

#include "Quorvel/WorkCloud/RoutingModel.h"
#include "sync/CloudRouting.h"

#include <QAbstractListModel>
#include <QListView>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QWidget>

#include <optional>

class QAbstractButton;
class QDialog;
class QLabel;
class QScrollArea;

namespace quorvel {

class QuickChip;
class SettingsSwitch;

/// The adventures of the sheet, one row each, with their current choice.
class RoutingAdventures : public QAbstractListModel {
    Q_OBJECT
public:
    using Row = RoutingAdventure;

    explicit RoutingAdventures(RoutingModel* model, QObject* parent = nullptr);
    /// Takes the adventures again from the library, the plans and the team.
    void refresh();
    const QList<Row>& rows() const { return m_rows; }
    /// The option of the sheet's adventure table the row shows selected.
    int chosenOption(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    /// Title (display), the title with choice and team for screen readers.
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    RoutingModelPointer m_model;
    QList<Row> m_rows;
};

/// Paints one adventure row: the mountain, the title, "im Team" and the
/// four chips; a click on a chip chooses that option.
class RoutingAdventureDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    /// A row's surface is this high; rows stand `spacing` apart.
    static constexpr int rowHeight = 50;
    static constexpr int spacing = 10;
    /// Where the chips of a row lie, in the order of the option table.
    static QList<QRectF> chipRects(const QRectF& row);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

signals:
    void chosen(int row, int option);
};

/// The adventure rows; Left and Right move the current row's choice.
class RoutingAdventureList : public QListView {
    Q_OBJECT
public:
    RoutingAdventureList(RoutingAdventures* adventures, QWidget* parent = nullptr);
    RoutingAdventures* adventures() const { return m_adventures; }
    RoutingAdventureDelegate* delegate() const { return m_delegate; }
    /// Where chip `option` of `row` lies, in the viewport's coordinates.
    QRect chipRect(int row, int option) const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    int contentHeight() const;
    RoutingAdventures* m_adventures;
    RoutingAdventureDelegate* m_delegate;
};

class RoutingSheet : public QWidget {
    Q_OBJECT
public:
    struct Option {
        QString label;
        /// None: the adventure follows the default.
        std::optional<kelvast::RealmSet> realms;
        bool operator==(const Option&) const = default;
    };
    /// "Privat", "Arbeit", "Beides" for everything without its own choice.
    static const QList<Option>& realmOptions();
    /// "Vorgabe", "Privat", "Arbeit", "Beides" for one adventure.
    static const QList<Option>& adventureOptions();

    static constexpr int sheetWidth = 680;
    static constexpr int sheetHeight = 720;

    explicit RoutingSheet(RoutingModel* model, QWidget* parent = nullptr);
    /// The sheet in a window-modal dialog that "Fertig" closes.
    static QDialog* inDialog(RoutingModel* model, QWidget* parent);

    /// The controls' actions.
    void chooseDefault(int option);
    void chooseForAdventure(const QString& folder, int option);
    void setStarsOn(bool on);
    void chooseStars(int stars);
    void setAssignmentsOn(bool on);

    QLabel* kickerLabel() const { return m_kicker; }
    QLabel* titleLabel() const { return m_title; }
    QScrollArea* scrollArea() const { return m_scroll; }
    const QList<QuickChip*>& defaultChips() const { return m_defaultChips; }
    QLabel* adventuresTitle() const { return m_adventuresTitle; }
    RoutingAdventureList* adventureList() const { return m_list; }
    SettingsSwitch* starsSwitch() const { return m_starsSwitch; }
    /// Chips 1 to 5 and the row that holds them (drawn at half opacity and
    /// disabled while the star rule is off).
    const QList<QuickChip*>& starChips() const { return m_starChips; }
    QWidget* starChipRow() const { return m_starRow; }
    double starChipOpacity() const;
    SettingsSwitch* assignmentsSwitch() const { return m_assignmentsSwitch; }
    QLabel* sentenceLabel() const { return m_sentence; }
    QAbstractButton* doneButton() const { return m_done; }

signals:
    /// "Fertig" (or Return) was pressed.
    void dismissRequested();

private:
    void write(const kelvast::CloudRouting& routing);
    /// The routing changed: the undo step, then what the controls show.
    void routingChanged();
    void showRouting();
    void showAdventuresTitle();

    RoutingModelPointer m_model;
    /// The routing last shown, handed to the undo step of the next change.
    kelvast::CloudRouting m_shown;
    QLabel* m_kicker = nullptr;
    QLabel* m_title = nullptr;
    QScrollArea* m_scroll = nullptr;
    QList<QuickChip*> m_defaultChips;
    QLabel* m_adventuresTitle = nullptr;
    RoutingAdventures* m_adventures = nullptr;
    RoutingAdventureList* m_list = nullptr;
    SettingsSwitch* m_starsSwitch = nullptr;
    QWidget* m_starRow = nullptr;
    QList<QuickChip*> m_starChips;
    SettingsSwitch* m_assignmentsSwitch = nullptr;
    QLabel* m_sentence = nullptr;
    QAbstractButton* m_done = nullptr;
};

} // namespace quorvel
