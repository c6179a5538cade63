// A value put into a request's path or query as the text it is: a symbol such as "BRK.B",
// "^SPX", "/ES" or one holding "&", "#", "+" or a blank would otherwise end the value early,
// start another parameter or drop the rest of the request.
#pragma once

#include <QString>
#include <QUrl>

namespace quorvane {

inline QString urlQueryValue(const QString& value) { return QString::fromLatin1(QUrl::toPercentEncoding(value)); }

} // namespace quorvane
