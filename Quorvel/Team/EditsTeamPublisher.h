#pragma once

// The publisher of a team publishing run on this computer: it never posts by
// itself but gives the post's finished files, its title and its caption to
// Edits and reports the post as handed over; a member confirms the
// publication by hand later.
//
// `publish` blocks (the publishing run calls it off the GUI thread); the
// hand-off itself belongs to the GUI thread, where `onThreadOf` runs it while
// the publishing thread waits.

#include "team/TeamPublishRunner.h"

#include <QFuture>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <stop_token>

namespace quorvel {

class EditsTeamPublisher : public kelvast::team::TeamPostPublisher {
public:
    /// Blocking: the post's finished files on this computer (absolute
    /// paths); throws when they cannot be had.
    using Files = std::function<QStringList(const kelvast::team::TeamPost& post, std::stop_token stop)>;
    /// Blocking: gives the files, the title and the caption to Edits; its
    /// own answer is not used.
    using HandOff =
        std::function<void(const QStringList& files, const QString& title, const std::optional<QString>& caption)>;
    /// Starts a hand-off on the GUI thread; the future ends with its sentence.
    using StartHandOff = std::function<QFuture<QString>(const QStringList& files, const QString& title,
                                                        const std::optional<QString>& caption)>;

    EditsTeamPublisher(Files files, HandOff handOff);

    /// "Edits".
    QString channel() const override;
    /// The files, then the hand-off; `handedOver`. An error of `files` ends
    /// it before anything is handed over.
    kelvast::team::PublishResult publish(const kelvast::team::TeamPost& post, std::stop_token stop) override;

    /// A blocking hand-off that runs `start` on the thread of `context` and
    /// waits until its future ends (at once when the context is gone).
    static HandOff onThreadOf(QObject* context, StartHandOff start);

private:
    Files m_files;
    HandOff m_handOff;
};

} // namespace quorvel
