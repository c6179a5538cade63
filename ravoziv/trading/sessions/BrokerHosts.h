// Where the REST and stream services of the broker sessions live: the published hosts, or a
// setting "brokerHosts/<name>" over them so tests and private gateways can point elsewhere.
// A credential never travels in clear: a plain "http" address is taken only for loopback.
#pragma once

#include <QString>
#include <QUrl>

namespace quorvane {

// The base address (no trailing slash), or an empty URL with *why when the setting names a
// clear-text address off this machine.
QUrl brokerHostBase(const QString& name, const QString& publishedDefault, QString* why = nullptr);

} // namespace quorvane
