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
