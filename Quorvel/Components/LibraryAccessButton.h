#pragma once

// A single button that asks for the library folder, for views that cannot
// show media while the library is locked: a quiet link or the prominent
// primary button, with the refusal of the last request below it. The
// request and what follows a grant belong to the model (`GrantRequests`).

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QAbstractButton;
class QLabel;

namespace quorvel {

class GrantPrompt;
class GrantRequests;

class LibraryAccessButton : public QWidget {
    Q_OBJECT
public:
    static constexpr int spacing = 6;

    /// `quiet` draws a link, otherwise the prominent primary button;
    /// `onGranted` runs after a successful grant.
    LibraryAccessButton(GrantRequests* requests, bool quiet, std::function<void()> onGranted,
                        QWidget* parent = nullptr);

    /// The refusal shown below the button; none at first.
    std::optional<QString> problem() const;
    QAbstractButton* button() const { return m_button; }

    /// What the button does: asks the model for the stored library folder.
    void request();

protected:
    /// Shown again: an earlier refusal is gone.
    void showEvent(QShowEvent* event) override;

private:
    void showProblem();
    GrantPrompt* prompt() const;

    QPointer<GrantRequests> m_requests;
    bool m_quiet;
    std::function<void()> m_onGranted;
    QAbstractButton* m_button;
    QLabel* m_problemLabel;
};

} // namespace quorvel
