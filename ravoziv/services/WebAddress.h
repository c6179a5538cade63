// Which addresses the terminal hands to the system's browser. Addresses that come from the
// network (a panel row's link, an update's download page) open only when they are web pages:
// file:, smb:, javascript: or an application's own scheme would hand the text to a local
// handler. One rule for every caller, so tightening it tightens it everywhere.
#pragma once

#include <QString>
#include <QUrl>

namespace quorvane {

// The text as a web page's address (tolerant parsing, trimmed) when it is a valid http or https
// address with a host; an empty URL otherwise.
QUrl webPageUrl(const QString& text);

} // namespace quorvane
