/*
 * Sets the application's look and keeps sheets and modal windows where the user can reach them.
 * attachSheet() places a sheet once and leaves a SheetFollower behind, which calls placeSheet()
 * again on later events; placeSheet() gathers the geometry and sheetPosition() does the
 * arithmetic. keepModalWindowsActive() puts a ModalActivation filter on the application, which
 * asks blockingModalWindow() about a newly activated window and brings the blocking one back. The
 * helper objects belong to QObject parents, so a caller need not hold on to them.
 */
#include "Quorvel/Design/AppLook.h"

#include "Quorvel/Design/Palette.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QRect>
#include <QScreen>
#include <QStyleFactory>
#include <QTranslator>
#include <QWidget>

#include <algorithm>

namespace quorvel::AppLook {

QPalette palette()
{
    QPalette colours;
    // Writes one colour to all three groups, so surfaces stay the same when a window loses focus
    // or a widget is disabled.
    const auto setAll = [&colours](QPalette::ColorRole role, const QColor& colour) {
        colours.setColor(QPalette::Active, role, colour);
        colours.setColor(QPalette::Inactive, role, colour);
        colours.setColor(QPalette::Disabled, role, colour);
    };
    setAll(QPalette::Window, Palette::well());
    setAll(QPalette::Base, Palette::paper());
    setAll(QPalette::AlternateBase, Palette::well());
    setAll(QPalette::Button, Palette::paper());
    setAll(QPalette::ToolTipBase, Palette::paper());
    setAll(QPalette::ToolTipText, Palette::ink());
    setAll(QPalette::Light, Palette::paper());
    setAll(QPalette::Midlight, Palette::hairline());
    setAll(QPalette::Mid, Palette::rule());
    setAll(QPalette::Dark, Palette::rule());
    setAll(QPalette::Shadow, Palette::inkFaint());
    setAll(QPalette::Highlight, Palette::accentTint());
    setAll(QPalette::HighlightedText, Palette::ink());
    setAll(QPalette::Link, Palette::accent());
    setAll(QPalette::LinkVisited, Palette::accent());
    setAll(QPalette::PlaceholderText, Palette::inkFaint());
    // The text roles are the ones that differ by group: ink while enabled, inkFaint when disabled,
    // which sets a disabled control apart.
    for (const QPalette::ColorRole role :
         {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::BrightText}) {
        colours.setColor(QPalette::Active, role, Palette::ink());
        colours.setColor(QPalette::Inactive, role, Palette::ink());
        colours.setColor(QPalette::Disabled, role, Palette::inkFaint());
    }
    return colours;
}

void apply(QApplication& application)
{
    // Fusion draws the same everywhere and takes the palette as given;
    // desktop styles may substitute their own (dark) colours.
    if (QStyle* style = QStyleFactory::create(QStringLiteral("Fusion")))
        application.setStyle(style);
    application.setPalette(palette());
}

// Across, for example: a frame at x 1500 and 800 wide has its centre at 1899, so a sheet 600 wide
// would start at 1599; in a room from 0 to 1919 it is pulled back to 1320.
QPoint sheetPosition(const QRect& windowFrame, const QSize& sheetSize, const QRect& room)
{
    QPoint at = windowFrame.center() - QPoint(sheetSize.width() / 2, sheetSize.height() / 2);
    if (room.isValid()) {
        // QRect::right() is left + width - 1, hence the + 1. The inner max keeps the upper bound
        // from falling below the lower one, which std::clamp requires; a sheet wider than the room
        // lines up with its left edge.
        at.setX(std::clamp(at.x(), room.left(), std::max(room.left(), room.right() + 1 - sheetSize.width())));
        at.setY(std::clamp(at.y(), room.top(), std::max(room.top(), room.bottom() + 1 - sheetSize.height())));
    }
    return at;
}

namespace detail_applook {

class SheetFollower : public QObject {
public:
    SheetFollower(QWidget* sheet, QWidget* window) : QObject(sheet), m_sheet(sheet), m_window(window)
    {
        window->installEventFilter(this);
        sheet->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        const bool windowChanged = watched == m_window && (type == QEvent::Move || type == QEvent::Resize);
        const bool sheetShown = watched == m_sheet && type == QEvent::Show;
        // Placing moves the sheet, whose own Move and Resize events are not acted on, so this does
        // not trigger itself.
        if ((windowChanged || sheetShown) && m_window && m_sheet)
            placeSheet(m_sheet, m_window);
        return false;
    }

private:
    QPointer<QWidget> m_sheet;
    // Guarded, since the window can be destroyed before the sheet that owns this follower.
    QPointer<QWidget> m_window;
};

} // namespace detail_applook

void attachSheet(QWidget* sheet, QWidget* window)
{
    if (!sheet || !window)
        return;
    new detail_applook::SheetFollower(sheet, window);
    placeSheet(sheet, window);
}

void placeSheet(QWidget* sheet, const QWidget* window)
{
    if (!sheet || !window)
        return;
    // Comes first, because the centring below uses the resulting size.
    sheet->adjustSize();
    const QRect frame = window->frameGeometry();
    const QScreen* screen = window->screen();
    const QRect room = screen ? screen->availableGeometry() : QRect();
    sheet->move(sheetPosition(frame, sheet->size(), room));
}

namespace detail_applook {

/// Whether `window` lies inside `outer`: it is `outer`, or one of its
/// parents (across windows) is.
bool isWithin(const QWidget* window, const QWidget* outer)
{
    for (const QWidget* each = window; each; each = each->parentWidget())
        if (each == outer)
            return true;
    return false;
}

class ModalActivation : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::WindowActivate || !watched->isWidgetType())
            return false;
        const auto* window = static_cast<QWidget*>(watched);
        // The filter sees the events of every widget in the application; only a window itself can
        // be the one activated.
        if (!window->isWindow())
            return false;
        if (QWidget* modal = blockingModalWindow(window)) {
            // After the activation at hand is through.
            const QPointer<QWidget> shown(modal);
            QMetaObject::invokeMethod(
                this,
                [shown] {
                    // The modal window may have been closed or deleted before this queued call
                    // runs.
                    if (!shown || !shown->isVisible())
                        return;
                    shown->raise();
                    shown->activateWindow();
                },
                Qt::QueuedConnection);
        }
        return false;
    }
};

} // namespace detail_applook

QWidget* blockingModalWindow(const QWidget* window)
{
    QWidget* modal = QApplication::activeModalWidget();
    // A window opened from inside the modal one counts as part of it and is not blocked.
    if (!window || !modal || !modal->isVisible() || detail_applook::isWithin(window, modal))
        return nullptr;
    if (modal->windowModality() == Qt::ApplicationModal)
        return modal;
    // Window-modal: it blocks the window it stands over and the windows
    // that one lies in.
    for (const QWidget* over = modal->parentWidget(); over; over = over->window()->parentWidget())
        if (over->window() == window)
            return modal;
    // Windows outside that chain stay usable: a window-modal sheet over a dialog of the main
    // window blocks both of those, but not an independent window.
    return nullptr;
}

QObject* keepModalWindowsActive(QApplication& application)
{
    auto* watcher = new detail_applook::ModalActivation(&application);
    application.installEventFilter(watcher);
    return watcher;
}

QTranslator* loadQtTranslations(QObject* owner)
{
    auto* translator = new QTranslator(owner);
    if (!translator->load(QLocale(QLocale::German, QLocale::Germany), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        // Without a matching file nothing is installed, and the caller gets null instead of an
        // empty translator.
        delete translator;
        return nullptr;
    }
    QCoreApplication::installTranslator(translator);
    return translator;
}

} // namespace quorvel::AppLook
