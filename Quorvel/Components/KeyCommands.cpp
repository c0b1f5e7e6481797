#include "Quorvel/Components/KeyCommands.h"

namespace quorvel::KeyCommands {

const KeyCommand& settings()
{
    static const KeyCommand command{QStringLiteral("Einstellungen …"), QKeySequence(QStringLiteral("Ctrl+,"))};
    return command;
}

const KeyCommand& quit()
{
    static const KeyCommand command{QStringLiteral("Quorvel beenden"), QKeySequence(QStringLiteral("Ctrl+Q"))};
    return command;
}

const KeyCommand& saveReport()
{
    static const KeyCommand command{QStringLiteral("Speichern …"), QKeySequence(QStringLiteral("Ctrl+S"))};
    return command;
}

const KeyCommand& toggleInspector()
{
    static const KeyCommand command{QStringLiteral("Informationen einblenden"),
                                    QKeySequence(QStringLiteral("Ctrl+Alt+I"))};
    return command;
}

const KeyCommand& allAssignments()
{
    static const KeyCommand command{QStringLiteral("Alle Aufträge"), QKeySequence(QStringLiteral("Ctrl+["))};
    return command;
}

const KeyCommand& assignmentBoard()
{
    static const KeyCommand command{QStringLiteral("Board"), QKeySequence(QStringLiteral("Meta+Ctrl+1"))};
    return command;
}

const KeyCommand& assignmentList()
{
    static const KeyCommand command{QStringLiteral("Liste"), QKeySequence(QStringLiteral("Meta+Ctrl+2"))};
    return command;
}

const KeyCommand& undo()
{
    static const KeyCommand command{QStringLiteral("Widerrufen"), QKeySequence(QStringLiteral("Ctrl+Z"))};
    return command;
}

const KeyCommand& redo()
{
    static const KeyCommand command{QStringLiteral("Wiederholen"), QKeySequence(QStringLiteral("Ctrl+Shift+Z"))};
    return command;
}

QString withKeys(const QString& text, const KeyCommand& command)
{
    return text + QStringLiteral(" (") + command.keys.toString(QKeySequence::NativeText) + QLatin1Char(')');
}

QList<KeyCommand> all()
{
    return {settings(), undo(), redo(), toggleInspector(), allAssignments(), quit()};
}

} // namespace quorvel::KeyCommands
