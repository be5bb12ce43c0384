// Whether the program may keep its own files in a folder.
#pragma once

#include <QString>

namespace kvn {

// Folder exists and a new file can be made in it. On Windows this is tried with a temporary file:
// the folder's read-only attribute, which is all QFileInfo::isWritable() looks at there, says
// nothing about whether the user may write in it (C:\Program Files is not read-only, yet only an
// administrator may add files to it).
bool CanCreateFilesIn(const QString &Folder);

} // namespace kvn
