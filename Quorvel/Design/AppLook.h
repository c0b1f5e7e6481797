#pragma once

// The application's look as a whole: one style and the brand palette for
// every window, set once at start. The light scheme is the only one: the
// palette is set explicitly, whatever the desktop prefers.

#include <QPalette>

class QApplication;
class QRect;
class QSize;
class QPoint;
class QWidget;
class QObject;
class QTranslator;

namespace quorvel::AppLook {

/// The brand colours as a widget palette: windows on `well`, fields and
/// lists on `paper`, text in `ink`, edges in `hairline`/`rule`, the selected
/// row in the accent tint.
QPalette palette();

/// Sets the style and palette of the whole application.
void apply(QApplication& application);

/// Keeps the keyboard with the modal window. A window manager may hand the
/// activation to a window that a modal window blocks (openbox does on a
/// click into the main window under a sheet): that window takes no input,
/// the modal one gets no keys, and Esc, Return and its shortcuts are lost
/// until the user clicks it again. From the call on, the modal window that
/// blocks a window the window manager activates takes the activation back
/// and comes to the front. `application` keeps the watcher, which is
/// returned; deleting it ends the watch.
QObject* keepModalWindowsActive(QApplication& application);
/// The modal window that blocks `window` now: the top modal window, when
/// it is application-modal and `window` is not its own, or window-modal
/// over `window` or a window inside it; else none.
QWidget* blockingModalWindow(const QWidget* window);

/// Installs Qt's own German texts (standard buttons, key names such as
/// "Strg+Z") for the whole application, in a translator that `owner` keeps
/// (deleting it takes the texts away again); none when the system has none.
QTranslator* loadQtTranslations(QObject* owner);

/// Where a sheet of `sheetSize` stands over its window: centred on the
/// window's frame, kept inside the screen area `room`.
QPoint sheetPosition(const QRect& windowFrame, const QSize& sheetSize, const QRect& room);
/// Sizes the sheet to its contents and moves it to `sheetPosition` over
/// `window`.
void placeSheet(QWidget* sheet, const QWidget* window);
/// Keeps the sheet over its window for as long as the sheet lives: placed
/// now, and again whenever the window moves or changes size (the window
/// manager places a new window only after it is shown, so a sheet placed
/// once at that moment would stand where the window was not).
void attachSheet(QWidget* sheet, QWidget* window);

} // namespace quorvel::AppLook
