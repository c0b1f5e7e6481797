#include "platform/Clipboard.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

TEST(Clipboard, TextReplacesWhatWasThere)
{
    auto* rich = new QMimeData;
    rich->setHtml(QStringLiteral("<b>alt</b>"));
    rich->setText(QStringLiteral("alt"));
    QGuiApplication::clipboard()->setMimeData(rich, QClipboard::Clipboard);
    kelvast::platform::Clipboard::setText(QStringLiteral("Sonnenaufgang am See #reisen"));
    const QMimeData* now = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
    ASSERT_TRUE(now);
    EXPECT_FALSE(now->hasHtml());
    EXPECT_EQ(now->formats(), QStringList{QStringLiteral("text/plain")});
    EXPECT_EQ(kelvast::platform::Clipboard::text(), QStringLiteral("Sonnenaufgang am See #reisen"));
}

namespace {

/// Keeps what copyConcealed schedules, so a test runs the clearing itself.
struct HeldClearings {
    QList<std::chrono::milliseconds> delays;
    QList<std::function<void()>> actions;
    kelvast::platform::Clipboard::Schedule schedule()
    {
        return [this](std::chrono::milliseconds delay, std::function<void()> action) {
            delays.append(delay);
            actions.append(std::move(action));
        };
    }
};

} // namespace

TEST(Clipboard, AConcealedCopyCarriesTheSecretHintAndIsGoneAfterTwoMinutes)
{
    using namespace kelvast::platform;
    HeldClearings held;
    Clipboard::copyConcealed(QStringLiteral("ABCD-EFGH-JKMN-PQRS"), held.schedule());
    const QMimeData* now = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
    ASSERT_TRUE(now);
    EXPECT_EQ(now->text(), QStringLiteral("ABCD-EFGH-JKMN-PQRS"));
    EXPECT_EQ(now->data(QStringLiteral("x-kde-passwordManagerHint")), QByteArrayLiteral("secret"));
    ASSERT_EQ(held.actions.size(), 1);
    EXPECT_EQ(held.delays.at(0), std::chrono::milliseconds(120'000));
    held.actions.at(0)();
    EXPECT_EQ(Clipboard::text(), QString());
}

TEST(Clipboard, AConcealedCopyLeavesAloneWhatWasCopiedAfterIt)
{
    using namespace kelvast::platform;
    // Another text copied meanwhile stays.
    HeldClearings held;
    Clipboard::copyConcealed(QStringLiteral("GEHEIM"), held.schedule());
    Clipboard::setText(QStringLiteral("Einkaufsliste"));
    held.actions.at(0)();
    EXPECT_EQ(Clipboard::text(), QStringLiteral("Einkaufsliste"));

    // Two copies in a row, even of the same text: the first clearing leaves
    // the second copy, the second clears it at its own time.
    HeldClearings twice;
    Clipboard::copyConcealed(QStringLiteral("GEHEIM"), twice.schedule());
    Clipboard::copyConcealed(QStringLiteral("GEHEIM"), twice.schedule());
    ASSERT_EQ(twice.actions.size(), 2);
    twice.actions.at(0)();
    EXPECT_EQ(Clipboard::text(), QStringLiteral("GEHEIM"));
    twice.actions.at(1)();
    EXPECT_EQ(Clipboard::text(), QString());
}
