#pragma once

// A single button that asks for the library folder, for views that cannot
// show media while the library is locked: a quiet link or the prominent
// primary button, with the refusal of the last request below it. The
// request and what follows a grant belong to the model (`GrantRequests`);
// the view that builds the button hands in its `Source`.

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QAbstractButton;
class QLabel;

namespace quorvel {

class LibraryAccessButton : public QWidget {
    Q_OBJECT
public:
    static constexpr int spacing = 6;

    /// What the button shows and does; empty: it shows no refusal and does nothing.
    struct Source {
        /// The refusal of the last request, none while there is none.
        std::function<std::optional<QString>()> problem;
        /// Calls `changed` (on `context`) whenever the refusal changes.
        std::function<void(QObject* context, std::function<void()> changed)> connectProblemChanges;
        /// Forgets an earlier refusal.
        std::function<void()> startFresh;
        /// Asks for the stored library folder; whether it was granted.
        std::function<bool()> request;
    };

    /// `quiet` draws a link, otherwise the prominent primary button;
    /// `onGranted` runs after a successful grant.
    LibraryAccessButton(Source source, bool quiet, std::function<void()> onGranted, QWidget* parent = nullptr);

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

    Source m_source;
    bool m_quiet;
    std::function<void()> m_onGranted;
    QAbstractButton* m_button;
    QLabel* m_problemLabel;
};

} // namespace quorvel
