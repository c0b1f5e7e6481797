/*
 * Joins a relative path to a root fixed at compile time, dropping leading slashes first: "//a/b"
 * under a root "/src" becomes "/src/a/b".
 */
#include "testsupport/TestPaths.h"

namespace kelvast::testing {

namespace {

QString below(const char* root, const char* relative)
{
    QString path = QString::fromUtf8(relative);
    while (path.startsWith(u'/')) {
        path.remove(0, 1);
    }
    return QString::fromUtf8(root) + u'/' + path;
}

} // namespace

QString sourcePath(const char* relative)
{
    return below(KELVAST_SOURCE_ROOT, relative);
}

QString buildPath(const char* relative)
{
    return below(KELVAST_BUILD_ROOT, relative);
}

} // namespace kelvast::testing
