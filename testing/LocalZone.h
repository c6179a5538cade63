// The process's local time zone set for a test's scope and put back when it ends, however the
// test ends: a desk in Tokyo and one in New York on the same machine.
#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <ctime>

namespace quorvane::testkit {

struct LocalZone {
    explicit LocalZone(const char* zone) : old(qgetenv("TZ")), had(qEnvironmentVariableIsSet("TZ")) {
        qputenv("TZ", zone);
        tzset();
    }
    LocalZone(const LocalZone&) = delete;
    LocalZone& operator=(const LocalZone&) = delete;
    ~LocalZone() {
        if (had)
            qputenv("TZ", old);
        else
            qunsetenv("TZ");
        tzset();
    }
    QByteArray old;
    bool had;
};

} // namespace quorvane::testkit
