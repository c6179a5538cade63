// The bearer token a harness run is handed through an environment variable. A value that names
// an existing file is read from that file, so a token never has to sit in an environment that
// process listings and CI logs show. A run never prints a token, only its length.
#pragma once

#include <QString>

namespace quorvane {

// The token of `variable`: the trimmed content of the file its value names when that file
// exists, else the trimmed value itself; empty when unset, empty, or the file cannot be read.
QString harnessTokenFromEnv(const char* variable);

} // namespace quorvane
