#pragma once

// The property pills of an assignment and the block that holds them. A pill
// shows one property as a caption and a value with a small icon; a click
// opens a menu or a popover with the choices. Every choice is an undoable
// change through the model (`ContentPlanModel::changeAssignment`, for the status
// `ContentPlanModel::setStatus`) that the pill starts and never waits for: the new
// value arrives when the assignment service publishes the stored record, so
// nothing ever comes back to a pill that may be gone by then.
//
// The row keeps no state of its own: whenever the assignment, the usage
// mode, the home zone or hour, the projects, the brands, the library or the
// team changes it reads everything again and shows or hides its pills. The
// pills stay the same widgets across such a refresh, so a popover that is
// open (the client name being typed) stays open.

#include "Quorvel/Assignments/AssignmentEntry.h"
#include "Quorvel/Assignments/AssignmentService.h"
#include "Quorvel/BrandService/BrandsModel.h"
#include "Quorvel/ContentPlan/ContentPlanModel.h"

#include "core/Calendar.h"
#include "core/UsageMode.h"
#include "tasks/Platform.h"

#include <QAbstractButton>
#include <QColor>
#include <QDateTime>
#include <QPointer>
#include <QString>
#include <QTimeZone>
#include <QWidget>

#include <functional>
#include <optional>

class QAction;
class QGridLayout;
class QMenu;

namespace quorvel {

class Popover;

/// What a pill shows. The value "Ohne" stands for a property that is not set.
struct PillFace {
    QString label;
    QString value;
    std::optional<QString> symbol;
    /// Shown as the platform's mark instead of any other icon.
    std::optional<kelvast::tasks::Platform> platform;
    bool isAlert = false;
    /// A small filled circle instead of the symbol (a platform wins).
    std::optional<QColor> statusDot;

    bool operator==(const PillFace&) const = default;
};

/// The value text of a property that is not set.
QString pillNone();
/// A user text as a menu entry's title: an ampersand stays an ampersand.
QString pillMenuText(const QString& text);

/// The face of a pill: the caption in a fixed width, the icon and the value.
class PillLabel : public QWidget {
    Q_OBJECT
    Q_PROPERTY(double hoverAmount READ hoverAmount WRITE setHoverAmount)
public:
    static constexpr int rowHeight = 30;
    static constexpr int captionWidth = 84;
    static constexpr int padding = 6;
    static constexpr double cornerRadius = 6;

    enum class Icon { none, platform, dot, symbol };
    /// How a face is drawn.
    struct Look {
        Icon icon = Icon::none;
        /// The symbol's colour (alert red or the faint grey).
        QColor iconColour;
        QFont valueFont;
        bool valueMedium = false;
        QColor valueColour;
    };
    static Look look(const PillFace& face);

    explicit PillLabel(PillFace face, QWidget* parent = nullptr);
    const PillFace& face() const { return m_face; }
    void setFace(const PillFace& face);
    bool isHovering() const { return m_hovering; }
    /// Follows the pointer; the fill fades in and out.
    void setHovering(bool hovering);
    double hoverAmount() const { return m_hoverAmount; }
    void setHoverAmount(double amount);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    PillFace m_face;
    bool m_hovering = false;
    double m_hoverAmount = 0;
};

/// The generic pill: a flat button with its face that opens a menu (filled
/// anew by its content each time) or a popover (whose content is built anew
/// each time and receives the action that closes it).
class PropertyPill : public QAbstractButton {
    Q_OBJECT
public:
    enum class Opens { popover, menu };
    using MenuContent = std::function<void(QMenu& menu)>;
    /// Builds the popover's content into `parent`; `close` closes the popover
    /// and may be called after the pill is gone.
    using PopoverContent = std::function<QWidget*(QWidget* parent, std::function<void()> close)>;

    PropertyPill(PillFace face, Opens opens, QWidget* parent = nullptr);
    ~PropertyPill() override;

    const PillFace& face() const;
    void setFace(const PillFace& face);
    Opens opens() const { return m_opens; }
    void setMenuContent(MenuContent content) { m_menuContent = std::move(content); }
    void setPopoverContent(PopoverContent content) { m_popoverContent = std::move(content); }
    PillLabel* faceLabel() const { return m_label; }

    /// Opens the menu or the popover, as a click does.
    void open();
    /// The menu of a menu pill (null for a popover pill).
    QMenu* menu() const { return m_menu; }
    /// Fills the menu from the content, as opening does.
    void fillMenu();
    /// The open popover, else null.
    Popover* popover() const { return m_popover; }
    bool isOpen() const;
    /// The content shown in the open popover, else null.
    QWidget* popoverContent() const { return m_content; }
    /// Closes the popover as a choice does.
    void closePopover();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void openPopover();
    void popUpMenu();

    Opens m_opens;
    PillLabel* m_label;
    QMenu* m_menu = nullptr;
    MenuContent m_menuContent;
    PopoverContent m_popoverContent;
    QPointer<Popover> m_popover;
    QPointer<QWidget> m_content;
};

/// A pill of one assignment: it holds the model and the entry shown and
/// derives its face from them whenever it is refreshed.
class AssignmentPill : public PropertyPill {
    Q_OBJECT
public:
    AssignmentPill(const ContentPlanFaces& faces, AssignmentEntry entry, Opens opens, QWidget* parent = nullptr);
    const AssignmentEntry& entry() const { return m_entry; }
    /// Shows another state of the assignment (and reads the model again).
    void setEntry(const AssignmentEntry& entry);
    /// Derives the face again from the entry and the model.
    void refresh();

protected:
    virtual PillFace makeFace() const = 0;
    ContentPlanModel* model() const;
    /// The faces the pill was given, null once the model object is gone.
    const ContentPlanFacesPointer& faces() const { return m_model; }
    kelvast::ModeProfile profile() const;
    /// Starts the named change of the assignment and returns at once.
    void change(const QString& actionName, AssignmentService::Change change) const;
    /// A menu entry titled `title` (checked when `checked`) whose choice
    /// starts the named change; it works with the model alone.
    QAction* addChoice(QMenu& menu, const QString& title, const QString& actionName, AssignmentService::Change change,
                       bool checked = false) const;

private:
    ContentPlanFacesPointer m_model;
    AssignmentEntry m_entry;
};

/// "Format": the format summary; the format cards in a popover.
class FormatPropertyPill : public AssignmentPill {
    Q_OBJECT
public:
    FormatPropertyPill(const ContentPlanFaces& faces, AssignmentEntry entry, QWidget* parent = nullptr);
    static PillFace faceOf(const kelvast::tasks::Assignment& assignment);
    /// "Format ändern": the format and the safe-zone profile of its frames.
    static void choose(AssignmentChangesModel& changes, const QUuid& id, kelvast::tasks::AssignmentFormat format);

protected:
    PillFace makeFace() const override { return faceOf(entry().assignment); }
};

/// "Fertig bis" (or "Abgabe" where clients are shown): the due day, red while
/// overdue; quick dates and a month calendar in a popover.
class DuePropertyPill : public AssignmentPill {
    Q_OBJECT
public:
    /// The hour a due date chosen by its day lands on.
    static constexpr int dueHour = 18;
    DuePropertyPill(const ContentPlanFaces& faces, AssignmentEntry entry, QWidget* parent = nullptr);
    static PillFace faceOf(const kelvast::tasks::Assignment& assignment, const kelvast::ModeProfile& profile,
                           const QDateTime& now, const kelvast::Calendar& calendar);
    /// The clock and calendar of the face and the pickers (tests).
    void setClock(std::function<QDateTime()> now, std::optional<kelvast::Calendar> calendar);

protected:
    PillFace makeFace() const override;

private:
    std::function<QDateTime()> m_now;
    std::optional<kelvast::Calendar> m_calendar;
};

/// "Online": the post date with the time at home where it differs; quick
/// dates with a time in a popover.
class PostPropertyPill : public AssignmentPill {
    Q_OBJECT
public:
    PostPropertyPill(const ContentPlanFaces& faces, AssignmentEntry entry, QWidget* parent = nullptr);
    static PillFace faceOf(const kelvast::tasks::Assignment& assignment, const QTimeZone& home, const QDateTime& now,
                           const kelvast::Calendar& calendar);
    void setClock(std::function<QDateTime()> now, std::optional<kelvast::Calendar> calendar);

protected:
    PillFace makeFace() const override;

private:
    std::function<QDateTime()> m_now;
    std::optional<kelvast::Calendar> m_calendar;
};

/// The property block of an assignment's page: a grid of `columns` equal
/// columns that holds the pills shown, in their fixed order, row by row.
class AssignmentPropertyRow : public QWidget {
    Q_OBJECT
public:
    enum class Pill { status, format, due, post, platform, brand, adventure, project, person, client };
    static constexpr int columnSpacing = 16;
    static constexpr int rowSpacing = 2;

    /// The brands come from `faces`.
    AssignmentPropertyRow(const ContentPlanFaces& faces, AssignmentEntry entry, int columns, QWidget* parent = nullptr);

    const AssignmentEntry& entry() const { return m_entry; }
    /// The page shows another state of the assignment.
    void setEntry(const AssignmentEntry& entry);
    int columns() const { return m_columns; }

    /// The pills shown for an entry, in the row's order: the post date not
    /// for a client delivery; the brand when `showsBrand`; the project when
    /// there are projects or the assignment names one; the person in a team
    /// scope while the profile shows the team; the client while it shows
    /// clients.
    static QList<Pill> shownPills(const AssignmentEntry& entry, const kelvast::ModeProfile& profile, bool hasProjects,
                                  bool showsBrand);
    /// The pills shown now.
    const QList<Pill>& shown() const { return m_shown; }
    /// The widget of a pill (hidden while not shown).
    AssignmentPill* pill(Pill which) const;
    /// Row and column of a shown pill; absent while it is hidden.
    std::optional<std::pair<int, int>> cell(Pill which) const;

    /// The day of a date relative to today, its first letter upper-cased
    /// ("Heute", "Morgen", "Freitag", "5. Jan.").
    static QString dayText(const QDateTime& date, const QDateTime& now, const kelvast::Calendar& calendar);
    /// The day text, ", " and the clock ("Morgen, 18 Uhr"), followed by
    /// " · zu Hause " and the clock at home when the home zone's offset from
    /// GMT differs from the calendar's at that date.
    static QString onlineText(const QDateTime& date, const QTimeZone& home, const QDateTime& now,
                              const kelvast::Calendar& calendar);

    /// The clock and calendar of every date shown (tests).
    void setClock(std::function<QDateTime()> now, std::optional<kelvast::Calendar> calendar);
    /// Reads everything again.
    void refresh();

private:
    void place();

    ContentPlanFacesPointer m_model;
    BrandsPointer m_brands;
    AssignmentEntry m_entry;
    int m_columns;
    QGridLayout* m_grid;
    QList<std::pair<Pill, AssignmentPill*>> m_pills;
    QList<Pill> m_shown;
};

} // namespace quorvel
