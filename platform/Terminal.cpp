/*
 * Asks isatty about standard input, so piped or redirected input gives false.
 */
#include "platform/Terminal.h"

#include <unistd.h>

namespace kelvast::platform::Terminal {

bool inputIsTerminal()
{
    return ::isatty(STDIN_FILENO) == 1;
}

} // namespace kelvast::platform::Terminal
