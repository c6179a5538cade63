// The map's parse thread hands back only the latest reply of each layer: a reply overtaken by a
// later one of the same layer is dropped when it comes back, while another layer's still lands.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QTest>

#include <vector>

#include "panels/world_map/MapParseThread.h"

using namespace quorvane::worldmap;

namespace {

GLayer pointsJob() {
    GLayer job;
    job.label = QStringLiteral("BUOYS");
    job.arrayKey = QStringLiteral("buoys");
    return job;
}

QByteArray reply(double lat, double lon) {
    return QStringLiteral(R"({"buoys":[{"lat":%1,"lon":%2}]})").arg(lat).arg(lon).toUtf8();
}

} // namespace

TEST(MapParseThread, AnOvertakenReplyOfALayerIsDropped) {
    MapParseThread parser;
    struct Landed {
        int index;
        double lat;
    };
    std::vector<Landed> landed;
    QObject::connect(&parser, &MapParseThread::layerParsed, [&](int index, GLayer& parsed) {
        landed.push_back({index, parsed.points.empty() ? 0.0 : parsed.points.front().second});
    });
    parser.parseLayer(0, pointsJob(), reply(10, 20));
    parser.parseLayer(1, pointsJob(), reply(30, 40));
    parser.parseLayer(0, pointsJob(), reply(50, 60));
    ASSERT_TRUE(QTest::qWaitFor([&] { return parser.inFlight() == 0; }, 10000));
    ASSERT_EQ(landed.size(), 2u) << "the first reply of layer 0 was overtaken";
    EXPECT_EQ(landed[0].index, 1);
    EXPECT_EQ(landed[0].lat, 30);
    EXPECT_EQ(landed[1].index, 0);
    EXPECT_EQ(landed[1].lat, 50);
}
