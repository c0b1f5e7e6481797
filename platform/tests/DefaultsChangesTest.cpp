#include "platform/DefaultsChanges.h"
#include "platform/Defaults.h"

#include <gtest/gtest.h>

#include <QObject>
#include <QTemporaryDir>

#include <memory>

using kelvast::platform::Defaults;

namespace {

struct DefaultsChangesTest : ::testing::Test {
    QTemporaryDir dir;
    std::unique_ptr<Defaults> store;
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        store = std::make_unique<Defaults>(dir.filePath(QStringLiteral("defaults.json")));
        Defaults::setStandard(store.get());
    }
    void TearDown() override
    {
        Defaults::setStandard(nullptr);
        store.reset();
    }
};

// A change of a followed key calls once, whether set or removed; another
// key, an unchanged value or a removed absent key call nothing; once the
// context is gone nothing calls.
TEST_F(DefaultsChangesTest, CallsForItsKeysWhileTheContextLives)
{
    auto context = std::make_unique<QObject>();
    int calls = 0;
    kelvast::platform::connectKeyChanges(context.get(), {QStringLiteral("a"), QStringLiteral("b")},
                                         [&calls] { ++calls; });

    struct Step {
        const char* what;
        std::function<void()> act;
        int calls;
    };
    const Step steps[] = {
        {"set a", [this] { store->setBool(QStringLiteral("a"), true); }, 1},
        {"same a", [this] { store->setBool(QStringLiteral("a"), true); }, 0},
        {"set b", [this] { store->setString(QStringLiteral("b"), QStringLiteral("x")); }, 1},
        {"set c", [this] { store->setString(QStringLiteral("c"), QStringLiteral("x")); }, 0},
        {"remove a", [this] { store->remove(QStringLiteral("a")); }, 1},
        {"remove absent a", [this] { store->remove(QStringLiteral("a")); }, 0},
    };
    for (const Step& step : steps) {
        calls = 0;
        step.act();
        EXPECT_EQ(calls, step.calls) << step.what;
    }

    context.reset();
    calls = 0;
    store->setBool(QStringLiteral("a"), false);
    EXPECT_EQ(calls, 0);
}

} // namespace
