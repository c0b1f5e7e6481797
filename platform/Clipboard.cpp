#include "platform/Clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace kelvast::platform::Clipboard {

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

} // namespace kelvast::platform::Clipboard
