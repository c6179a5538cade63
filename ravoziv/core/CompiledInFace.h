// Font faces compiled into the program, registered where their bytes lie. Qt's
// addApplicationFont reads a resource face into a copy on the heap and keeps it for the life of
// the process, beside the compiled-in bytes themselves; the same face handed over as the
// compiled-in bytes costs no heap at all.
#pragma once

#include <QString>

namespace quorvane {

// The face at `path` registered with the font database: a resource stored uncompressed is
// handed over in place, anything else (a compressed resource, a file on disk) as Qt reads it.
// The font id, or -1 when the face cannot be registered.
int addCompiledInFace(const QString& path);

} // namespace quorvane
