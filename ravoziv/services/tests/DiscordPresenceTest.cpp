// Discord presence: what may be published (tables of the pure rules), and the client against a
// real local server at "discord-ipc-0" in a private runtime folder, playing the Discord client:
// handshake, READY then the activity, ping and pong, an oversized frame, the 15 s spacing of
// updates (on a test clock), the back-off between walks over the ten slots, a refusal, a drop
// and the clearing frame at shutdown.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QSettings>
#include <QTest>
#include <QTimer>
#include <QUuid>
#include <QtEndian>
#include <gtest/gtest.h>

#include <algorithm>

#include "Deadlines.h"
#include "MachineClock.h"
#include "PostedAfter.h"
#include "Sandbox.h"
#include "services/DiscordPresence.h"

using namespace quorvane;
using quorvane::testkit::kMustHappenMs;
using quorvane::testkit::Sandbox;
using Surface = quorvane::DiscordPresence::Surface;

namespace {

constexpr char kAppId[] = "123456789012345678";

QByteArray compact(const QJsonObject& o) { return QJsonDocument(o).toJson(QJsonDocument::Compact); }

// The Discord client's side of the socket: reads frames, answers as the test scripts it.
struct PlayedDiscord {
    QLocalServer server;
    QPointer<QLocalSocket> peer;
    QByteArray buffer;
    QList<DiscordPresence::WireFrame> received;
    int connections = 0;
    bool disconnected = false;

    bool listen(const QString& folder, int slot = 0) {
        return server.listen(folder + QStringLiteral("/discord-ipc-%1").arg(slot));
    }
    PlayedDiscord() {
        QObject::connect(&server, &QLocalServer::newConnection, [this] {
            peer = server.nextPendingConnection();
            ++connections;
            disconnected = false;
            buffer.clear();
            QObject::connect(peer, &QLocalSocket::readyRead, [this] {
                buffer += peer->readAll();
                DiscordPresence::WireFrame frame;
                while (DiscordPresence::takeFrame(buffer, &frame) == DiscordPresence::FrameRead::Complete)
                    received.append(frame);
            });
            QObject::connect(peer, &QLocalSocket::disconnected, [this] { disconnected = true; });
        });
    }
    void send(quint32 op, const QByteArray& payload) {
        peer->write(DiscordPresence::encodeFrame(op, payload));
        peer->flush();
    }
    void ready() { send(DiscordPresence::Frame, R"({"cmd":"DISPATCH","evt":"READY","data":{"v":1}})"); }
    bool waitFrames(int n) {
        return QTest::qWaitFor([&] { return received.size() >= n; }, 5000);
    }
    // Pings and waits for the pong. The client reads its socket in order and writes in order, so
    // anything it was to send before it read the ping has arrived ahead of the pong: what the
    // test holds then is all it was sent up to there.
    bool pongFor(const QByteArray& payload) {
        send(DiscordPresence::Ping, payload);
        return QTest::qWaitFor(
            [&] {
                return std::any_of(received.cbegin(), received.cend(), [&](const DiscordPresence::WireFrame& f) {
                    return f.op == quint32(DiscordPresence::Pong) && f.payload == payload;
                });
            },
            kMustHappenMs);
    }
    QJsonObject json(int i) const { return QJsonDocument::fromJson(received.at(i).payload).object(); }
    QJsonValue activity(int i) const { return json(i).value("args").toObject().value("activity"); }
};

// A sandbox in which presence may run: switched on, configured, not headless.
struct PresenceWorld {
    Sandbox sandbox;
    qint64 nowMs = 1'700'000'000'000;
    PresenceWorld() {
        sandbox.setEnv("XDG_RUNTIME_DIR", sandbox.path("run").toUtf8());
        QDir().mkpath(sandbox.path("run"));
        sandbox.setEnv("QUORVANE_NO_LIVE_REFRESH", QByteArray());
        sandbox.setEnv("QUORVANE_DISCORD_APP_ID", kAppId);
        sandbox.setEnv("QUORVANE_DISCORD_ART", QByteArray());
        DiscordPresence::setSharingEnabled(true);
    }
    QString run() const { return sandbox.path("run"); }
    void attach(DiscordPresence& p) {
        p.setClockForTesting([this] { return nowMs; });
    }
};

} // namespace

TEST(PresenceRules, SanitizeSymbolPublishesTickersOnly) {
    const std::pair<const char*, const char*> cases[] = {
        {"es", "ES"},           {"BTC-PERP", "BTC-PERP"}, {"BRK.B", "BRK.B"},     {" nq_f ", "NQ_F"},
        {"+1240.50", ""},       {"5,912.25", ""},         {"1240.50", ""},        {"3 @ 5912", ""},
        {"Sim-100241 / LIVE", ""}, {"ABCDEFGHIJKLMNOPQ", ""}, {"ABCDEFGHIJKLMNOP", "ABCDEFGHIJKLMNOP"},
        {"123456", ""},         {"", ""},                 {"-ES", ""},            {"ES$", ""},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(DiscordPresence::sanitizeSymbol(QString::fromUtf8(in)), QString::fromUtf8(out)) << in;
}

TEST(PresenceRules, SurfaceForPanelAndLabels) {
    const std::pair<QString, Surface> cases[] = {
        {QStringLiteral("DOM · ESZ5"), Surface::Book},
        {QStringLiteral("DOM Â· ESZ5"), Surface::Book},
        {QStringLiteral("Chart"), Surface::Charting},
        {QStringLiteral("chart grid"), Surface::Charting},
        {QStringLiteral("  Time & Sales "), Surface::Tape},
        {QStringLiteral("TPO · NQ"), Surface::VolumeProfile},
        {QStringLiteral("Options Chain"), Surface::OptionsFlow},
        {QStringLiteral("YIELD CURVE"), Surface::Research},
        {QStringLiteral("Positions"), Surface::None},
        {QStringLiteral("Session P&L"), Surface::None},
        {QStringLiteral("Order Entry"), Surface::None},
        {QStringLiteral("Journal Board"), Surface::None},
        {QStringLiteral("Some New Panel"), Surface::None},
        {QString(), Surface::None},
        {QStringLiteral("· DOM"), Surface::None},
    };
    for (const auto& [title, surface] : cases)
        EXPECT_EQ(DiscordPresence::surfaceForPanel(title), surface) << title.toStdString();
    const std::pair<Surface, const char*> labels[] = {
        {Surface::None, ""},
        {Surface::Charting, "Charting"},
        {Surface::Book, "Reading the book"},
        {Surface::Tape, "Reading the tape"},
        {Surface::VolumeProfile, "Volume profile"},
        {Surface::OptionsFlow, "Options flow"},
        {Surface::Research, "Market research"},
        {Surface(42), ""},
    };
    for (const auto& [surface, label] : labels)
        EXPECT_EQ(DiscordPresence::surfaceLabel(surface), label);
}

TEST(PresenceRules, TheActivityNeverCarriesMoreThanItMay) {
    Sandbox sandbox;
    sandbox.setEnv("QUORVANE_DISCORD_ART", QByteArray());
    struct Case {
        Surface surface;
        const char* symbol;
        bool context;
        qint64 start;
        const char* details;
        const char* state; // null: no "state"
    };
    const Case cases[] = {
        {Surface::Book, "ES", false, 1000, "Terminal open", nullptr},
        {Surface::Book, "es", true, 1000, "Reading the book", "ES"},
        {Surface::None, "ES", true, 1000, "Terminal open", "ES"},
        {Surface::Charting, "+1240.50", true, 1000, "Charting", nullptr},
        {Surface::Charting, "+1240.50", false, 0, "Terminal open", nullptr},
    };
    for (const Case& c : cases) {
        const QJsonObject a = DiscordPresence::buildActivity(c.surface, c.symbol, c.context, c.start);
        EXPECT_EQ(a.value("details").toString(), c.details);
        EXPECT_EQ(a.contains("state"), c.state != nullptr);
        if (c.state)
            EXPECT_EQ(a.value("state").toString(), c.state);
        EXPECT_EQ(a.contains("timestamps"), c.start > 0);
        if (c.start > 0)
            EXPECT_EQ(a.value("timestamps").toObject().value("start").toInteger(), c.start);
        for (const char* never : {"party", "buttons", "secrets", "assets"})
            EXPECT_FALSE(a.contains(never)) << never;
    }
    sandbox.setEnv("QUORVANE_DISCORD_ART", " terminal-art ");
    const QJsonObject withArt = DiscordPresence::buildActivity(Surface::None, "", false, 0);
    EXPECT_EQ(withArt.value("assets").toObject(),
              QJsonObject({{"large_image", "terminal-art"}, {"large_text", "Quorvane Terminal"}}));
}

TEST(PresenceRules, ConfigurationSocketFolderAndPauses) {
    Sandbox sandbox;
    const std::pair<const char*, bool> ids[] = {
        {"12345678901234567", true}, {"12345678901234567890", true}, {" 123456789012345678 ", true},
        {"1234567890123456", false}, {"123456789012345678901", false}, {"12345678901234567a", false},
        {"", false},
    };
    for (const auto& [id, ok] : ids) {
        sandbox.setEnv("QUORVANE_DISCORD_APP_ID", id);
        EXPECT_EQ(DiscordPresence::isConfigured(), ok) << id;
    }
    sandbox.setEnv("QUORVANE_DISCORD_APP_ID", "١٢٣٤٥٦٧٨٩٠١٢٣٤٥٦٧٨"); // Arabic-Indic digits are decimal digits
    EXPECT_TRUE(DiscordPresence::isConfigured());

    sandbox.setEnv("XDG_RUNTIME_DIR", "/run/user/7");
    sandbox.setEnv("TMPDIR", "/var/tmp/x");
    EXPECT_EQ(DiscordPresence::socketFolder(), "/run/user/7");
    sandbox.setEnv("XDG_RUNTIME_DIR", QByteArray());
    EXPECT_EQ(DiscordPresence::socketFolder(), "/var/tmp/x");
    sandbox.setEnv("TMPDIR", QByteArray());
    EXPECT_EQ(DiscordPresence::socketFolder(), "/tmp");

    const int pauses[] = {15000, 30000, 60000, 120000, 300000, 900000, 900000, 900000};
    for (int step = 0; step < 8; ++step)
        EXPECT_EQ(DiscordPresence::backoffDelayMs(step), pauses[step]) << step;
}

TEST(PresenceClient, HandshakeReadyActivityPingAndShutdown) {
    PresenceWorld world;
    DiscordPresence::setContextShared(true);
    PlayedDiscord discord;
    ASSERT_TRUE(discord.listen(world.run()));
    DiscordPresence presence;
    world.attach(presence);
    presence.setActiveSymbol("es");
    presence.setActivePanel("DOM · ESZ5");
    presence.applyPreferences();
    ASSERT_TRUE(discord.waitFrames(1));
    EXPECT_EQ(discord.received[0].op, quint32(DiscordPresence::Handshake));
    EXPECT_EQ(discord.json(0), QJsonObject({{"v", 1}, {"client_id", kAppId}}));
    EXPECT_FALSE(presence.isReady());

    discord.ready();
    ASSERT_TRUE(discord.waitFrames(2));
    EXPECT_TRUE(presence.isReady());
    const QJsonObject set = discord.json(1);
    EXPECT_EQ(discord.received[1].op, quint32(DiscordPresence::Frame));
    EXPECT_EQ(set.value("cmd").toString(), "SET_ACTIVITY");
    EXPECT_EQ(set.value("args").toObject().value("pid").toInteger(), QCoreApplication::applicationPid());
    EXPECT_FALSE(QUuid::fromString(set.value("nonce").toString()).isNull());
    EXPECT_EQ(discord.activity(1).toObject(),
              DiscordPresence::buildActivity(Surface::Book, "ES", true, presence.startSecs()));

    discord.send(DiscordPresence::Ping, R"({"n":7})");
    ASSERT_TRUE(discord.waitFrames(3));
    EXPECT_EQ(discord.received[2].op, quint32(DiscordPresence::Pong));
    EXPECT_EQ(discord.received[2].payload, R"({"n":7})");

    discord.send(DiscordPresence::Frame, R"({"evt":"ERROR","data":{"code":4000,"message":"bad"}})");
    ASSERT_TRUE(discord.pongFor(R"({"n":8})")) << "the error event was read before the ping";
    EXPECT_TRUE(presence.isReady()) << "an error event leaves the connection";
    ASSERT_EQ(discord.received.size(), 4);

    presence.shutdown();
    ASSERT_TRUE(discord.waitFrames(5));
    EXPECT_TRUE(discord.activity(4).isNull()) << "the activity is cleared";
    EXPECT_TRUE(QTest::qWaitFor([&] { return discord.disconnected; }, 5000));
    EXPECT_TRUE(presence.isStopped());
}

TEST(PresenceClient, UpdatesAreSpacedFifteenSecondsAndUnchangedOnesAreNotSent) {
    PresenceWorld world;
    DiscordPresence::setContextShared(true);
    PlayedDiscord discord;
    ASSERT_TRUE(discord.listen(world.run()));
    DiscordPresence presence;
    world.attach(presence);
    presence.applyPreferences();
    ASSERT_TRUE(discord.waitFrames(1));
    discord.ready();
    ASSERT_TRUE(discord.waitFrames(2));
    EXPECT_EQ(discord.activity(1).toObject().value("details").toString(), "Terminal open");

    world.nowMs += 1000;
    presence.setActivePanel("DOM");
    ASSERT_TRUE(presence.throttleTimer()->isActive());
    EXPECT_EQ(presence.throttleTimer()->interval(), 14000);
    world.nowMs += 2000;
    presence.setActivePanel("Chart");
    presence.setActivePanel("Chart Grid"); // the same surface costs nothing
    EXPECT_EQ(presence.throttleTimer()->interval(), 14000) << "one pending push picks up the latest state";
    ASSERT_TRUE(discord.pongFor(R"({"n":1})"));
    EXPECT_EQ(discord.received.size(), 3) << "nothing but the pong before the pause is up";

    world.nowMs += 12000;
    presence.throttleTimer()->start(0); // its time has come
    ASSERT_TRUE(discord.waitFrames(4));
    EXPECT_EQ(discord.activity(3).toObject().value("details").toString(), "Charting") << "once, with the latest";

    // A symbol change while context is not shared leaves the activity as it was: nothing sent.
    DiscordPresence::setContextShared(false);
    world.nowMs += 60000;
    presence.setActivePanel("Watchlist");
    ASSERT_TRUE(discord.waitFrames(5));
    world.nowMs += 60000;
    presence.setActiveSymbol("NQ");
    presence.setActiveSymbol("5,912.25");
    ASSERT_TRUE(discord.pongFor(R"({"n":2})"));
    EXPECT_EQ(discord.received.size(), 6) << "nothing but the pong";
    EXPECT_FALSE(discord.activity(4).toObject().contains("state"));
}

// The spacing between two pushes is a wait on the steady clock: with the machine's clock set
// back an hour the next change went out an hour and fifteen seconds later, and set forward the
// spacing was skipped.
TEST(PresenceClient, TheSpacingOfPushesKeepsToTheSteadyClockWhenTheMachineClockIsSet) {
    if (!testkit::machineClockCanStep())
        GTEST_SKIP() << "the machine clock cannot be stepped here";
    for (const int64_t wallStepMs : {int64_t(-3600000), int64_t(3600000)}) {
        SCOPED_TRACE(wallStepMs);
        PresenceWorld world; // the machine's own clock, as a trader's terminal reads it
        DiscordPresence::setContextShared(true);
        PlayedDiscord discord;
        ASSERT_TRUE(discord.listen(world.run()));
        DiscordPresence presence;
        presence.applyPreferences();
        ASSERT_TRUE(discord.waitFrames(1));
        discord.ready();
        ASSERT_TRUE(discord.waitFrames(2)) << "the first activity goes out at once";

        const testkit::MachineClockStep set(wallStepMs);
        presence.setActivePanel("DOM");
        ASSERT_TRUE(presence.throttleTimer()->isActive()) << "the change waits out the spacing";
        EXPECT_LE(presence.throttleTimer()->interval(), DiscordPresence::kMinPushSpacingMs);
        EXPECT_GT(presence.throttleTimer()->interval(), DiscordPresence::kMinPushSpacingMs - 5000);
    }
}

TEST(PresenceClient, AMissingClientIsRetriedWithGrowingPauses) {
    PresenceWorld world;
    DiscordPresence presence;
    world.attach(presence);
    int walks = 0;
    QObject::connect(presence.reconnectTimer(), &QTimer::timeout, [&] { ++walks; });
    presence.applyPreferences();
    const int pauses[] = {15000, 30000, 60000, 120000, 300000, 900000, 900000};
    for (int i = 0; i < 7; ++i) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return presence.reconnectTimer()->isActive() && walks == i; }, 5000));
        EXPECT_EQ(presence.slotIndex(), DiscordPresence::kSlots) << "all ten slots tried";
        EXPECT_EQ(presence.reconnectTimer()->interval(), pauses[i]);
        presence.reconnectTimer()->start(0); // the pause is over
    }
    // Found at last, on a later slot: READY resets the pauses.
    ASSERT_TRUE(QTest::qWaitFor([&] { return presence.reconnectTimer()->isActive() && walks == 7; }, 5000));
    PlayedDiscord discord;
    ASSERT_TRUE(discord.listen(world.run(), 7));
    presence.reconnectTimer()->start(0);
    ASSERT_TRUE(discord.waitFrames(1));
    discord.ready();
    ASSERT_TRUE(QTest::qWaitFor([&] { return presence.isReady(); }, 5000));
    EXPECT_EQ(presence.backoffStep(), 0);

    // A ready connection that drops waits the first pause and starts again at slot 0.
    discord.peer->abort();
    ASSERT_TRUE(QTest::qWaitFor([&] { return presence.reconnectTimer()->isActive(); }, 5000));
    EXPECT_EQ(presence.reconnectTimer()->interval(), 15000);
    EXPECT_EQ(presence.slotIndex(), 0);
    EXPECT_FALSE(presence.isReady());
}

TEST(PresenceClient, AnOversizedFrameARefusalAndTheSwitches) {
    PresenceWorld world;
    PlayedDiscord discord;
    ASSERT_TRUE(discord.listen(world.run()));
    {
        DiscordPresence presence;
        world.attach(presence);
        presence.applyPreferences();
        ASSERT_TRUE(discord.waitFrames(1));
        discord.ready();
        ASSERT_TRUE(QTest::qWaitFor([&] { return presence.isReady(); }, 5000));
        // A frame that announces more than 65 536 bytes ends the connection before it is read.
        QByteArray header = DiscordPresence::encodeFrame(DiscordPresence::Frame, QByteArray());
        qToLittleEndian<quint32>(65537, header.data() + 4);
        discord.peer->write(header + QByteArray(1024, '{'));
        ASSERT_TRUE(QTest::qWaitFor([&] { return discord.disconnected; }, 5000));
        EXPECT_FALSE(presence.isReady());
        ASSERT_TRUE(QTest::qWaitFor([&] { return presence.reconnectTimer()->isActive(); }, 5000));
        EXPECT_EQ(presence.reconnectTimer()->interval(), 15000);
        // Exactly 65 536 is still a frame.
        QByteArray edge = DiscordPresence::encodeFrame(DiscordPresence::Frame, QByteArray(65536, ' '));
        DiscordPresence::WireFrame frame;
        EXPECT_EQ(DiscordPresence::takeFrame(edge, &frame), DiscordPresence::FrameRead::Complete);
    }
    {
        // The client closes the channel before READY: refused, no further attempts ...
        DiscordPresence presence;
        world.attach(presence);
        const int before = discord.connections;
        const int framesBefore = int(discord.received.size());
        presence.applyPreferences();
        ASSERT_TRUE(discord.waitFrames(framesBefore + 1)) << "the handshake";
        ASSERT_EQ(discord.connections, before + 1);
        discord.send(DiscordPresence::Close, R"({"code":4000,"message":"Invalid Client ID"})");
        ASSERT_TRUE(QTest::qWaitFor([&] { return presence.isRefused(); }, 5000));
        // The drop that came with the refusal is handled on a call the client posts to itself;
        // one posted after it runs after it, and by then a retry would have taken the next slot.
        const int slotAtRefusal = presence.slotIndex();
        ASSERT_TRUE(testkit::ranPostedAfter(&presence));
        EXPECT_EQ(presence.slotIndex(), slotAtRefusal) << "no further attempt";
        EXPECT_TRUE(!presence.socket() || presence.socket()->state() == QLocalSocket::UnconnectedState);
        EXPECT_EQ(discord.connections, before + 1);
        EXPECT_FALSE(presence.reconnectTimer()->isActive());
        // ... until the preferences are applied again.
        presence.applyPreferences();
        EXPECT_FALSE(presence.isRefused());
        ASSERT_TRUE(QTest::qWaitFor([&] { return discord.connections == before + 2; }, 5000));

        // Switched off, or in a harness run, or without an id: torn down, nothing connects. A
        // start without a screen (as this test's) is no harness run.
        DiscordPresence::setSharingEnabled(false);
        presence.applyPreferences();
        EXPECT_TRUE(presence.isStopped());
        DiscordPresence::setSharingEnabled(true);
        EXPECT_TRUE(DiscordPresence::mayRun());
        world.sandbox.setEnv("QUORVANE_DISCORD_APP_ID", "42");
        EXPECT_FALSE(DiscordPresence::mayRun());
        world.sandbox.setEnv("QUORVANE_DISCORD_APP_ID", kAppId);
        world.sandbox.setEnv("QUORVANE_NO_LIVE_REFRESH", "1");
        EXPECT_FALSE(DiscordPresence::mayRun());
        presence.applyPreferences();
        // Every attempt goes through the client's one socket, and starting one changes its state
        // before the call returns: an unconnected socket of a stopped client connects nothing.
        EXPECT_TRUE(presence.isStopped());
        EXPECT_TRUE(!presence.socket() || presence.socket()->state() == QLocalSocket::UnconnectedState);
        EXPECT_EQ(discord.connections, before + 2);
    }
}
