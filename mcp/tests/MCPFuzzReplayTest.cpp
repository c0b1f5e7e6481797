// The fuzz targets' invariants in the normal test suite: every input of
// mcp/fuzz/corpus/ (our seeds and every crash input the fuzzers ever found)
// is replayed, then a short mutation run with a fixed seed, bounded in count
// and time, explores around the seeds. The real fuzzing runs with libFuzzer
// (scripts/fuzz.sh).

#include "mcp/fuzz/FuzzChecks.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <functional>
#include <random>
#include <string>
#include <vector>
#include "testsupport/TestPaths.h"

namespace kelvast {
namespace detail_MCPFuzzReplayTest {

using Check = std::function<std::string(const std::uint8_t*, std::size_t)>;

QString corpusFolder(const QString& target)
{
    return QDir::cleanPath(kelvast::testing::sourcePath(KELVAST_TEST_DATA "/../../fuzz/corpus/") + target);
}

std::vector<QByteArray> corpus(const QString& target)
{
    std::vector<QByteArray> inputs;
    const QDir folder(corpusFolder(target));
    for (const QString& name : folder.entryList(QDir::Files, QDir::Name)) {
        QFile file(folder.filePath(name));
        if (file.open(QIODevice::ReadOnly))
            inputs.push_back(file.readAll());
    }
    return inputs;
}

std::string run(const Check& check, const QByteArray& input)
{
    return check(reinterpret_cast<const std::uint8_t*>(input.constData()), std::size_t(input.size()));
}

/// One random change of the kinds libFuzzer makes: flip, set, insert,
/// erase, duplicate, splice from another input, or insert a token.
QByteArray mutate(QByteArray input, const std::vector<QByteArray>& seeds, std::mt19937_64& random)
{
    static const QByteArray tokens[] = {"\r\n",
                                        "\r\n\r\n",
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
                                        "\"method\":\"tools/call\"",
                                        "\"params\":{\"name\":\"echo\"}",
                                        "\\u0000",
                                        "\xff",
                                        "1e999",
                                        "=\n",
                                        "-\n"};
    auto pick = [&](qsizetype bound) { return bound <= 0 ? 0 : qsizetype(random() % std::uint64_t(bound)); };
    switch (random() % 7) {
    case 0:
        if (!input.isEmpty())
            input[pick(input.size())] ^= char(1 << (random() % 8));
        break;
    case 1:
        if (!input.isEmpty())
            input[pick(input.size())] = char(random());
        break;
    case 2:
        input.insert(pick(input.size() + 1), QByteArray(1 + pick(8), char(random())));
        break;
    case 3:
        if (!input.isEmpty()) {
            const qsizetype at = pick(input.size());
            input.remove(at, 1 + pick(std::min<qsizetype>(16, input.size() - at)));
        }
        break;
    case 4:
        if (!input.isEmpty()) {
            const qsizetype at = pick(input.size());
            input.insert(pick(input.size() + 1), input.mid(at, 1 + pick(64)));
        }
        break;
    case 5: {
        const QByteArray& other = seeds[std::size_t(pick(qsizetype(seeds.size())))];
        input = input.left(pick(input.size() + 1)) + other.mid(pick(other.size() + 1));
        break;
    }
    default:
        input.insert(pick(input.size() + 1), tokens[pick(std::size(tokens))]);
        break;
    }
    return input.left(20000);
}

void replayAndMutate(const QString& target, const Check& check)
{
    const std::vector<QByteArray> seeds = corpus(target);
    ASSERT_GE(seeds.size(), 5u) << corpusFolder(target).toStdString();
    for (const QByteArray& input : seeds) {
        const std::string broken = run(check, input);
        EXPECT_TRUE(broken.empty()) << broken << " for " << input.toHex().left(400).toStdString();
    }

    std::mt19937_64 random(31);
    QElapsedTimer clock;
    clock.start();
    int failures = 0;
    for (int i = 0; i < 20000 && clock.elapsed() < 2500 && failures < 3; ++i) {
        QByteArray input = seeds[std::size_t(random() % seeds.size())];
        for (int n = 1 + int(random() % 4); n > 0; --n)
            input = mutate(std::move(input), seeds, random);
        const std::string broken = run(check, input);
        if (!broken.empty()) {
            ++failures;
            ADD_FAILURE() << broken << " for " << input.toHex().toStdString();
        }
    }
}

TEST(MCPFuzzReplay, HttpRequest)
{
    replayAndMutate(QStringLiteral("http_request"), fuzz::checkHttpRequest);
}

TEST(MCPFuzzReplay, JsonRpc)
{
    replayAndMutate(QStringLiteral("jsonrpc"), fuzz::checkJsonRpc);
}

} // namespace detail_MCPFuzzReplayTest
} // namespace kelvast
