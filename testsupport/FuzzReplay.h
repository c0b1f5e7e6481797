#pragma once

// The fuzz targets' invariants in the normal test suite: every input of a
// target's corpus folder (our seeds and every crash input the fuzzer ever
// found) is replayed, then a short mutation run with a fixed seed, bounded
// in count and time, explores around the seeds. The real fuzzing runs with
// libFuzzer (scripts/fuzz.sh).

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QString>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace kelvast::testing {

/// A target's invariant: empty when the input kept it, else what broke.
using FuzzCheck = std::function<std::string(const std::uint8_t*, std::size_t)>;

inline std::vector<QByteArray> fuzzCorpus(const QString& folder)
{
    std::vector<QByteArray> inputs;
    const QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::Files, QDir::Name)) {
        QFile file(dir.filePath(name));
        if (file.open(QIODevice::ReadOnly))
            inputs.push_back(file.readAll());
    }
    return inputs;
}

inline std::string runFuzzCheck(const FuzzCheck& check, const QByteArray& input)
{
    return check(reinterpret_cast<const std::uint8_t*>(input.constData()), std::size_t(input.size()));
}

/// One random change of the kinds libFuzzer makes: flip, set, insert,
/// erase, duplicate, splice from another input, or insert one of `tokens`.
inline QByteArray fuzzMutate(QByteArray input, const std::vector<QByteArray>& seeds,
                             const std::vector<QByteArray>& tokens, std::mt19937_64& random)
{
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
        if (!tokens.empty())
            input.insert(pick(input.size() + 1), tokens[std::size_t(pick(qsizetype(tokens.size())))]);
        break;
    }
    return input.left(20000);
}

/// Replays the corpus in `folder` (at least five inputs) and then mutates
/// around it for at most 20,000 inputs or 2.5 s, stopping after three
/// failures.
inline void replayAndMutate(const QString& folder, const FuzzCheck& check, const std::vector<QByteArray>& tokens)
{
    const std::vector<QByteArray> seeds = fuzzCorpus(folder);
    ASSERT_GE(seeds.size(), 5u) << folder.toStdString();
    for (const QByteArray& input : seeds) {
        const std::string broken = runFuzzCheck(check, input);
        EXPECT_TRUE(broken.empty()) << broken << " for " << input.toHex().left(400).toStdString();
    }

    std::mt19937_64 random(31);
    QElapsedTimer clock;
    clock.start();
    int failures = 0;
    for (int i = 0; i < 20000 && clock.elapsed() < 2500 && failures < 3; ++i) {
        QByteArray input = seeds[std::size_t(random() % seeds.size())];
        for (int n = 1 + int(random() % 4); n > 0; --n)
            input = fuzzMutate(std::move(input), seeds, tokens, random);
        const std::string broken = runFuzzCheck(check, input);
        if (!broken.empty()) {
            ++failures;
            ADD_FAILURE() << broken << " for " << input.toHex().toStdString();
        }
    }
}

/// The tokens of JSON documents, for the mutation of a JSON reader's corpus.
inline const std::vector<QByteArray>& jsonFuzzTokens()
{
    static const std::vector<QByteArray> tokens = {"\"",
                                                   "{",
                                                   "}",
                                                   "[",
                                                   "]",
                                                   ",",
                                                   ":",
                                                   "null",
                                                   "true",
                                                   "false",
                                                   "0",
                                                   "-1",
                                                   "1.5",
                                                   "1e999",
                                                   "-9223372036854775808",
                                                   "18446744073709551616",
                                                   "\\u0000",
                                                   "\\ud800",
                                                   "\xff",
                                                   "\"\":"};
    return tokens;
}

} // namespace kelvast::testing
