#include "Quorvel/Components/AppFacts.h"

#ifndef QUORVEL_VERSION
#define QUORVEL_VERSION "0"
#endif

namespace quorvel::AppFacts {

QString versionString()
{
    return QStringLiteral(QUORVEL_VERSION);
}

} // namespace quorvel::AppFacts
