#include "Quorvel/SupportFile/AppNotices.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

namespace quorvel {

AppNotices::AppNotices(QObject* parent) : QObject(parent)
{}

AppNotices& AppNotices::shared()
{
    static AppNotices* instance = [] {
        auto* notices = new AppNotices;
        if (QCoreApplication* app = QCoreApplication::instance())
            notices->moveToThread(app->thread());
        return notices;
    }();
    return *instance;
}

void AppNotices::connectNoticeChanges(QObject* context, std::function<void()> changed)
{
    connect(this, &AppNotices::messagesChanged, context, std::move(changed));
}

void AppNotices::setMessages(const QStringList& list)
{
    if (list == m_messages)
        return;
    m_messages = list;
    emit messagesChanged();
}

void AppNotices::setInfos(const QStringList& list)
{
    if (list == m_infos)
        return;
    m_infos = list;
    emit infosChanged();
}

void AppNotices::addMessage(const QString& text)
{
    if (m_messages.contains(text))
        return;
    QStringList list = m_messages;
    list.append(text);
    setMessages(list);
}

void AppNotices::addInfo(const QString& text)
{
    if (text.isEmpty())
        return;
    QStringList list = m_infos;
    list.removeAll(text);
    list.append(text);
    if (list.size() >= 4) {
        while (list.size() > 3)
            list.removeFirst();
    }
    setInfos(list);
}

void AppNotices::dismiss(const QString& text)
{
    QStringList messages = m_messages;
    messages.removeAll(text);
    setMessages(messages);
    QStringList infos = m_infos;
    infos.removeAll(text);
    setInfos(infos);
}

void AppNotices::post(const QString& text)
{
    AppNotices* notices = &shared();
    QMetaObject::invokeMethod(
        notices, [notices, text] { notices->addMessage(text); }, Qt::QueuedConnection);
}

void AppNotices::noteDamagedSetting(const QString& key, const QString& keptAs)
{
    post(QStringLiteral("Die Einstellung „") + key
         + QStringLiteral("“ ließ sich nicht lesen. Die alte Fassung ist als „") + keptAs
         + QStringLiteral("“ aufgehoben."));
}

void AppNotices::clearForTesting()
{
    setMessages({});
    setInfos({});
}

} // namespace quorvel
