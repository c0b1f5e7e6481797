#include "platform/Clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QPointer>
#include <QTimer>

namespace kelvast::platform::Clipboard {

namespace {

/// Counts every change of the clipboard seen by this process, our own writes
/// included, so a later clearing can tell whether anything came after.
quint64& clipboardChanges()
{
    static quint64 changes = 0;
    static bool watching = false;
    if (!watching && qGuiApp) {
        watching = true;
        QObject::connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, qGuiApp, [] { ++changes; });
    }
    return changes;
}

} // namespace

QString text()
{
    if (!qGuiApp)
        return {};
    return QGuiApplication::clipboard()->text(QClipboard::Clipboard);
}

void setText(const QString& text)
{
    if (!qGuiApp)
        return;
    // New data with the text alone: nothing of what was there before stays.
    auto* data = new QMimeData;
    data->setText(text);
    QGuiApplication::clipboard()->setMimeData(data, QClipboard::Clipboard);
}

void copyConcealed(const QString& text, const Schedule& schedule)
{
    if (!qGuiApp)
        return;
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboardChanges();
    auto* data = new QMimeData;
    data->setText(text);
    data->setData(QStringLiteral("x-kde-passwordManagerHint"), QByteArrayLiteral("secret"));
    clipboard->setMimeData(data, QClipboard::Clipboard);
    // The data object stays alive while it is on the clipboard; the count
    // noted after our own write tells later writes apart.
    const QPointer<QMimeData> ours = data;
    const quint64 noted = clipboardChanges();
    std::function<void()> clear = [ours, noted, text] {
        if (!qGuiApp)
            return;
        QClipboard* board = QGuiApplication::clipboard();
        const bool untouched = clipboardChanges() == noted && ours
            && board->mimeData(QClipboard::Clipboard) == ours.data() && board->text(QClipboard::Clipboard) == text;
        if (untouched)
            board->clear(QClipboard::Clipboard);
    };
    const auto delay = std::chrono::duration_cast<std::chrono::milliseconds>(concealedLifetime);
    if (schedule)
        schedule(delay, std::move(clear));
    else
        QTimer::singleShot(delay, Qt::PreciseTimer, qGuiApp, std::move(clear));
}

} // namespace kelvast::platform::Clipboard
