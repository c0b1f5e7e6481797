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

QList<KeyCommand> all() { return {settings(), quit()}; }

} // namespace quorvel::KeyCommands
