// The stand-in's update and support answers: the update manifest always names the asking
// build as the newest (so a terminal run against the stand-in is up to date and never
// downloads), and crash and bug reports are recorded as they arrive instead of going anywhere.
#pragma once

#include <QJsonObject>
#include <QList>

namespace quorvane::testkit {
struct HttpReply;
struct HttpRequestRecord;
} // namespace quorvane::testkit

namespace quorvane::standin {

class StandinSupport {
public:
    // "/ravoziv/updates/latest.json": the version the User-Agent ("QuorvaneRavoziv/<version>")
    // names, for every platform key the terminal reads; "0.0.0" when it names none.
    testkit::HttpReply updateManifest(const testkit::HttpRequestRecord& request) const;
    // "/api/support/ravoziv-crash": a POST of a JSON object of kind "ravoziv-crash" is kept and
    // answered 200; another method 405, another body 400.
    testkit::HttpReply crashReport(const testkit::HttpRequestRecord& request);

    // "/ravoziv/bug-report": a POST of a JSON object is kept and answered 200; another method
    // 405, another body 400.
    testkit::HttpReply bugReport(const testkit::HttpRequestRecord& request);

    // The accepted reports, oldest first.
    const QList<QJsonObject>& crashReports() const { return m_crashReports; }
    const QList<QJsonObject>& bugReports() const { return m_bugReports; }
    void setVerbose(bool on) { m_verbose = on; }

private:
    QList<QJsonObject> m_crashReports;
    QList<QJsonObject> m_bugReports;
    bool m_verbose = false;
};

} // namespace quorvane::standin
