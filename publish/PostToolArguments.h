#pragma once

// The arguments of the automation tools that plan Instagram posts: read into
// a checked draft, written into the post, and the lines of the export list.
// Every refusal names the bad argument or the broken rules in German, so the
// assistant calling the tool can correct its call.

#include "tasks/Assignment.h"
#include "tasks/ExportLedger.h"
#include "tasks/PostPage.h"

#include "mcp/JSONValue.h"

#include "core/KelvastError.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QTimeZone>
#include <QUuid>

#include <functional>
#include <optional>

namespace kelvast::publish {

/// A post as a tool describes it, read and checked.
struct PostDraftInput {
    /// The title argument as given.
    std::optional<QString> title;
    /// photo, carousel or reel.
    tasks::AssignmentFormat format = tasks::AssignmentFormat::photo;
    /// Never empty.
    QList<tasks::PostPage> pages;
    /// The caption argument as given, empty when absent.
    QString caption;
    tasks::PostOptions options;
    QDateTime postAt;

    bool operator==(const PostDraftInput&) const = default;
};

size_t qHash(const PostDraftInput& draft, size_t seed = 0) noexcept;

namespace PostToolArguments {

/// A refused tool call, with the sentence the assistant gets back.
class Failure : public ErrorBase<Failure> {
public:
    explicit Failure(QString message) : m_message(std::move(message)) {}
    QString message() const override { return m_message; }
    bool operator==(const Failure& other) const { return m_message == other.m_message; }

private:
    QString m_message;
};

size_t qHash(const Failure& failure, size_t seed = 0) noexcept;

/// Finds an export by its reference text (`refText`).
using Lookup = std::function<std::optional<tasks::ExportRef>(const QString&)>;

/// Reads the arguments of a post tool into a draft: times without a zone are
/// meant in `timeZone`; `current` and `options` are what the post has (none
/// for a new post). Takes over what the arguments leave out, checks the
/// draft by the Instagram rules and throws Failure at the first bad
/// argument. Changes nothing.
PostDraftInput parse(const JSONObject& arguments, const QTimeZone& timeZone, const QDateTime& now,
                     const QList<tasks::PostPage>& current, const std::optional<tasks::PostOptions>& options,
                     const Lookup& lookup);

/// Writes an accepted draft into the post of the brand: a non-blank title,
/// format, platform, brand, pages, caption, time and options (none when they
/// are the defaults); an idea becomes planned.
void apply(const PostDraftInput& draft, tasks::Assignment& post, const QUuid& brand);

/// An Instagram post with pages, not deleted, not posted, and not released
/// or its release failed or withdrawn.
bool isEditablePost(const tasks::Assignment& post);

/// The size of the export list: "limit" as a JSON integer, within 1…40;
/// otherwise 24.
qint64 limit(const JSONObject& arguments);

/// The export's root, ":" and its library path.
QString refText(const tasks::ExportRef& ref);

/// One line of the export list: reference, adventure, capture date (in the
/// system's zone) and details, joined by " · ".
QString exportLine(const tasks::ExportLedger::Entry& entry);

/// "fill", "framed", "stacked", "side_by_side", "grid", "panorama".
QString layoutName(tasks::PostLayoutKind layout);

} // namespace PostToolArguments

} // namespace kelvast::publish
