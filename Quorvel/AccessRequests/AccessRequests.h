#pragma once

// The prompts that ask for access while the application runs: a list with
// one row for every stored folder that exists but cannot be read and one row
// for every locked card, each with a button that asks for the grant; and a
// single button that asks for the library folder, for pages that cannot
// show media while the library is locked.

#include "Quorvel/AppBoot/AppBoot.h"
#include "Quorvel/FolderAccess/FolderAccess.h"
#include "Quorvel/VolumeMonitor/VolumeMonitor.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QAbstractButton;
class QLabel;
class QVBoxLayout;

namespace quorvel {

class AppModel;

/// What runs after a grant, in this order: the library store checks its
/// folder again, the protection compares again, the volume monitor scans
/// again (so a granted card loses its locked mark).
struct GrantFollowUp {
    std::function<void()> refreshLibrary;
    std::function<void()> startCompare;
    std::function<void()> rescanVolumes;

    /// The follow-up through the model's services; nothing once the model is gone.
    static GrantFollowUp of(AppModel* model);
    void run() const;
};

class AccessRequests : public QWidget {
    Q_OBJECT
public:
    static constexpr int leadingInset = 62;
    static constexpr int maximumWidth = 762;
    static constexpr int rowSpacing = 8;
    static constexpr int partSpacing = 10;

    explicit AccessRequests(AppModel* model, QWidget* parent = nullptr);

    /// The refusal of the last request; none at first.
    const std::optional<QString>& problem() const { return m_problem; }
    /// Successful grants since the list was made.
    int answers() const { return m_answers; }

    /// Another folder access (tests); the shared one by default.
    void setFolderAccess(FolderAccess* access) { m_access = access; }
    /// Another follow-up (tests); the model's by default.
    void setFollowUp(GrantFollowUp followUp) { m_followUp = std::move(followUp); }

    /// The row texts as shown, folder rows first.
    QStringList rowTexts() const;

    /// Builds the rows again from the model.
    void rebuild();

    /// Asks for the folder of the place, then follows up.
    void requestFolder(const AccessPlace& place);
    /// Asks for the card, then follows up.
    void requestCard(const MountedVolume& volume);

    /// The row text of a folder place.
    static QString folderText(kelvast::FirstStartPlan::Step step);
    /// "die Karte", "die SD-Karte „…“" or "die Karte „…“" for the volume name.
    static QString cardPhrase(const QString& name);
    /// "Quorvel darf " + the card phrase + " noch nicht lesen."
    static QString cardText(const QString& name);
    /// The message of the panel that asks for a card.
    static QString cardMessage();

protected:
    /// Shown again: the refusal and the count start fresh.
    void showEvent(QShowEvent* event) override;

private:
    void handle(const FolderAccess::Answer& answer);
    QWidget* makeRow(const QString& text, const QString& buttonTitle, std::function<void()> action);
    FolderAccess& access() const { return m_access ? *m_access : FolderAccess::shared(); }

    QPointer<AppModel> m_model;
    FolderAccess* m_access = nullptr;
    std::optional<GrantFollowUp> m_followUp;
    std::optional<QString> m_problem;
    int m_answers = 0;
    bool m_showingRows = false;
    QWidget* m_column;
    QVBoxLayout* m_rows;
    QList<QWidget*> m_shown;
};

class LibraryAccessButton : public QWidget {
    Q_OBJECT
public:
    static constexpr int spacing = 6;

    /// `quiet` draws a link, otherwise the prominent primary button;
    /// `onGranted` runs after a successful grant.
    LibraryAccessButton(AppModel* model, bool quiet, std::function<void()> onGranted, QWidget* parent = nullptr);

    const std::optional<QString>& problem() const { return m_problem; }
    QAbstractButton* button() const { return m_button; }

    void setFolderAccess(FolderAccess* access) { m_access = access; }
    void setFollowUp(GrantFollowUp followUp) { m_followUp = std::move(followUp); }

    /// What the button does: asks for the stored library folder.
    void request();

protected:
    /// Shown again: an earlier refusal is gone.
    void showEvent(QShowEvent* event) override;

private:
    FolderAccess& access() const { return m_access ? *m_access : FolderAccess::shared(); }

    QPointer<AppModel> m_model;
    bool m_quiet;
    std::function<void()> m_onGranted;
    FolderAccess* m_access = nullptr;
    std::optional<GrantFollowUp> m_followUp;
    std::optional<QString> m_problem;
    QAbstractButton* m_button;
    QLabel* m_problemLabel;
};

} // namespace quorvel
