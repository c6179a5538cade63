// What the stand-in answers for the panel catalog: every catalog endpoint is asked of a real
// stand-in on loopback, and the slugs it cannot answer yet must be exactly those listed in
// UnansweredCatalogSlugs.txt. A panel that lands without its answer fails here, and so does a
// slug that gained an answer while still listed, so the list only ever shrinks. What the
// stand-in serves comes from its generators or from the fixtures in the tree, which must each
// be for a path the terminal asks.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSet>
#include <QStringList>

#include "StandinServer.h"
#include "WsGateway.h"
#include "data/PanelDataFetcher.h"
#include "panels/CatalogEntries.h"
#include "panels/world_map/WorldMapWindow.h"

using namespace quorvane;
using namespace quorvane::standin;

namespace {

int coverageStatus(QNetworkAccessManager& nam, const QString& url) {
    QNetworkReply* reply = nam.get(QNetworkRequest{QUrl(url)});
    testkit::WsGateway::waitFor([&] { return reply->isFinished(); }, 10000);
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    reply->deleteLater();
    return status;
}

QString slugOf(const QString& endpoint) { return endpoint.mid(int(sizeof("/api/panels/")) - 1); }

QStringList listedUnanswered() {
    QFile file(QStringLiteral(QUORVANE_STANDIN_TESTS_DIR "/UnansweredCatalogSlugs.txt"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
    QStringList slugs;
    for (const QByteArray& line : file.readAll().split('\n')) {
        const QString slug = QString::fromUtf8(line).trimmed();
        if (!slug.isEmpty() && !slug.startsWith(QLatin1Char('#')))
            slugs.append(slug);
    }
    return slugs;
}

} // namespace

TEST(StandinCatalogCoverage, EveryCatalogSlugWithoutAnAnswerIsListed) {
    StandinOptions options;
    options.verbose = false;
    StandinServer server(options);
    ASSERT_TRUE(server.start());
    QNetworkAccessManager nam;

    QStringList unanswered;
    QSet<QString> asked;
    for (const CatalogEntryTexts& entry : catalogEntries()) {
        if (!entry.endpoint.startsWith(QLatin1String("/api/panels/")) || asked.contains(entry.endpoint))
            continue;
        asked.insert(entry.endpoint);
        const int status = coverageStatus(nam, server.backendUrl() + entry.endpoint);
        ASSERT_TRUE(status == 200 || status == 404) << entry.endpoint.toStdString() << " answered " << status;
        if (status == 404)
            unanswered.append(slugOf(entry.endpoint));
    }
    ASSERT_FALSE(asked.isEmpty());
    unanswered.sort();
    QStringList listed = listedUnanswered();
    listed.sort();
    EXPECT_EQ(listed.join(QLatin1Char('\n')).toStdString(), unanswered.join(QLatin1Char('\n')).toStdString())
        << "UnansweredCatalogSlugs.txt lists the catalog slugs the stand-in cannot answer yet: add an answer for "
           "a new panel (a generator, or a fixture in testing/standin/fixtures), and strike a slug that has one";
}

TEST(StandinCatalogCoverage, EveryFixtureInTheTreeIsJsonForAPathTheTerminalAsks) {
    QSet<QString> wanted;
    for (const CatalogEntryTexts& entry : catalogEntries())
        if (!entry.endpoint.isEmpty())
            wanted.insert(fixtureNameFor(entry.endpoint));
    // The world map's reference files and layers are asked by the map itself.
    for (const WorldMapWindow::Feed& feed : WorldMapWindow::feeds())
        wanted.insert(fixtureNameFor(QLatin1String(feed.path)));
    for (const WorldMapWindow::LayerRow& row : WorldMapWindow::layerTable())
        wanted.insert(fixtureNameFor(QLatin1String(row.source)));
    const QDir folder(QStringLiteral(QUORVANE_STANDIN_FIXTURES));
    ASSERT_TRUE(folder.exists());
    for (const QString& name : folder.entryList({QStringLiteral("*.json")}, QDir::Files)) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_TRUE(wanted.contains(name)) << "a fixture no catalog panel asks for";
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QJsonParseError error;
        QJsonDocument::fromJson(file.readAll(), &error);
        EXPECT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
    }
}
