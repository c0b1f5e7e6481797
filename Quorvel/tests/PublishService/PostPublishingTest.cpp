/*
 * Checks a PostPublishing laid over a real PublishService: the service holds the requested post
 * and the message, while the wrapper reads them and reports their changes to callbacks tied to a
 * context object.
 */
#include "Quorvel/PublishService/PostPublishing.h"

#include "Quorvel/PublishService/PublishService.h"

#include <QObject>
#include <QUuid>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

using namespace quorvel;

TEST(PostPublishingTest, TakingTheRequestedPostClearsTheRequestOnce)
{
    PublishService publish;
    PostPublishing posting(publish);
    QObject context;
    int changes = 0;
    posting.connectRequestedPostChanges(&context, [&changes] { ++changes; });

    EXPECT_EQ(posting.takeRequestedPost(), std::nullopt);
    EXPECT_EQ(changes, 0);

    const QUuid post = QUuid::createUuid();
    publish.setRequestedPost(post);
    EXPECT_EQ(changes, 1);
    // Taking clears the request in the service, which is itself a change: setting makes the count
    // 1, taking makes it 2, and taking nothing adds none.
    EXPECT_EQ(posting.takeRequestedPost(), post);
    EXPECT_EQ(publish.requestedPost(), std::nullopt);
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(posting.takeRequestedPost(), std::nullopt);
    EXPECT_EQ(changes, 2);
}

TEST(PostPublishingTest, TellsMessageChangesWhileItsContextLives)
{
    PublishService publish;
    PostPublishing posting(publish);
    auto context = std::make_unique<QObject>();
    int changes = 0;
    posting.connectMessageChanges(context.get(), [&changes] { ++changes; });

    publish.setMessage(QStringLiteral("Der Server antwortet nicht."));
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(posting.message(), QStringLiteral("Der Server antwortet nicht."));

    // Destroying the context ends the connection, so the count stays at 1, while message() still
    // follows the service.
    context.reset();
    publish.setMessage(std::nullopt);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(posting.message(), std::nullopt);
}
