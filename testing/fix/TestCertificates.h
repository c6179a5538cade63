// A certificate authority and a server certificate made for one test run with OpenSSL, so TLS
// tests never depend on files checked in or on the machine's trust store.
#pragma once

#include <QByteArray>

namespace quorvane::testkit {

struct TestPki {
    QByteArray caCertPem;
    QByteArray serverCertPem; // for "localhost" and 127.0.0.1, signed by the CA
    QByteArray serverKeyPem;
    QByteArray otherCaCertPem; // an unrelated CA that signed nothing here
};

// Empty fields when OpenSSL fails.
TestPki makeTestPki();

} // namespace quorvane::testkit
