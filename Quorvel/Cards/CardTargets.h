#pragma once

// Where a card's new files go, in the card sheet.
//
// `CardTargets` lists every destination folder of the planned import with
// its number of recordings and bytes (on a well-coloured rounded box; nothing
// without rows). `DestinationLine` says into which adventure the new files
// go and lets the user send them elsewhere: the adventure matching the
// capture dates, a planned adventure that is still empty, one of the
// library's adventures, or a new one named in a popover. The line changes
// nothing on disk: it sets the session's chosen trip folder and plans the
// import again; the import itself creates the folder.

#include "Quorvel/CardRoad/CardRoadModel.h"
#include "Quorvel/CardRoad/CardSheetState.h"
#include "Quorvel/Design/Popover.h"

#include <QPointer>
#include <QTimeZone>
#include <QWidget>

#include <optional>

class QAbstractButton;
class QLabel;
class QLineEdit;
class QMenu;
class QToolButton;
class QVBoxLayout;

namespace quorvel {

class CardSession;
class PrimaryButton;

class CardTargets : public QWidget {
    Q_OBJECT
public:
    using Row = CardTargetRow;

    CardTargets(CardSessionModel* model, CardSession* session, QWidget* parent = nullptr);

    /// The destination rows with their titles: the library's adventure of the
    /// folder, else its last part.
    QList<Row> rows() const;
    /// Rebuilds the rows from the session's plan now.
    void refresh();
    /// The row widgets shown, in order.
    QList<QWidget*> rowViews() const { return m_rowViews; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CardSessionModelPointer m_model;
    CardSessionPointer m_session;
    QVBoxLayout* m_stack = nullptr;
    QList<QWidget*> m_rowViews;
    QList<Row> m_shown;
};

class DestinationLine : public QWidget {
    Q_OBJECT
public:
    /// One entry of the "Ändern" menu; a divider has no title.
    struct MenuEntry {
        QString title;
        QString folder;
        bool isDivider() const { return title.isEmpty(); }
        bool operator==(const MenuEntry&) const = default;
    };

    DestinationLine(CardSessionModel* model, CardSession* session, QWidget* parent = nullptr);
    ~DestinationLine() override;

    /// The typed name with "/" and ":" made "-" and blanks, tabs and dots
    /// taken from both ends.
    static QString cleanedName(const QString& name);
    /// The calendar year in `zone` of the new shots' first capture date, or of `now`.
    static int year(const std::optional<kelvast::DateRange>& newShots, const QDateTime& now, const QTimeZone& zone);
    /// The title of the library's adventure at the session's trip folder,
    /// else the folder's last part.
    QString tripTitle() const;
    /// "Eine neue Datei kommt nach „…“" or "5 neue Dateien kommen nach „…“".
    QString text() const;
    /// The menu's entries now, in order.
    QList<MenuEntry> menuEntries() const;

    /// Sends the new files into `folder` and plans the import again.
    void choose(const QString& folder);
    /// Opens the naming popover.
    void startNaming();
    /// Creates the adventure named in the popover: nothing while the cleaned
    /// name is empty.
    void create();

    bool isNaming() const { return m_naming; }
    const QString& newName() const { return m_newName; }
    void setNewName(const QString& name);
    /// Rereads the session and the library.
    void refresh();

    QLabel* textLabel() const { return m_text; }
    QToolButton* changeButton() const { return m_change; }
    QMenu* menu() const { return m_menu; }
    Popover* popover() const { return m_popover; }
    QLineEdit* nameField() const { return m_field; }
    QAbstractButton* createButton() const;

    /// The time zone the year is taken in (the system's; tests set another).
    void setTimeZone(const QTimeZone& zone) { m_zone = zone; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void fillMenu();
    void closePopover();

    CardSessionModelPointer m_model;
    CardSessionPointer m_session;
    QLabel* m_text = nullptr;
    QToolButton* m_change = nullptr;
    QMenu* m_menu = nullptr;
    QPointer<Popover> m_popover;
    QLineEdit* m_field = nullptr;
    PrimaryButton* m_create = nullptr;
    bool m_naming = false;
    QString m_newName;
    QTimeZone m_zone = QTimeZone::systemTimeZone();
};

} // namespace quorvel
