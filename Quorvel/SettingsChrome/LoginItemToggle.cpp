/*
 * Shows a switch for the program's autostart entry and keeps it in step with the file. A change
 * from the switch goes to `setOn`, which writes and rereads the entry on a pool thread; the result
 * returns to the widget's thread and `present` brings switch, note and button up to date. The
 * constructor uses `present` as well, with a plain read. `m_changing` lets one change run at a
 * time.
 */
#include "Quorvel/SettingsChrome/LoginItemToggle.h"

#include "Quorvel/SettingsChrome/SettingsRows.h"
#include "core/PlatformWords.h"
#include "platform/Autostart.h"
#include "platform/DesktopHandoff.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFuture>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

namespace quorvel {

namespace {

const QString loginItemMacWord = QStringLiteral("Anmeldeobjekte");

/// A text about the Mac's login items, in the desktop's words.
QString loginItemDesktopWords(QString text)
{
    // The Mac word is both what is searched for and the key of its replacement; text without it
    // comes back unchanged.
    return text.replace(loginItemMacWord, kelvast::PlatformWords::word(loginItemMacWord));
}

} // namespace

LoginItemToggle::Environment LoginItemToggle::Environment::standard()
{
    // The application object must exist by now, as Qt finds the program's path through it.
    return {kelvast::platform::Autostart::entryPath(), QCoreApplication::applicationFilePath(), [](const QUrl& folder) {
                kelvast::platform::DesktopHandoff::openOrTell(folder);
                return true;
            }};
}

LoginItemToggle::LoginItemToggle(QWidget* parent) : LoginItemToggle(Environment::standard(), parent)
{}

LoginItemToggle::LoginItemToggle(Environment environment, QWidget* parent)
    : QWidget(parent), m_environment(std::move(environment))
{
    setObjectName(QStringLiteral("LoginItemToggle"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    m_row = new SettingsToggleRow({QStringLiteral("Beim Anmelden öffnen")}, false, this);
    m_button = new SettingsButton(loginItemDesktopWords(QStringLiteral("Anmeldeobjekte öffnen …")), false, this);
    m_button->setObjectName(QStringLiteral("loginItemSettings"));
    layout->addWidget(m_row);
    layout->addWidget(m_button, 0, Qt::AlignLeft);
    connect(m_row, &SettingsToggleRow::toggled, this, &LoginItemToggle::setOn);
    connect(m_button, &QAbstractButton::clicked, this, &LoginItemToggle::openSettings);
    // Each new view reads the entry again.
    present(read(m_environment.entryPath), false);
}

LoginItemToggle::State LoginItemToggle::read(const QString& path)
{
    return kelvast::platform::Autostart::isEnabled(path) ? State::on : State::off;
}

void LoginItemToggle::setOn(bool on)
{
    // A call during a running change is dropped, not queued.
    if (m_changing)
        return;
    m_changing = true;
    m_row->switchButton()->setEnabled(false);
    // The work gets copies and never touches the widget, which may be destroyed before the write
    // ends.
    const QString path = m_environment.entryPath;
    const QString executable = m_environment.executable;
    struct Outcome {
        bool failed = false;
        State state = State::off;
    };
    // The entry is written with a flush of the disk: never on the GUI thread.
    QtConcurrent::run([path, executable, on] {
        const int error =
            on ? kelvast::platform::Autostart::enable(path, executable) : kelvast::platform::Autostart::disable(path);
        // Reads again even after an error: if switching on fails and no entry exists, the outcome
        // is `off` with `failed` set, and the switch goes back.
        return Outcome{error != 0, read(path)};
    }).then(this, [this](Outcome outcome) {
        // Runs on the widget's thread because `then` got the widget as its context, and not at all
        // once the widget is gone.
        m_changing = false;
        m_row->switchButton()->setEnabled(true);
        // The switch shows what the entry now says, whatever was asked for.
        present(outcome.state, outcome.failed);
    });
}

void LoginItemToggle::present(State state, bool failed)
{
    m_state = state;
    m_failed = failed;
    const std::optional<QString> note = kelvast::MacLoginItem::note(state, failed);
    m_note = note ? loginItemDesktopWords(*note) : QString();
    {
        // Blocks the row's signal only: otherwise setting the switch would call `setOn` and write
        // the entry again. The switch inside still moves.
        const QSignalBlocker quiet(m_row);
        m_row->setOn(kelvast::MacLoginItem::isOn(state));
    }
    m_row->setDetails(m_note.isEmpty() ? QStringList() : QStringList{m_note});
    m_button->setVisible(kelvast::MacLoginItem::needsSettings(state, failed));
    // Comes last, so that listeners read the new state, failure and note.
    emit changed();
}

QString LoginItemToggle::note() const
{
    return m_note;
}

void LoginItemToggle::openSettings()
{
    const QString folder = QFileInfo(m_environment.entryPath).absolutePath();
    QDir().mkpath(folder);
    // Calling an empty `std::function` would throw, so an environment without an opener does
    // nothing here.
    if (m_environment.openFolder)
        m_environment.openFolder(QUrl::fromLocalFile(folder));
}

} // namespace quorvel
