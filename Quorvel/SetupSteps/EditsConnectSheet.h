#pragma once

// Connecting Quorvel to Edits through its automation key. For now the
// sheet names the bridge it will connect and lets the user close it; the
// key entry and its check come with the hand-off settings.

#include "Quorvel/EditsBridge/EditsBridge.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QAbstractButton;
class QLabel;

namespace quorvel {

class EditsConnectSheet : public QWidget {
    Q_OBJECT
public:
    EditsConnectSheet(EditsBridge* edits, std::function<void()> dismiss, QWidget* parent = nullptr);

    EditsBridge* edits() const { return m_edits; }
    QLabel* titleLabel() const { return m_title; }
    QAbstractButton* closeButton() const { return m_close; }

private:
    QPointer<EditsBridge> m_edits;
    std::function<void()> m_dismiss;
    QLabel* m_title = nullptr;
    QAbstractButton* m_close = nullptr;
};

} // namespace quorvel
