// The MCP server's fuzz targets in the normal test suite (testsupport/
// FuzzReplay.h): their corpus in mcp/fuzz/corpus/ replayed, then mutated.

#include "mcp/fuzz/FuzzChecks.h"
#include "testsupport/FuzzReplay.h"
#include "testsupport/TestPaths.h"

#include <gtest/gtest.h>

#include <QDir>

#include <vector>

namespace kelvast {
namespace detail_MCPFuzzReplayTest {

QString corpusFolder(const QString& target)
{
    // The macro has to expand to a string literal, as it is joined with the next one at compile
    // time. cleanPath then folds the two steps up: "a/b/c/../../fuzz/corpus/jsonrpc" becomes
    // "a/fuzz/corpus/jsonrpc".
    return QDir::cleanPath(kelvast::testing::sourcePath(KELVAST_TEST_DATA "/../../fuzz/corpus/") + target);
}

// Built on the first call and kept until the program ends, so the returned reference stays valid.
const std::vector<QByteArray>& tokens()
{
    static const std::vector<QByteArray> list = {"\r\n",
                                                 "\r\n\r\n",
                                                 "\n",
                                                 ":",
                                                 " ",
                                                 "Content-Length: ",
                                                 "Transfer-Encoding: x\r\n",
                                                 "18446744073709551616",
                                                 "-1",
                                                 "+",
                                                 "\"",
                                                 "{",
                                                 "}",
                                                 "[",
                                                 "]",
                                                 "null",
                                                 "\"id\":",
                                                 "\"jsonrpc\":\"2.0\",",
                                                 "\"method\":\"tools/call\"",
                                                 "\"params\":{\"name\":\"echo\"}",
                                                 "\\u0000",
                                                 "\xff",
                                                 "1e999",
                                                 "=\n",
                                                 "-\n"};
    return list;
}

void replayAndMutate(const QString& target, const kelvast::testing::FuzzCheck& check)
{
    // The qualified name reaches the shared function with three parameters; this wrapper has the
    // same name and would hide it.
    kelvast::testing::replayAndMutate(corpusFolder(target), check, tokens());
}

TEST(MCPFuzzReplay, HttpRequest)
{
    // The target's name is also the name of its corpus folder, so the two must be changed
    // together.
    replayAndMutate(QStringLiteral("http_request"), fuzz::checkHttpRequest);
}

TEST(MCPFuzzReplay, JsonRpc)
{
    replayAndMutate(QStringLiteral("jsonrpc"), fuzz::checkJsonRpc);
}

} // namespace detail_MCPFuzzReplayTest
} // namespace kelvast
