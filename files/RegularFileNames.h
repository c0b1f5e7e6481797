#pragma once

// The plain files of one folder, as a store of records lists them.

#include <QString>

#include <string>
#include <vector>

namespace kelvast::files {

/// The names of the regular files directly inside `folder`, in the order the
/// file system lists them. Names beginning with "." stay out, and so do
/// links, folders, FIFOs, devices and sockets. The type comes from the
/// listing itself; only where the file system gives none is the entry looked
/// at, without following a link. Empty when the folder cannot be read.
std::vector<std::string> regularFileNames(const QString& folder);

} // namespace kelvast::files
