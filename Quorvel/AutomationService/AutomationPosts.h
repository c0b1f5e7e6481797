#pragma once

// The assistant's post tools: the exports no post uses yet (with small
// previews), planning a post from them, changing, splitting or merging a
// planned post, reading a brand's post plan and hiding exports for good. None of them asks the user: they write the
// personal assignment store and the export ledger directly, and the ledger
// only through the export watch store, its one writer.

#include "Quorvel/AutomationService/AutomationArguments.h"
#include "Quorvel/AutomationService/AutomationService.h"

#include "publish/PostToolArguments.h"
#include "tasks/Brand.h"

#include <QByteArray>
#include <QFuture>
#include <QTimeZone>

#include <optional>

namespace quorvel {

class ExportWatchStore;

namespace AutomationPosts {

/// The post tools, in the order a name is compared with them.
const QStringList& toolNames();
/// The post group of the dispatch: none for a name that is no post tool.
AutomationService::GroupHandler group();

/// The brand named by "brand": looked up, after one reload of the brands
/// looked up again; fails with the assistant's German sentence.
QFuture<kelvast::tasks::BrandProfile> postBrand(const AutomationArguments& arguments, AutomationModel& model);
/// Finds an export by its reference text in the ledger as it is now (the
/// first entry wins; exact, no folding).
kelvast::publish::PostToolArguments::Lookup exportLookup(const ExportWatchStore& store);
/// The post's time in the brand's zone, "ohne Uhrzeit" without one.
QString postTimeText(const std::optional<QDateTime>& date, const kelvast::tasks::BrandProfile& brand);
/// The longest side of a preview, in pixels.
inline constexpr int previewPixels = 512;

QFuture<QList<kelvast::MCPContent>> listUnplannedExports(const AutomationArguments& arguments,
                                                         AutomationService& service, AutomationModel& model);

QFuture<QString> createPost(const AutomationArguments& arguments, AutomationService& service, AutomationModel& model);
/// Changes one planned Instagram post of the personal store, splits some of
/// its pages off into a new post ("split_pages") or merges it into another
/// planned post of the brand ("merge_in"), without asking.
QFuture<QString> updatePost(const AutomationArguments& arguments, AutomationService& service, AutomationModel& model);
QString getPostPlan(const AutomationArguments& arguments, AutomationService& service, AutomationModel& model);
QString skipExports(const AutomationArguments& arguments, AutomationModel& model);

/// Year, month and day joined by "-" (empty pieces and pieces that are no
/// number dropped): that day at noon in `zone`; none for anything else.
std::optional<QDateTime> planDay(const QString& text, const QTimeZone& zone);

} // namespace AutomationPosts

} // namespace quorvel
