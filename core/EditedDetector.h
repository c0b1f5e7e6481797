#pragma once

// Decides from the clues of one file whether it is a camera original, an
// edited version (naming the program when it can) or unclear. Pure and
// thread-safe.

#include "core/EditSignals.h"
#include "core/EditVerdict.h"

#include <QHash>
#include <QString>

#include <optional>

namespace kelvast::EditedDetector {

/// The first rule that holds decides: an editing program named by the
/// creator tool, software or an encoder; a recorded source document; a
/// document history whose identifiers differ; a version suffix in the name;
/// any other software tag (original); the camera naming pattern (original);
/// otherwise unclear.
EditVerdict verdict(const EditSignals& clues);

/// The same verdicts for many files, judging each distinct tool text once: a
/// library repeats the same few software names over thousands of files, and
/// taking a text apart into words costs far more than looking it up. One
/// per thread.
class Verdicts {
public:
    EditVerdict verdict(const EditSignals& clues);

private:
    std::optional<EditingTool> tool(const QString& text);

    QHash<QString, std::optional<EditingTool>> m_tools;
};

} // namespace kelvast::EditedDetector
