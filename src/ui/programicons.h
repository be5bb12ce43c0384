#pragma once
// The window's pictures, from the program's resources.

#include <QIcon>
#include <QString>

namespace kvn {

// The picture `Name` (a file name of resources/icons without ".svg"), drawn sharp at every display
// scaling; a null icon when the program has no picture of that name.
QIcon ProgramIcon(const QString &Name);

} // namespace kvn
