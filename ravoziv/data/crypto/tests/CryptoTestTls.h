// Shared set-up for the crypto session tests: one CA and server certificate per run, trusted
// by every client of the process, and venue hosts pointed at loopback through the settings.
#pragma once

#include "Sandbox.h"
#include "TestCertificates.h"

#include <QSettings>
#include <QSslCertificate>
#include <QSslConfiguration>

namespace quorvane::cryptotest {

inline const testkit::TestPki& trustedPki() {
    static const testkit::TestPki pki = [] {
        testkit::TestPki p = testkit::makeTestPki();
        QSslConfiguration conf = QSslConfiguration::defaultConfiguration();
        conf.addCaCertificate(QSslCertificate(p.caCertPem, QSsl::Pem));
        QSslConfiguration::setDefaultConfiguration(conf);
        return p;
    }();
    return pki;
}

// Settings written for one test and removed after it, in a sandbox of the test's own: test
// processes run side by side and would otherwise point each other's venues at their servers.
struct VenueHosts {
    testkit::Sandbox sandbox;
    VenueHosts() { clear(); }
    ~VenueHosts() { clear(); }
    void set(const QString& key, const QString& value) { QSettings().setValue(key, value); }
    static void clear() {
        QSettings s;
        s.remove(QStringLiteral("cryptoVenues"));
        s.remove(QStringLiteral("cryptoTrade"));
    }
};

} // namespace quorvane::cryptotest
