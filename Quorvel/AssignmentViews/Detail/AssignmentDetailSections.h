#pragma once

// The review side of an assignment: its finished files as numbered versions
// (newest first) with the buttons to add one and to look for new ones, each
// version as a card with its notes and the way back from an approval, and
// the link that adds a note to the latest version.
//
// Every view reads the assignment from the assignment service by its id
// whenever the service's entries change, and changes it only through the
// application model's undoable change or the service's own calls. Each
// action starts its task on the GUI thread and returns at once.

#include "Quorvel/ContentPlan/ContentPlanModel.h"
#include "Quorvel/Design/Buttons.h"
#include "Quorvel/Design/Popover.h"

#include <QFutureWatcher>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QString>
#include <QUuid>
#include <QWidget>

#include <functional>
#include <optional>

class QVBoxLayout;

namespace quorvel {

/// One version of the assignment: label, file, approval or detection date,
/// its notes, and "Doch nicht abgenommen" while it is approved.
class VersionCard : public QWidget {
    Q_OBJECT
public:
    VersionCard(const ContentPlanFaces& faces, const QUuid& id, qint64 number, QWidget* parent = nullptr);
    qint64 number() const { return m_number; }
    /// Takes back every approval of the assignment ("Abnahme zurücknehmen").
    void withdrawApproval();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();

    ContentPlanFaces m_faces;
    QUuid m_id;
    qint64 m_number;
    QVBoxLayout* m_column;
    QPointer<QWidget> m_body;
};

/// All versions, newest first, and the footer with "Fertige Datei
/// hinzufügen …" and "Jetzt nachsehen".
class VersionsPanel : public QWidget {
    Q_OBJECT
public:
    /// Asks the user for one existing photo or video file and hands over its
    /// path, or none when the user cancels. May answer later.
    using FileChooser = std::function<void(QWidget* over, std::function<void(std::optional<QString>)> chosen)>;
    /// The modal file dialog with the photo and video types, confirmed with
    /// "Hochladen".
    static FileChooser fileDialog();

    VersionsPanel(const ContentPlanFaces& faces, const QUuid& id, QWidget* parent = nullptr);
    /// Replaces the file dialog (tests).
    void setFileChooser(FileChooser chooser) { m_chooser = std::move(chooser); }

    /// True from the moment a file was chosen until its upload is done.
    bool adding() const { return m_adding; }
    QList<VersionCard*> cards() const;
    SecondaryButton* addButton() const { return m_add; }
    LinkButton* checkButton() const { return m_check; }

    /// Asks for a file and uploads it as a new version.
    void addFinishedFile();
    /// Looks for new finished files; the service tells the outcome.
    void checkNow();

private:
    void refresh();
    void setAdding(bool adding);
    void upload(const QString& file);

    ContentPlanFaces m_faces;
    QUuid m_id;
    bool m_adding = false;
    FileChooser m_chooser;
    QVBoxLayout* m_list;
    QPointer<QWidget> m_body;
    std::optional<QList<qint64>> m_shownNumbers;
    SecondaryButton* m_add;
    LinkButton* m_check;
    QFutureWatcher<void> m_upload;
};

/// "Anmerkung …": a note with an optional place in the video for the
/// latest version, entered in a popover.
class VersionNoteButton : public QWidget {
    Q_OBJECT
public:
    /// Seconds of a timecode such as "0:12", "1:02:03" or "75" (pieces
    /// separated by colons, each a number with a decimal point); none when
    /// the text is empty, a piece is not a finite number, or the total is not
    /// finite or not below 2^63. Independent of the user's locale.
    static std::optional<double> parseTimecode(const QString& text);

    VersionNoteButton(const ContentPlanFaces& faces, const QUuid& id, QWidget* parent = nullptr);

    LinkButton* button() const { return m_button; }
    bool isOpen() const { return m_popover != nullptr; }
    /// The open popover; null while closed.
    Popover* popover() const { return m_popover; }
    QLineEdit* timecodeField() const { return m_timecodeField; }
    QLineEdit* noteField() const { return m_noteField; }
    PrimaryButton* saveButton() const { return m_save; }
    /// The typed texts; kept while the popover is closed without saving.
    const QString& note() const { return m_note; }
    const QString& timecode() const { return m_timecode; }

    /// Shows the popover (what a click does).
    void open();
    /// Adds the trimmed note to the highest version, with the timecode when
    /// it can be read; clears both texts and closes the popover first.
    void save();

private:
    void refresh();
    void updateSaveButton();

    ContentPlanFaces m_faces;
    QUuid m_id;
    LinkButton* m_button;
    QString m_note;
    QString m_timecode;
    QPointer<Popover> m_popover;
    QPointer<QLabel> m_title;
    QPointer<QLineEdit> m_timecodeField;
    QPointer<QLineEdit> m_noteField;
    QPointer<PrimaryButton> m_save;
};

} // namespace quorvel
