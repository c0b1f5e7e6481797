#pragma once

// Catches what the program hands to the desktop (`DesktopHandoff::open`) for
// the life of the object: every address is kept, in the order handed over,
// and answered as opened (or not, with `answer(false)`); with a catcher,
// each also goes to the catcher's slot `open(QUrl)` in the call. The opener
// before it comes back when it ends.

#include "platform/DesktopHandoff.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <memory>

namespace kelvast::testing {

class CaughtOpens {
public:
    explicit CaughtOpens(QObject* catcher = nullptr)
        : m_state(std::make_shared<State>()),
          m_before(platform::DesktopHandoff::setOpener(
              [state = m_state](const QUrl& url, QObject*, const platform::DesktopHandoff::Done& done) {
                  state->opened.append(url.toString(QUrl::FullyEncoded));
                  if (state->catcher)
                      QMetaObject::invokeMethod(state->catcher.data(), "open", Qt::DirectConnection, Q_ARG(QUrl, url));
                  done(state->answer);
              }))
    {
        m_state->catcher = catcher;
    }
    ~CaughtOpens() { platform::DesktopHandoff::setOpener(m_before); }
    CaughtOpens(const CaughtOpens&) = delete;
    CaughtOpens& operator=(const CaughtOpens&) = delete;

    /// The addresses handed over so far, as written.
    const QStringList& opened() const { return m_state->opened; }
    void clear() { m_state->opened.clear(); }
    /// Whether the next addresses count as opened.
    void answer(bool opened) { m_state->answer = opened; }

private:
    struct State {
        QStringList opened;
        bool answer = true;
        QPointer<QObject> catcher;
    };
    std::shared_ptr<State> m_state;
    platform::DesktopHandoff::Opener m_before;
};

} // namespace kelvast::testing
