#include "platform/Defaults.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QSize>
#include <QTemporaryDir>

#include <cmath>

using kelvast::platform::Defaults;

struct DefaultsTest : ::testing::Test {
    QTemporaryDir dir;
    QString path() const { return dir.filePath(QStringLiteral("sub/defaults.json")); }
};

TEST_F(DefaultsTest, ValuesSurviveARestartWithTheirTypes)
{
    const QDateTime when = QDateTime::fromMSecsSinceEpoch(1767225600123, Qt::UTC);
    {
        Defaults d(path());
        d.setString(QStringLiteral("realm"), QStringLiteral("work"));
        d.setInteger(QStringLiteral("big"), 9007199254740993LL); // beyond double precision
        d.setDouble(QStringLiteral("gridZoom"), 0.1);
        d.setBool(QStringLiteral("setupSkipped"), true);
        d.setData(QStringLiteral("blob"), QByteArray("\x00\xff\x10", 3));
        d.setDate(QStringLiteral("when"), when);
        d.setArray(QStringLiteral("list"), {QStringLiteral("a"), qint64(2), true});
        d.setDictionary(QStringLiteral("map"), {{QStringLiteral("k"), QStringLiteral("v")}});
        ASSERT_TRUE(d.sync());
    }
    Defaults d(path());
    EXPECT_EQ(d.string(QStringLiteral("realm")), QStringLiteral("work"));
    EXPECT_EQ(d.integer(QStringLiteral("big")), 9007199254740993LL);
    EXPECT_EQ(d.doubleValue(QStringLiteral("gridZoom")), 0.1);
    EXPECT_EQ(d.boolean(QStringLiteral("setupSkipped")), true);
    EXPECT_EQ(d.data(QStringLiteral("blob")), QByteArray("\x00\xff\x10", 3));
    EXPECT_EQ(d.date(QStringLiteral("when")), when);
    const auto list = d.array(QStringLiteral("list"));
    ASSERT_TRUE(list);
    ASSERT_EQ(list->size(), 3);
    EXPECT_EQ(list->at(0).toString(), QStringLiteral("a"));
    EXPECT_EQ(list->at(1).typeId(), QMetaType::LongLong);
    EXPECT_EQ(list->at(2).typeId(), QMetaType::Bool);
    EXPECT_EQ(d.dictionary(QStringLiteral("map"))->value(QStringLiteral("k")).toString(), QStringLiteral("v"));
    EXPECT_TRUE(d.setAsidePath().isEmpty());
}

TEST_F(DefaultsTest, TypesAreKeptApart)
{
    Defaults d(path());
    d.setString(QStringLiteral("usageMode"), QStringLiteral("1"));
    d.setInteger(QStringLiteral("n"), 1);
    EXPECT_FALSE(d.integer(QStringLiteral("usageMode")));
    EXPECT_FALSE(d.boolean(QStringLiteral("usageMode")));
    EXPECT_FALSE(d.string(QStringLiteral("n")));
    EXPECT_FALSE(d.doubleValue(QStringLiteral("n")));
    EXPECT_FALSE(d.string(QStringLiteral("missing")));
}

TEST_F(DefaultsTest, ReplacingAValueWithAnEqualOneOfAnotherTypeTakesTheNewType)
{
    Defaults d(path());
    QSignalSpy spy(&d, &Defaults::changed);
    d.setInteger(QStringLiteral("gridZoom"), 5);
    d.setString(QStringLiteral("gridZoom"), QStringLiteral("5"));
    d.setBool(QStringLiteral("flag"), true);
    d.setInteger(QStringLiteral("flag"), 1);
    d.setString(QStringLiteral("flag"), QStringLiteral("true"));
    EXPECT_EQ(spy.count(), 5);
    EXPECT_FALSE(d.integer(QStringLiteral("gridZoom")));
    EXPECT_EQ(d.string(QStringLiteral("gridZoom")), QStringLiteral("5"));
    EXPECT_FALSE(d.boolean(QStringLiteral("flag")));
    EXPECT_FALSE(d.integer(QStringLiteral("flag")));
    EXPECT_EQ(d.string(QStringLiteral("flag")), QStringLiteral("true"));
}

TEST_F(DefaultsTest, ChangeSignalFiresOncePerRealChange)
{
    Defaults d(path());
    QSignalSpy spy(&d, &Defaults::changed);
    d.setString(QStringLiteral("workspace"), QStringLiteral("secure"));
    d.setString(QStringLiteral("workspace"), QStringLiteral("secure"));
    d.remove(QStringLiteral("workspace"));
    d.remove(QStringLiteral("workspace"));
    ASSERT_EQ(spy.count(), 2);
    EXPECT_EQ(spy.at(0).at(0).toString(), QStringLiteral("workspace"));
}

TEST_F(DefaultsTest, ReadOnlyStoreNeverWrites)
{
    Defaults d(path());
    d.setReadOnly(true);
    d.setString(QStringLiteral("realm"), QStringLiteral("work"));
    EXPECT_EQ(d.string(QStringLiteral("realm")), QStringLiteral("work"));
    EXPECT_TRUE(d.sync());
    EXPECT_FALSE(QFile::exists(path()));
}

TEST_F(DefaultsTest, DamagedFileIsSetAsideAndNotOverwrittenUnseen)
{
    QDir().mkpath(dir.filePath(QStringLiteral("sub")));
    QFile f(path());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("{ not json");
    f.close();

    Defaults d(path());
    EXPECT_FALSE(d.contains(QStringLiteral("anything")));
    ASSERT_FALSE(d.setAsidePath().isEmpty());
    EXPECT_TRUE(d.setAsidePath().contains(QStringLiteral("defaults.defekt-")));
    QFile aside(d.setAsidePath());
    ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
    EXPECT_EQ(aside.readAll(), QByteArray("{ not json"));
}

TEST_F(DefaultsTest, RefusesValuesItCouldNotStore)
{
    Defaults d(path());
    EXPECT_FALSE(d.setValue(QStringLiteral("x"), QVariant::fromValue(QSize(1, 2))));
    EXPECT_FALSE(d.setValue(QStringLiteral("y"), QVariant(std::nan(""))));
    EXPECT_FALSE(d.contains(QStringLiteral("x")));
}

namespace kelvast::platform::testing {

TEST(DefaultsAsideTest, DamagedValuesAreKeptOnceAndNeverReplaceAnEarlierCopy)
{
    QTemporaryDir dir;
    Defaults store(dir.filePath(QStringLiteral("defaults.json")));
    const QDateTime now = QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC);
    EXPECT_EQ(store.keepAside(QStringLiteral("fehlt"), now), QString());

    store.setData(QStringLiteral("book"), QByteArray("{kaputt"));
    EXPECT_EQ(store.keepAside(QStringLiteral("book"), now), QStringLiteral("book.defekt-1700000000"));
    EXPECT_EQ(store.data(QStringLiteral("book")), QByteArray("{kaputt")); // stays where it was
    EXPECT_EQ(store.keepAside(QStringLiteral("book"), now.addSecs(5)), QString()); // same bytes: no second copy

    // Other damage in the same second gets its own key; the same text as a string is other damage.
    store.setString(QStringLiteral("book"), QStringLiteral("{kaputt"));
    EXPECT_EQ(store.keepAside(QStringLiteral("book"), now), QStringLiteral("book.defekt-1700000000-2"));
    EXPECT_EQ(store.data(QStringLiteral("book.defekt-1700000000")), QByteArray("{kaputt"));

    EXPECT_EQ(store.moveAside(QStringLiteral("book"), now), QString()); // its copy exists: just removed
    EXPECT_FALSE(store.contains(QStringLiteral("book")));
    store.setInteger(QStringLiteral("book"), 5);
    EXPECT_EQ(store.moveAside(QStringLiteral("book"), now), QStringLiteral("book.defekt-1700000000-3"));
    EXPECT_FALSE(store.contains(QStringLiteral("book")));
}

} // namespace kelvast::platform::testing
