#pragma once

// The sheet in which one member works on one post of a team project: who
// does it and by when, fetching the raw material, handing in the finished
// file, planning date, platforms and caption, handing the post to Edits or
// confirming that it is online, and its history.
//
// The sheet keeps only its edit fields. The post, the project's members, the
// progress line and the service's message are read afresh from the team
// service whenever it signals, so changes by the polling loop or by another
// member show at once. Every change goes through the service (a read-modify-
// write of the one post file); results and errors come back as the service's
// message, which the footer shows. Actions started here run on after the
// sheet closes.

#include "Quorvel/ContentPlan/ContentPlanModel.h"
#include "Quorvel/Team/TeamPostWorkModel.h"
#include "Quorvel/Team/TeamPostsModel.h"
#include "team/TeamConnection.h"
#include "team/TeamPost.h"

#include <QDateTime>
#include <QDialog>
#include <QList>
#include <QPointer>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>

class QAbstractButton;
class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QScrollArea;
class QStackedWidget;
class QHBoxLayout;
class QVBoxLayout;

namespace quorvel {

class AutoSave;
class LinkButton;
class QuickDatePicker;
class SecondaryButton;
class StatusPill;

namespace detail_teampostsheet {
class StepSlot;
class MemberChip;
} // namespace detail_teampostsheet

class TeamPostSheet : public QDialog {
    Q_OBJECT
public:
    /// Asks for one finished photo or video file; none when cancelled.
    using FileChooser = std::function<std::optional<QString>(QWidget* parent)>;
    using Clock = std::function<QDateTime()>;

    /// The caption is saved this long after the last keystroke.
    static constexpr int captionDelayMs = 800;

    TeamPostSheet(const ContentPlanFaces& faces, const kelvast::team::TeamConnection& connection, const QUuid& postID,
                  QWidget* parent = nullptr);
    ~TeamPostSheet() override;

    /// The post as the service holds it now; none when it is not (or no
    /// longer) in the project's loaded state.
    std::optional<kelvast::team::TeamPost> post() const;
    const kelvast::team::TeamConnection& connection() const { return m_connection; }
    const QUuid& postID() const { return m_postID; }

    // The edit fields.
    const std::optional<QString>& assignee() const { return m_assignee; }
    const std::optional<QDateTime>& due() const { return m_due; }
    const std::optional<QDateTime>& scheduled() const { return m_scheduled; }
    QList<kelvast::team::TeamPlatform> platforms() const;
    QString caption() const;
    bool isBusy() const { return m_busy; }
    bool isUploading() const { return m_uploading; }
    /// The hour a publishing date chosen without a time lands on.
    int scheduleHour() const { return m_scheduleHour; }

    /// The chip of a member pressed: chooses it, or drops the choice when
    /// it was chosen.
    void toggleAssignee(const QString& email);
    void setDue(const std::optional<QDateTime>& due);
    void setScheduled(const std::optional<QDateTime>& scheduled);
    void setPlatform(kelvast::team::TeamPlatform platform, bool on);

    // The actions of the buttons.
    void assign();
    void fetchRaw();
    void revealWorkFolder();
    void markEdited();
    void backToEditing();
    void uploadFinishedFile();
    void plan();
    void publishNow();
    void confirmPublished();

    /// Replaces the open dialog of the upload (tests).
    void setFileChooser(FileChooser chooser) { m_chooseFile = std::move(chooser); }
    /// The time the publish warning is judged at (default: now).
    void setClock(Clock now);

    // What the sheet shows, for the tests and the accessibility tree.
    QLabel* titleLabel() const { return m_title; }
    StatusPill* statusPill() const { return m_pill; }
    QLabel* subtitleLabel() const { return m_subtitle; }
    QLabel* materialLabel() const { return m_material; }
    QLabel* footerLabel() const { return m_footer; }
    QLabel* handoverNote() const { return m_handoverNote; }
    QLabel* unclearNote() const { return m_unclearNote; }
    QWidget* notFoundView() const { return m_notFound; }
    QWidget* planningSection() const { return m_planning; }
    QPlainTextEdit* captionEditor() const { return m_captionEdit; }
    QuickDatePicker* duePicker() const { return m_duePicker; }
    QuickDatePicker* schedulePicker() const { return m_schedulePicker; }
    QCheckBox* platformToggle(kelvast::team::TeamPlatform platform) const;
    SecondaryButton* uploadButton() const { return m_upload; }
    LinkButton* workFolderButton() const { return m_workFolder; }
    LinkButton* backToEditingButton() const { return m_backToEditing; }
    LinkButton* confirmButton() const { return m_confirm; }
    /// The step button with that title when it is shown, else null.
    QAbstractButton* stepButton(const QString& title) const;
    /// Whether the shown step button with that title is the next step.
    bool isNextStep(const QString& title) const;
    /// The member chips in the project's order.
    QList<QAbstractButton*> memberChips() const;
    /// The history rows' texts, newest first: "<date> | <person> | <what>".
    QStringList historyLines() const;

    /// Everything the current post and view state decide; the service's
    /// change signals call it.
    void refresh();

protected:
    void showEvent(QShowEvent* event) override;

private:
    /// Copies the stored post's values into the edit fields (once per showing).
    void load();
    void buildContent(QVBoxLayout* column);
    void rebuildChips(const QList<kelvast::team::TeamMember>& members);
    void rebuildHistory(const std::optional<kelvast::team::TeamPost>& post);
    void captionEdited();
    void saveCaption();
    /// Sets busy now and clears it when the work ends (also after closing,
    /// when only the service still cares).
    template <typename T> void run(QFuture<T> work);
    QDateTime now() const;

    TeamPostsPointer m_posts;
    TeamPostWorkPointer m_work;
    kelvast::team::TeamConnection m_connection;
    QUuid m_postID;
    std::optional<QString> m_assignee;
    std::optional<QDateTime> m_due;
    std::optional<QDateTime> m_scheduled;
    bool m_instagram = true;
    bool m_tiktok = false;
    bool m_uploading = false;
    bool m_busy = false;
    int m_scheduleHour = 19;
    /// The caption the stored post had when the current typing began.
    QString m_captionBase;
    FileChooser m_chooseFile;
    Clock m_now;

    QStackedWidget* m_stack = nullptr;
    QWidget* m_notFound = nullptr;
    QScrollArea* m_scroll = nullptr;
    QHBoxLayout* m_titleRow = nullptr;
    QLabel* m_title = nullptr;
    StatusPill* m_pill = nullptr;
    QLabel* m_subtitle = nullptr;
    QLabel* m_material = nullptr;
    QHBoxLayout* m_chipRow = nullptr;
    QList<detail_teampostsheet::MemberChip*> m_chips;
    QList<kelvast::team::TeamMember> m_chipMembers;
    QuickDatePicker* m_duePicker = nullptr;
    detail_teampostsheet::StepSlot* m_assign = nullptr;
    detail_teampostsheet::StepSlot* m_fetch = nullptr;
    LinkButton* m_workFolder = nullptr;
    detail_teampostsheet::StepSlot* m_markEdited = nullptr;
    LinkButton* m_backToEditing = nullptr;
    SecondaryButton* m_upload = nullptr;
    QWidget* m_planning = nullptr;
    QuickDatePicker* m_schedulePicker = nullptr;
    QCheckBox* m_instagramToggle = nullptr;
    QCheckBox* m_tiktokToggle = nullptr;
    detail_teampostsheet::StepSlot* m_plan = nullptr;
    QPlainTextEdit* m_captionEdit = nullptr;
    AutoSave* m_captionSave = nullptr;
    QWidget* m_publishRow = nullptr;
    detail_teampostsheet::StepSlot* m_publishNow = nullptr;
    LinkButton* m_confirm = nullptr;
    QLabel* m_handoverNote = nullptr;
    QLabel* m_unclearNote = nullptr;
    QVBoxLayout* m_history = nullptr;
    QList<kelvast::team::TeamActivity> m_shownActivity;
    QList<kelvast::team::TeamMember> m_historyMembers;
    bool m_historyBuilt = false;
    QLabel* m_footer = nullptr;
};

} // namespace quorvel
