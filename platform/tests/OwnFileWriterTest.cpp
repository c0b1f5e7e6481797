#include "platform/OwnFileWriter.h"

#include <gtest/gtest.h>

#include <QHash>
#include <QList>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

using kelvast::platform::OwnFileWriter;

namespace detail_ownfilewritertest {

/// The files as the writes left them, and every write in the order it ran.
struct Disk {
    std::mutex mutex;
    QHash<QString, QByteArray> files;
    QList<std::pair<QString, QByteArray>> written;

    OwnFileWriter::Write writerOf(const QString& key)
    {
        return [this, key](const QByteArray& bytes) {
            std::lock_guard guard(mutex);
            files.insert(key, bytes);
            written.append({key, bytes});
            return QString();
        };
    }
};

/// A write that holds the writer until it is let go, so that what is
/// handed over meanwhile waits in line.
struct Gate {
    std::mutex mutex;
    std::condition_variable opened;
    bool open = false;

    OwnFileWriter::Write write()
    {
        return [this](const QByteArray&) {
            std::unique_lock lock(mutex);
            opened.wait(lock, [this] { return open; });
            return QString();
        };
    }
    void letGo()
    {
        {
            std::lock_guard lock(mutex);
            open = true;
        }
        opened.notify_all();
    }
};

} // namespace detail_ownfilewritertest

using namespace detail_ownfilewritertest;

// Writes handed over from several threads at once, to files some of them
// share, while the writer is still busy with an earlier one: once `drain`
// returns, or the writer has ended, every write has run in the order it was
// handed over, and each file holds the bytes handed over last for it.
TEST(OwnFileWriterTest, WhenItIsDrainedOrEndsEveryFileHoldsItsLastBytes)
{
    enum class End { drain, destroy };
    for (const End end : {End::drain, End::destroy}) {
        SCOPED_TRACE(end == End::drain ? "drained" : "ended");
        Disk disk;
        Gate gate;
        struct Posted {
            QString key;
            quint64 number;
            QByteArray bytes;
        };
        std::mutex postedMutex;
        std::vector<Posted> posted;
        constexpr int threads = 4;
        constexpr int perThread = 200;
        {
            auto writer = std::make_unique<OwnFileWriter>();
            writer->post(QStringLiteral("gate"), {}, gate.write());
            std::vector<std::thread> posters;
            for (int t = 0; t < threads; ++t)
                posters.emplace_back([&, t] {
                    for (int i = 0; i < perThread; ++i) {
                        // Runs of the same file (coalesced in line) and changes of file.
                        const QString key = QStringLiteral("file-%1").arg((t + i / 3) % 3);
                        const QByteArray bytes = QByteArray::number(t) + '/' + QByteArray::number(i);
                        const quint64 number = writer->post(key, bytes, disk.writerOf(key));
                        std::lock_guard guard(postedMutex);
                        posted.push_back({key, number, bytes});
                    }
                });
            for (std::thread& poster : posters)
                poster.join();
            QHash<QString, Posted> newest;
            for (const Posted& each : posted)
                if (!newest.contains(each.key) || newest.value(each.key).number < each.number)
                    newest.insert(each.key, each);
            gate.letGo();
            if (end == End::drain)
                writer->drain();
            else
                writer.reset();
            // Checked at once, while a drained writer still lives: nothing it was handed is left to run.
            std::lock_guard guard(disk.mutex);
            ASSERT_EQ(newest.size(), 3);
            for (auto it = newest.cbegin(); it != newest.cend(); ++it)
                EXPECT_EQ(disk.files.value(it.key()), it.value().bytes) << it.key().toStdString();
        }
        // Each thread's writes of a file landed in the order it handed them over.
        QHash<QString, int> lastOf; // "key thread" → its last index written
        for (const auto& [key, bytes] : disk.written) {
            const QList<QByteArray> parts = bytes.split('/');
            ASSERT_EQ(parts.size(), 2);
            const QString who = key + QLatin1Char(' ') + QString::fromLatin1(parts[0]);
            const int index = parts[1].toInt();
            EXPECT_LT(lastOf.value(who, -1), index) << who.toStdString();
            lastOf.insert(who, index);
        }
    }
}

// A write replaced in line by a newer one of its file: waiting for its
// number returns only once the newer bytes are written, the file is written
// once, and both callers are told the answer.
TEST(OwnFileWriterTest, WaitingForAReplacedWriteWaitsForTheOneThatReplacedIt)
{
    Disk disk;
    Gate gate;
    OwnFileWriter writer;
    std::mutex toldMutex;
    QList<QString> told;
    const auto tell = [&](const QString& failure) {
        std::lock_guard guard(toldMutex);
        told.append(failure);
    };
    writer.post(QStringLiteral("gate"), {}, gate.write());
    const quint64 first = writer.post(QStringLiteral("a"), "1", disk.writerOf(QStringLiteral("a")), tell);
    const quint64 second = writer.post(QStringLiteral("a"), "2", disk.writerOf(QStringLiteral("a")), tell);
    EXPECT_GT(second, first);
    gate.letGo();
    writer.wait(first);
    {
        std::lock_guard guard(disk.mutex);
        EXPECT_EQ(disk.files.value(QStringLiteral("a")), QByteArray("2"));
        EXPECT_EQ(disk.written.size(), 1);
    }
    std::lock_guard guard(toldMutex);
    EXPECT_EQ(told, QList<QString>({QString(), QString()}));
}
