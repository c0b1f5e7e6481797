#include "testsupport/ScopedEnvironment.h"

#include <QtGlobal>

namespace kelvast::testing {

ScopedEnvironment::~ScopedEnvironment()
{
    for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it) {
        if (it->wasSet)
            qputenv(it->name, it->value);
        else
            qunsetenv(it->name);
    }
}

void ScopedEnvironment::set(const char* name, const QByteArray& value)
{
    remember(name);
    qputenv(name, value);
}

void ScopedEnvironment::unset(const char* name)
{
    remember(name);
    qunsetenv(name);
}

void ScopedEnvironment::remember(const char* name)
{
    m_saved.push_back({name, qgetenv(name), qEnvironmentVariableIsSet(name)});
}

} // namespace kelvast::testing
