// The stand-in's update manifest and crash-report receiver; see StandinSupport.h.
#include "StandinSupport.h"

#include <QJsonDocument>

#include <cstdio>

#include "HttpService.h"

namespace quorvane::standin {

namespace {

using testkit::HttpReply;
using testkit::HttpRequestRecord;

// A report is a few kilobytes; the receiver keeps no more than a run could send.
constexpr int kSsuMaxReports = 256;

// The prefix match is case-sensitive and whatever follows it is the version:
// "QuorvaneRavoziv/1.4.2" gives "1.4.2". An absent header, another agent or a bare prefix falls
// back to "0.0.0".
QString ssuAskingVersion(const HttpRequestRecord& request) {
    const QByteArray agent = request.header("user-agent");
    const QByteArray prefix = "QuorvaneRavoziv/";
    if (!agent.startsWith(prefix))
        return QStringLiteral("0.0.0");
    const QString version = QString::fromUtf8(agent.mid(prefix.size())).trimmed();
    return version.isEmpty() ? QStringLiteral("0.0.0") : version;
}

} // namespace

HttpReply StandinSupport::updateManifest(const HttpRequestRecord& request) const {
    // One entry is shared by both platform keys, so they cannot disagree on the version.
    const QJsonObject entry{{QStringLiteral("version"), ssuAskingVersion(request)},
                            {QStringLiteral("url"), QString()},
                            {QStringLiteral("sha256"), QString()}};
    const QJsonObject manifest{
        {QStringLiteral("notes"), QStringLiteral("The stand-in names the asking build as the newest.")},
        {QStringLiteral("mandatory"), false},
        {QStringLiteral("kind"), QStringLiteral("portable")},
        {QStringLiteral("platforms"),
         QJsonObject{{QStringLiteral("linux-x86_64"), entry}, {QStringLiteral("macos-arm64"), entry}}}};
    HttpReply reply = HttpReply::json(QJsonDocument(manifest).toJson(QJsonDocument::Compact));
    reply.headers.append(std::pair<QByteArray, QByteArray>("Content-Type", "application/json"));
    // The body depends on the asking User-Agent, so a cached copy could name one build's version
    // to another.
    reply.headers.append(std::pair<QByteArray, QByteArray>("Cache-Control", "no-store"));
    return reply;
}

// The checks run from method to body to kind, and a rejected request returns before the list is
// touched.
HttpReply StandinSupport::crashReport(const HttpRequestRecord& request) {
    if (request.method != "POST")
        return HttpReply::withStatus(405);
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(request.body, &error);
    // Valid JSON that is an array fails isObject. A missing or non-string kind reads as a null
    // string, which fails the comparison and gets the same 400.
    if (error.error != QJsonParseError::NoError || !doc.isObject() ||
        doc.object().value(QStringLiteral("kind")).toString() != QLatin1String("ravoziv-crash"))
        return HttpReply::json(R"({"ok":false,"error":"not a crash report"})", 400);
    // Dropping the oldest before appending caps the list at 256: the 257th report pushes out the
    // first.
    if (m_crashReports.size() >= kSsuMaxReports)
        m_crashReports.removeFirst();
    m_crashReports.append(doc.object());
    // Logging affects only stderr; the report is already stored. The temporaries behind constData
    // live until the fprintf call ends, so the pointer stays valid.
    if (m_verbose)
        std::fprintf(stderr, "standin: crash report recorded (%s, %d bytes)\n",
                     doc.object().value(QStringLiteral("crashType")).toString().toUtf8().constData(),
                     int(request.body.size()));
    return HttpReply::json(R"({"ok":true})");
}

// Works like crashReport but demands no kind, so any JSON object is accepted, an empty one
// included. These reports have their own list and fill their own 256 places.
HttpReply StandinSupport::bugReport(const HttpRequestRecord& request) {
    if (request.method != "POST")
        return HttpReply::withStatus(405);
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(request.body, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return HttpReply::json(R"({"ok":false,"error":"not a bug report"})", 400);
    if (m_bugReports.size() >= kSsuMaxReports)
        m_bugReports.removeFirst();
    m_bugReports.append(doc.object());
    if (m_verbose)
        std::fprintf(stderr, "standin: bug report recorded (%d bytes)\n", int(request.body.size()));
    return HttpReply::json(R"({"ok":true})");
}

} // namespace quorvane::standin
