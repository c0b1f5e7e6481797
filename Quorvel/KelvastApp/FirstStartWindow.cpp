#include "Quorvel/KelvastApp/FirstStartWindow.h"

#include "Quorvel/AppBoot/AppBoot.h"
#include "Quorvel/Design/Buttons.h"
#include "Quorvel/Design/Font.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/Text.h"
#include "Quorvel/FirstStart/FirstStartView.h"
#include "Quorvel/KelvastApp/MainWindow.h"
#include "Quorvel/KelvastApp/QuitGuard.h"

#include <QCloseEvent>
#include <QVBoxLayout>

namespace quorvel {

FirstStartWindow::FirstStartWindow(AppBoot* boot, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("main"));
    setWindowTitle(QStringLiteral("Quorvel"));
    setMinimumSize(MainWindow::minimumWidth, MainWindow::minimumHeight);
    resize(MainWindow::defaultWidth, MainWindow::defaultHeight);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Without a boot object the view is still created, with a null model.
    m_view = new FirstStartView(boot ? boot->firstStart() : nullptr, this);
    layout->addWidget(m_view);
}

void FirstStartWindow::closeEvent(QCloseEvent* event)
{
    // Both callbacks are read at the moment of closing, so the owner can set or replace them after
    // construction.
    QuitGuard::closeWindow(event, closeHides, onQuitRequested);
}

StartingNote::StartingNote(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("startingNote"));
    setWindowTitle(QStringLiteral("Einstellungen"));
    setFixedWidth(noteWidth);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(padding, padding, padding, padding);
    layout->setSpacing(10);
    auto* text = makeLabel(QStringLiteral("Quorvel richtet sich gerade ein."), Font::text(13, Font::Weight::medium),
                           Palette::ink(), this);
    text->setWordWrap(true);
    layout->addWidget(text, 0, Qt::AlignLeft);
    auto* show = new SecondaryButton(QStringLiteral("Fenster zeigen"), this);
    // Signal to signal: the note stays open unless whoever listens closes it.
    connect(show, &QAbstractButton::clicked, this, &StartingNote::showMainWindow);
    layout->addWidget(show, 0, Qt::AlignLeft);
}

} // namespace quorvel
