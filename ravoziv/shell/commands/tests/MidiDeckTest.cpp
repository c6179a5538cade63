// The MIDI deck fed through its enqueue entry with an injected clock and activity probe: the
// token and file rules, the dropped bindings, learn mode, the queue bounds, stale presses,
// knobs, the refusal order of trade pads, the hold ceiling, tear-safe saving, an unreadable deck
// kept beside the next one, and producers on two threads.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>

#include <stdexcept>

#include <sys/resource.h>

#include <atomic>
#include <csignal>
#include <memory>
#include <thread>

#include "Sandbox.h"
#include "core/Logging.h"
#include "shell/commands/CommandRegistry.h"
#include "shell/commands/MidiDeck.h"

using namespace quorvane;

namespace {

// Note numbers for the three standard pads. They differ from each other and from the loose numbers
// the tests pick (1, 3, 60, 70, 71, 90, 91, 100), so a press cannot reach a second binding by
// accident.
constexpr int kOrderPad = 36;
constexpr int kDeadManPad = 44;
constexpr int kViewPad = 50;

// Reads the log in slices. Each next() reads the whole file and returns what was added since the
// last call, so a test calls it once to skip old lines and again after the step it checks. A line
// returned once is gone from later calls. A log that cannot be opened reads as empty and sets the
// position back to 0.
struct DeckLogTail {
    qsizetype seen = 0;
    QByteArray next() {
        QFile f(QString::fromStdString(logFilePath()));
        const QByteArray all = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        const QByteArray fresh = all.mid(seen);
        seen = all.size();
        return fresh;
    }
};

// Channels in a signal count from 0, while its token and display count from 1: note(36) is
// "note:1:36". A channel of -1 stands for any channel and is written as "*".
MidiSignal note(int number, int channel = 0) { return MidiSignal{MidiMsgKind::Note, channel, number}; }
MidiSignal cc(int number, int channel = 0) { return MidiSignal{MidiMsgKind::ControlChange, channel, number}; }

// Holds one deck on its own file, clock and activity flag. Presses go in through the same enqueue
// entry for all tests and take effect at drain(), so a test can move the clock or flip the flag
// between arrival and handling.
class MidiDeckTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Logging opens its file in the current sandbox; an earlier test's file is gone.
        shutdownLogging();
        initLogging();
        // Skips whatever logging wrote while starting, so the first next() in a test holds that
        // test's lines.
        log.next();
        deckFile = sandbox.path(QStringLiteral("deck/midi_deck.json"));
        // The folder has to exist before a test writes its own deck file, because QFile creates
        // files but not folders.
        QDir().mkpath(sandbox.path(QStringLiteral("deck")));
        // The path is set before the deck is built. Saving looks it up again later, which lets the
        // failed-write test redirect the same deck by changing the variable.
        sandbox.setEnv("QUORVANE_MIDIDECK_FILE", deckFile.toUtf8());
        CommandRegistry::instance().clearForTest();
        addCommand("trade.dom.buyBid", &trades);
        addCommand("view.panel.watchlist", &views);
        deck = std::make_unique<MidiDeck>();
        // The clock stands still unless a test moves it, so the age of a press and the length of a
        // hold are exact numbers, however slow the machine is.
        deck->setClock([this] { return now.load(); });
        deck->setActiveProbe([this] { return active; });
    }
    void TearDown() override { CommandRegistry::instance().clearForTest(); }

    // The command body just adds one to the counter, which is how a test tells that a command
    // really ran and not merely that a signal was emitted.
    static void addCommand(const char* id, std::atomic<int>* counter) {
        CommandRegistry::instance().registerCommand(Command{
            QLatin1String(id), QLatin1String(id), QStringLiteral("Test"), QString(), [counter] { ++*counter; }});
    }
    // A raw note-on message: 0x90 with the channel in the low four bits, so channel 3 gives 0x93.
    // The velocity must not be 0, since a note-on with velocity 0 counts as a release.
    void press(int number, int channel = 0) { deck->enqueueFromCallbackForWin32(0x90 | channel, number, 100); }
    void release(int number, int channel = 0) { deck->enqueueFromCallbackForWin32(0x80 | channel, number, 0); }
    // A control change, 0xB0 plus the channel. The value is the knob's position from 0 to 127, and
    // the deck works out by itself when a move amounts to a press.
    void knob(int controller, int value, int channel = 0) {
        deck->enqueueFromCallbackForWin32(0xB0 | channel, controller, value);
    }
    // Runs one pass over the queue on the calling thread. Enqueuing runs no command and changes no
    // hold, so expectations about either belong after this call.
    void drain() { deck->drainQueue(); }
    // Puts raw bytes in place of the deck file, valid or not. A failed ASSERT in this helper marks
    // the test as failed but returns from the helper alone; the test body goes on.
    void writeDeck(const QByteArray& bytes) {
        QFile f(deckFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    QByteArray readDeck() { return testkit::Sandbox::readFile(deckFile); }
    // A deck with a dead-man pad, an order pad and a view pad, the dead-man not held.
    void standardPads() {
        // Each successful bind also saves the deck, so the file exists and holds all three pads
        // once this helper returns. All three are on channel 0, the default of press() and
        // release().
        ASSERT_TRUE(deck->bind(note(kOrderPad), QStringLiteral("trade.dom.buyBid")));
        ASSERT_TRUE(deck->bindDeadMan(note(kDeadManPad)));
        ASSERT_TRUE(deck->bind(note(kViewPad), QStringLiteral("view.panel.watchlist")));
    }

    testkit::Sandbox sandbox;
    DeckLogTail log;
    QString deckFile;
    std::unique_ptr<MidiDeck> deck;
    // Atomic because presses are stamped with this clock as they arrive, and the two-thread test
    // enqueues from threads other than the one that drains.
    std::atomic<int64_t> now{100000};
    bool active = true;
    std::atomic<int> trades{0};
    std::atomic<int> views{0};
};

} // namespace

// A token is kind, channel and number: "note" or "cc" in lower case, 1 to 16 or "*", and 0 to 127.
// The rejected cases sit just past those limits (0, 17, 128) or have a part missing, empty or
// extra. "+1" and " 1" are there because QString's own number parsing would accept both.
TEST(MidiSignalToken, ParsesStrictlyAndRoundTrips) {
    struct Case {
        const char* token;
        bool ok;
        const char* display;
    } cases[] = {
        {"note:1:36", true, "NOTE 36 · CH 1"},
        {"cc:*:7", true, "CC 7 · CH ANY"},
        {"note:16:127", true, "NOTE 127 · CH 16"},
        {"cc:99:200", false, nullptr},
        {"note:0:36", false, nullptr},
        {"note:17:1", false, nullptr},
        {"note:1:128", false, nullptr},
        {"Note:1:1", false, nullptr},
        {"note:1", false, nullptr},
        {"note:1:36:1", false, nullptr},
        {"note::36", false, nullptr},
        {"note:+1:36", false, nullptr},
        {"note: 1:36", false, nullptr},
        {"pad:1:2", false, nullptr},
        {"", false, nullptr},
    };
    for (const Case& c : cases) {
        // Starts as true so that a rejected token passes only if the parser itself writes false.
        bool ok = true;
        const MidiSignal s = MidiSignal::fromToken(QLatin1String(c.token), &ok);
        EXPECT_EQ(ok, c.ok) << c.token;
        if (c.ok) {
            // The token must come back character for character, which also proves the step from
            // 1-based text to the 0-based channel and back.
            EXPECT_EQ(s.token(), QLatin1String(c.token));
            EXPECT_EQ(s.display(), QString::fromUtf8(c.display));
        }
    }
}

// Rounds to the nearest second, halves upward, and keeps the result between 2000 and 300000 ms:
// 2499 gives 2000, 2500 gives 3000, 45499 gives 45000. Zero-crossing input such as -5 lands on the
// lower bound.
TEST(MidiDeckCeiling, WholeSecondsFromTwoToThreeHundred) {
    const std::pair<int, int> cases[] = {{2499, 2000},   {2500, 3000}, {1, 2000},        {999999, 300000},
                                         {30000, 30000}, {-5, 2000},   {299600, 300000}, {45499, 45000}};
    for (const auto& [in, out] : cases)
        EXPECT_EQ(MidiDeck::normalizeHoldCeilingMs(in), out) << in;
}

// One file holds a binding for each rule, so the test also shows that a bad entry is dropped alone
// and its neighbours still load. Of the eight entries three survive, in file order: notes 40 and
// 44 and controller 7.
TEST_F(MidiDeckTest, LoadDropsBindingsThatBreakTheRulesWithTheirWarnings) {
    const QJsonObject file{
        {"version", 1},
        {"enabled", true},
        {"device", "Pad Controller"},
        {"holdCeilingMs", 2500},
        {"bindings", QJsonArray{
                         QJsonObject{{"signal", "pad:1:2"}, {"role", "command"}, {"command", "view.panel.watchlist"}},
                         QJsonObject{{"signal", "cc:1:64"}, {"role", "deadman"}},
                         QJsonObject{{"signal", "note:1:40"}, {"role", "DeadMan"}, {"command", "view.panel.watchlist"}},
                         QJsonObject{{"signal", "note:1:41"}, {"role", "command"}, {"command", ""}},
                         QJsonObject{{"signal", "note:1:42"}, {"role", "command"}, {"command", "trade.arm"}},
                         QJsonObject{{"signal", "note:1:43"}, {"role", "command"}, {"command", "trade.armLadder"}},
                         QJsonObject{{"signal", "note:1:44"}, {"role", "deadman"}, {"command", "ignored"}},
                         QJsonObject{{"signal", "cc:*:7"}, {"role", "command"}, {"command", "trade.dom.buyBid"}},
                     }}};
    writeDeck(QJsonDocument(file).toJson());
    deck->load();
    // Taken once and kept, because a second next() would no longer contain these lines.
    const QByteArray lines = log.next();
    EXPECT_TRUE(lines.contains("midi: dropping unreadable binding \"pad:1:2\""));
    EXPECT_TRUE(lines.contains("midi: dropping dead-man binding on \"cc:1:64\" — only a note pad can be the dead-man"));
    EXPECT_TRUE(lines.contains("midi: dropping binding to \"trade.arm\" — the deck never dispatches an arm command"));
    EXPECT_TRUE(
        lines.contains("midi: dropping binding to \"trade.armLadder\" — the deck never dispatches an arm command"));

    const QList<MidiBinding>& b = deck->bindings();
    // Stops the test here on a wrong count, since the lines below index the list directly. The
    // entry on note 41 has an empty command and is missing from the three.
    ASSERT_EQ(b.size(), 3);
    EXPECT_EQ(b[0].signal.token(), QStringLiteral("note:1:40"));
    // The role "DeadMan" differs from "deadman" in case, so the entry loads as an ordinary command
    // pad. Were it read as a dead-man, a pad meant for a view would arm trade pads.
    EXPECT_FALSE(b[0].deadMan) << "only the exact text makes a dead-man";
    EXPECT_EQ(b[1].signal.token(), QStringLiteral("note:1:44"));
    EXPECT_TRUE(b[1].deadMan);
    EXPECT_EQ(b[2].command, QStringLiteral("trade.dom.buyBid"));
    EXPECT_TRUE(deck->isEnabled());
    EXPECT_EQ(deck->deviceName(), QStringLiteral("Pad Controller"));
    // The file's 2500 passes through the same rounding as a ceiling set at run time and becomes
    // 3000.
    EXPECT_EQ(deck->holdCeilingMs(), 3000);
    // The deck is switched on in the file, so the status names the platform as the reason that no
    // device is open. Switched off, it reports that instead, as the loop below shows.
    EXPECT_EQ(deck->statusText(), QStringLiteral("MIDI input is only available on Windows"));
    EXPECT_FALSE(deck->isDeviceOpen());

    // Ceilings outside the range or not whole numbers.
    const std::pair<QJsonValue, int> ceilings[] = {
        {QJsonValue(1), 2000}, {QJsonValue(999999), 300000}, {QJsonValue(2.5), 30000}, {QJsonValue("9000"), 30000}};
    // A whole number out of range is pulled to the nearest bound, so 1 gives 2000. A fraction or a
    // string is no usable value and gives the default of 30000, even though "9000" would fit the
    // range.
    for (const auto& [value, expected] : ceilings) {
        writeDeck(QJsonDocument(QJsonObject{{"holdCeilingMs", value}, {"enabled", "yes"}}).toJson());
        deck->load();
        EXPECT_EQ(deck->holdCeilingMs(), expected);
        EXPECT_FALSE(deck->isEnabled()) << "a non-bool reads as off";
        EXPECT_EQ(deck->statusText(), QStringLiteral("MIDI input is off"));
    }
}

TEST_F(MidiDeckTest, TornOrForeignFileLeavesTheDeckEmptyAndTheFileUntouched) {
    for (const QByteArray& bytes : {QByteArray("{\"bindings\": [ {\"signal\": \"note:1:3"), QByteArray("[1, 2, 3]")}) {
        // Real bindings go in first, so the empty list after load() proves that loading cleared
        // them and did not just leave an empty deck as it was.
        standardPads();
        writeDeck(bytes);
        deck->load();
        EXPECT_TRUE(deck->bindings().isEmpty());
        EXPECT_TRUE(log.next().contains("midi: midi_deck.json unreadable — starting with no bindings"));
        EXPECT_EQ(readDeck(), bytes) << "left alone until the next save";
    }
    ASSERT_TRUE(deck->bind(note(kOrderPad), QStringLiteral("trade.dom.buyBid")));
    // Parses the file from disk, which shows that bind() saved by itself: the test makes no call
    // to save().
    const QJsonObject saved = QJsonDocument::fromJson(readDeck()).object();
    EXPECT_EQ(saved.value("version").toInt(), 1);
    ASSERT_EQ(saved.value("bindings").toArray().size(), 1);
    EXPECT_EQ(saved.value("bindings").toArray()[0].toObject().value("signal").toString(), QStringLiteral("note:1:36"));
}

// A deck the trader edited by hand and broke (a stray comma), a file that is not a deck, or one
// far too big to be one: the deck starts empty, and the pads the file held are not written over
// by the next save but kept beside the new file, byte for byte.
TEST_F(MidiDeckTest, AnUnreadableDeckIsKeptBesideTheFileTheNextSaveWrites) {
    // Qt's JSON parser rejects the comma before the closing bracket, so one stray character makes
    // the whole file unreadable, valid entry included.
    const QByteArray handEdited = "{\"version\": 1, \"bindings\": [{\"signal\": \"note:1:36\", \"role\": "
                                  "\"command\", \"command\": \"view.panel.watchlist\"},]}";
    // Valid JSON, since blanks between tokens are allowed. It is refused for its size alone: 1 MiB
    // of spaces plus the text around them passes the limit.
    const QByteArray oversized = "{\"version\": 1, \"bindings\": []" + QByteArray(1024 * 1024, ' ') + "}";
    const struct {
        const char* what;
        QByteArray bytes;
    } cases[] = {{"a stray comma", handEdited}, {"not an object", QByteArray("[1, 2, 3]")}, {"past 1 MiB", oversized}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QDir folder(sandbox.path(QStringLiteral("deck")));
        // The cases share one folder. Removing the deck and the files kept from the case before
        // lets each case expect exactly one kept file.
        for (const QString& old : folder.entryList({QStringLiteral("midi_deck.json*")}, QDir::Files))
            QFile::remove(folder.filePath(old));
        writeDeck(c.bytes);
        deck->load();
        EXPECT_TRUE(deck->bindings().isEmpty());
        EXPECT_TRUE(log.next().contains("midi: midi_deck.json unreadable — starting with no bindings"));

        // This bind saves, and that save is the step that puts the unreadable file aside; load()
        // leaves it where it is.
        ASSERT_TRUE(deck->bind(note(kViewPad), QStringLiteral("view.panel.watchlist")));
        const QStringList aside = folder.entryList({QStringLiteral("midi_deck.json.rejected-*")}, QDir::Files);
        ASSERT_EQ(aside.size(), 1);
        EXPECT_EQ(testkit::Sandbox::readFile(folder.filePath(aside.first())), c.bytes);
        EXPECT_TRUE(log.next().contains(("midi: kept the unreadable deck as \"" + folder.filePath(aside.first()))
                                            .toUtf8()));
        const QJsonObject saved = QJsonDocument::fromJson(readDeck()).object();
        EXPECT_EQ(saved.value("bindings").toArray().size(), 1) << "the new deck is written as usual";

        // Once the new deck is written, later saves write over it as ever.
        ASSERT_TRUE(deck->bind(note(kOrderPad), QStringLiteral("view.panel.watchlist")));
        // The count stays at one because the file now on disk is the deck's own. Setting it aside
        // at every save would pile up copies.
        EXPECT_EQ(folder.entryList({QStringLiteral("midi_deck.json.rejected-*")}, QDir::Files).size(), 1);
    }
}

TEST_F(MidiDeckTest, AFailedWriteKeepsThePreviousFileWholeAndTheBindingsInMemory) {
    standardPads();
    const QByteArray previous = readDeck();
    ASSERT_FALSE(previous.isEmpty());

    // The file-size limit stops the write part-way even for root; a truncating write would
    // leave a torn deck behind.
    struct rlimit saved {};
    // The old limit is read first so that it can be put back. If that fails the test stops before
    // it has changed anything in the process.
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // By default SIGXFSZ ends the process when a write passes the limit. Ignored, the write
    // returns an error instead, and the deck gets to handle it.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit tight = saved;
    // 64 bytes is less than a deck with four bindings needs, so the write starts and then fails.
    // Only the soft limit is lowered, because an ordinary process may raise that again up to the
    // hard one.
    tight.rlim_cur = 64;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tight), 0);
    // The result is kept and checked later. An ASSERT here could leave the test with the limit
    // still in force, which covers all files the process writes, the log among them.
    const bool bound = deck->bind(note(60), QStringLiteral("view.panel.watchlist"));
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_TRUE(bound) << "the binding itself stands";
    EXPECT_EQ(readDeck(), previous);
    // The three standard pads and the one on note 60, whose bind returned true although its save
    // failed.
    EXPECT_EQ(deck->bindings().size(), 4);

    // A location that cannot be written at all: logged, the bindings stay for the session.
    sandbox.setEnv("QUORVANE_MIDIDECK_FILE", sandbox.path(QStringLiteral("deck")).toUtf8());
    // The log's own writes failed under the limit too; start it afresh.
    shutdownLogging();
    initLogging();
    log.next();
    // The path now names an existing folder, which cannot be replaced by a file, so save() has to
    // report the failure.
    EXPECT_FALSE(deck->save());
    EXPECT_TRUE(log.next().contains("midi: could not write midi_deck.json — bindings will not survive this session"));
    EXPECT_EQ(deck->bindings().size(), 4);
}

TEST_F(MidiDeckTest, BindRulesReplaceAndRefuse) {
    standardPads();
    // The spies are created after the standard pads, so their counts start at zero and the
    // refusals below must leave them there.
    QSignalSpy changed(deck.get(), &MidiDeck::bindingsChanged);
    QSignalSpy deadMan(deck.get(), &MidiDeck::deadManChanged);
    // Refused: empty, arm commands, a dead-man on a knob.
    EXPECT_FALSE(deck->bind(note(1), QString()));
    EXPECT_FALSE(deck->bind(note(1), QStringLiteral("trade.arm")));
    EXPECT_FALSE(deck->bind(note(1), QStringLiteral("trade.armAll")));
    EXPECT_TRUE(log.next().contains("midi: refused to bind arm command \"trade.armAll\""));
    EXPECT_FALSE(deck->bindDeadMan(cc(64)));
    EXPECT_TRUE(log.next().contains("midi: refused dead-man binding on \"cc:1:64\" — not a note control"));
    // Filled beforehand to show that success clears the text. A caller that reuses the string
    // would otherwise show an old reason beside a pad that is allowed.
    QString reason = QStringLiteral("stale");
    EXPECT_TRUE(MidiDeck::canBeDeadMan(note(3), &reason));
    EXPECT_TRUE(reason.isEmpty());
    EXPECT_FALSE(MidiDeck::canBeDeadMan(cc(3), &reason));
    EXPECT_TRUE(reason.startsWith(QStringLiteral("the dead-man has to be a pad that sends notes.")));
    EXPECT_EQ(changed.count(), 0);

    // A signal has one binding; one channel and any channel are different signals.
    ASSERT_TRUE(deck->bind(note(kOrderPad), QStringLiteral("view.panel.watchlist")));
    ASSERT_TRUE(deck->bind(note(kOrderPad, -1), QStringLiteral("trade.dom.buyBid")));
    // The first bind replaced the order pad's command, leaving three. The second added the same
    // note on any channel as a signal of its own, making four.
    EXPECT_EQ(deck->bindings().size(), 4);

    // Binding the dead-man's pad to a command unmaps the dead-man and releases it.
    press(kDeadManPad);
    drain();
    ASSERT_TRUE(deck->isDeadManHeld());
    // Drops the signal that taking the hold emitted, so the count of one below belongs to the
    // unmapping.
    deadMan.clear();
    ASSERT_TRUE(deck->bind(note(kDeadManPad), QStringLiteral("view.panel.watchlist")));
    EXPECT_FALSE(deck->hasDeadMan());
    ASSERT_EQ(deadMan.count(), 1);
    EXPECT_EQ(deadMan[0][1].toString(), QStringLiteral("dead-man pad unmapped"));

    // A second dead-man replaces the first; clearing releases with its reason.
    ASSERT_TRUE(deck->bindDeadMan(note(70)));
    ASSERT_TRUE(deck->bindDeadMan(note(71)));
    MidiSignal dm;
    ASSERT_TRUE(deck->deadManSignal(&dm));
    // Note 70 was bound first and is gone without an unbind call: a deck has at most one dead-man.
    EXPECT_EQ(dm, note(71));
    press(71);
    drain();
    deadMan.clear();
    deck->clearBindings();
    EXPECT_TRUE(deck->bindings().isEmpty());
    ASSERT_EQ(deadMan.count(), 1);
    EXPECT_EQ(deadMan[0][1].toString(), QStringLiteral("bindings cleared"));
}

// Each step clears one obstacle and presses again, so the reason given shows which rule is asked
// next: a dead-man mapped, then held, the terminal active, a gate installed, and last the gate's
// own answer. If two checks change places, a step here reports the wrong reason.
TEST_F(MidiDeckTest, TradePadsAreRefusedInOrderUntilEveryRuleHolds) {
    ASSERT_TRUE(deck->bind(note(kOrderPad), QStringLiteral("trade.dom.buyBid")));
    ASSERT_TRUE(deck->bind(note(kViewPad), QStringLiteral("view.panel.watchlist")));
    ASSERT_TRUE(deck->bind(note(90), QStringLiteral("trade.nothing.here")));
    QSignalSpy refused(deck.get(), &MidiDeck::commandRefused);
    QSignalSpy fired(deck.get(), &MidiDeck::commandFired);
    // The reason is the second argument of the signal, after the command's id. Without any refusal
    // the result is empty, so a comparison fails cleanly instead of reading past the list.
    auto lastReason = [&] { return refused.isEmpty() ? QString() : refused.last()[1].toString(); };

    // A pad that is not a trade needs nothing.
    press(kViewPad);
    drain();
    EXPECT_EQ(views.load(), 1);
    ASSERT_EQ(fired.count(), 1);

    press(kOrderPad);
    drain();
    EXPECT_EQ(lastReason(),
              QStringLiteral("no dead-man pad is mapped — a trade pad only sends while the dead-man is held"));
    ASSERT_TRUE(deck->bindDeadMan(note(kDeadManPad)));
    EXPECT_FALSE(deck->isDeadManHeld()) << "mapping does not arm";
    press(kOrderPad);
    drain();
    EXPECT_EQ(lastReason(), QStringLiteral("hold the dead-man pad to send trade commands"));
    press(kDeadManPad);
    drain();
    ASSERT_TRUE(deck->isDeadManHeld());
    active = false;
    press(kOrderPad);
    drain();
    EXPECT_EQ(lastReason(),
              QStringLiteral("the terminal is not the active window — trade pads only send while you are on it"));
    active = true;
    log.next();
    press(kOrderPad);
    drain();
    EXPECT_EQ(lastReason(), QStringLiteral("the deck is not wired to the terminal's ARM gate — nothing was sent"));
    EXPECT_TRUE(log.next().contains("midi: trade id refused — no TradeGate installed (wiring bug)"));
    QStringList gateSaw;
    // The gate gets an empty string to fill, and its text reaches the user unchanged. The next
    // gate refuses without filling it, and the deck supplies a general reason.
    deck->setTradeGate([&](const QString& id, QString* reason) {
        gateSaw.append(id);
        EXPECT_TRUE(reason->isEmpty());
        *reason = QStringLiteral("ladder is SAFE");
        return false;
    });
    press(kOrderPad);
    drain();
    EXPECT_EQ(lastReason(), QStringLiteral("ladder is SAFE"));
    deck->setTradeGate([](const QString&, QString*) { return false; });
    press(kOrderPad);
    drain();
    EXPECT_EQ(lastReason(), QStringLiteral("the terminal's ARM gate refused it"));
    // Five refusals so far, and the order command has not run once.
    EXPECT_EQ(trades.load(), 0);

    deck->setTradeGate([](const QString&, QString*) { return true; });
    log.next();
    press(kOrderPad);
    drain();
    EXPECT_EQ(trades.load(), 1);
    EXPECT_EQ(fired.last()[0].toString(), QStringLiteral("trade.dom.buyBid"));
    EXPECT_TRUE(log.next().contains("midi: dispatched trade command trade.dom.buyBid (dead-man held)"));

    // The dead-man is held and the gate agrees, so what stops this pad is that its id is not in
    // the registry. Binding does not check that, as the bind at the top of the test succeeded.
    press(90);
    drain();
    EXPECT_EQ(lastReason(), QStringLiteral("\"trade.nothing.here\" is not a command in this build"));

    // A pad whose command fails is said by the registry: the deck neither fires it nor calls it
    // no command.
    CommandRegistry::instance().registerCommand(Command{QStringLiteral("view.panel.failing"),
                                                        QStringLiteral("View: Failing Quux"), QStringLiteral("View"),
                                                        QString(), [] { throw std::runtime_error("no panel"); }});
    ASSERT_TRUE(deck->bind(note(91), QStringLiteral("view.panel.failing")));
    // Counts are compared with those from before the press, because earlier steps have already
    // filled both spies.
    const qsizetype refusals = refused.count(), firings = fired.count();
    press(91);
    drain();
    EXPECT_EQ(refused.count(), refusals) << lastReason().toStdString();
    EXPECT_EQ(fired.count(), firings);

    // Any release drops the hold: note-off, or note-on with velocity 0.
    release(kDeadManPad);
    drain();
    EXPECT_FALSE(deck->isDeadManHeld());
    press(kDeadManPad);
    // Press and release wait in the queue together and are handled in order within one pass, so
    // the hold is taken and then dropped.
    deck->enqueueFromCallbackForWin32(0x90, kDeadManPad, 0);
    drain();
    EXPECT_FALSE(deck->isDeadManHeld());
    press(kOrderPad);
    drain();
    EXPECT_EQ(trades.load(), 1);
    EXPECT_EQ(lastReason(), QStringLiteral("hold the dead-man pad to send trade commands"));
}

// The any-channel binding is made first, so the exact match wins by being more specific and not by
// its place in the list.
TEST_F(MidiDeckTest, ChannelSpecificBindingWinsOverAnyChannel) {
    ASSERT_TRUE(deck->bind(note(kViewPad, -1), QStringLiteral("trade.dom.buyBid")));
    ASSERT_TRUE(deck->bind(note(kViewPad, 2), QStringLiteral("view.panel.watchlist")));
    press(kViewPad, 2);
    drain();
    EXPECT_EQ(views.load(), 1);
    QSignalSpy refused(deck.get(), &MidiDeck::commandRefused);
    press(kViewPad, 5);
    drain();
    // No dead-man is mapped here, so the trade pad is refused. That is enough, as the refusal
    // carries the id of the binding that was chosen.
    ASSERT_EQ(refused.count(), 1) << "channel 6 falls to the any-channel trade binding";
    EXPECT_EQ(refused[0][0].toString(), QStringLiteral("trade.dom.buyBid"));
}

// Starting to learn lets go of a held dead-man. The release that follows is not taken as a
// control; the press after it is, and learning ends with it, so the last press of the same pass
// already runs its command.
TEST_F(MidiDeckTest, LearnModeReportsTheNextControlAndRunsNothing) {
    standardPads();
    press(kDeadManPad);
    drain();
    QSignalSpy deadMan(deck.get(), &MidiDeck::deadManChanged);
    QSignalSpy learned(deck.get(), &MidiDeck::learned);
    deck->beginLearn();
    // The hold drops inside beginLearn() itself, with no drain in between.
    ASSERT_EQ(deadMan.count(), 1);
    EXPECT_EQ(deadMan[0][1].toString(), QStringLiteral("learning a new pad"));
    release(kViewPad);
    press(kViewPad, 3);
    press(kViewPad);
    drain();
    ASSERT_EQ(learned.count(), 1);
    EXPECT_EQ(learned[0][0].toString(), QStringLiteral("note:4:50"));
    EXPECT_EQ(learned[0][1].toString(), QStringLiteral("NOTE 50 · CH 4"));
    EXPECT_FALSE(deck->isLearning());
    EXPECT_EQ(views.load(), 1) << "the press after learning runs its command again";
}

TEST_F(MidiDeckTest, KnobsPressOnCrossingAndTheFirstReportIsInert) {
    ASSERT_TRUE(deck->bind(cc(20), QStringLiteral("view.panel.watchlist")));
    knob(20, 127);
    drain();
    EXPECT_EQ(views.load(), 0) << "the first report only records where the knob stands";
    // A press is an upward move from below 64 to 64 or more. From 127, the 100 crosses nothing, 63
    // goes below, and 64 crosses back up: one press out of three reports.
    knob(20, 100);
    knob(20, 63);
    knob(20, 64);
    drain();
    EXPECT_EQ(views.load(), 1);
    // The bindings come back from the file saved by bind(), so the next 127 is inert because it is
    // a first report again and not because the knob lost its command.
    deck->load(); // forgets every controller value
    knob(20, 127);
    drain();
    EXPECT_EQ(views.load(), 1);
    // A controller of another channel is another control.
    knob(20, 0, 1);
    knob(20, 127, 1);
    drain();
    EXPECT_EQ(views.load(), 1);
}

TEST_F(MidiDeckTest, QueueBoundsDrainBatchesAndOverflowReleasesTheDeadMan) {
    standardPads();
    for (int i = 0; i < 300; ++i)
        press(100);
    drain();
    // One pass takes at most kDrainBatch messages and leaves the rest for the next, so a flood
    // cannot hold up the caller without end. Pad 100 has no binding, so nothing runs.
    EXPECT_EQ(deck->queuedForTest(), 300 - MidiDeck::kDrainBatch);
    drain();
    EXPECT_EQ(deck->queuedForTest(), 0);

    press(kDeadManPad);
    drain();
    ASSERT_TRUE(deck->isDeadManHeld());
    QSignalSpy deadMan(deck.get(), &MidiDeck::deadManChanged);
    for (int i = 0; i < MidiDeck::kQueueCapacity; ++i)
        press(kViewPad);
    EXPECT_EQ(deck->queuedForTest(), MidiDeck::kQueueCapacity);
    // Once a message is lost, it could have been the dead-man's release. The deck therefore cannot
    // trust the hold any more and drops both the hold and the queue.
    press(kViewPad); // the one that does not fit
    EXPECT_EQ(deck->queuedForTest(), MidiDeck::kQueueCapacity);
    log.next();
    drain();
    EXPECT_EQ(views.load(), 0) << "an overflowed queue runs nothing";
    EXPECT_EQ(deck->queuedForTest(), 0);
    EXPECT_FALSE(deck->isDeadManHeld());
    ASSERT_EQ(deadMan.count(), 1);
    EXPECT_EQ(deadMan[0][1].toString(), QStringLiteral("input overflow — press the pad again"));
    EXPECT_TRUE(log.next().contains("midi: input overflow — releasing dead-man"));
    press(kViewPad);
    drain();
    EXPECT_EQ(views.load(), 1) << "the next pass works again";
}

TEST_F(MidiDeckTest, StalePressesAreDroppedButReleasesKept) {
    standardPads();
    press(kDeadManPad);
    drain();
    ASSERT_TRUE(deck->isDeadManHeld());
    press(kViewPad);
    release(kDeadManPad);
    // Both messages arrived at the same time and are now 300 ms old. The view press is dropped,
    // but the release has no age limit, since ignoring it would leave the dead-man held with no
    // finger on it.
    now += 300;
    log.next();
    drain();
    EXPECT_EQ(views.load(), 0);
    EXPECT_TRUE(
        log.next().contains("midi: dropped a stale press (300 ms old) — the terminal was blocked when it arrived"));
    EXPECT_FALSE(deck->isDeadManHeld()) << "a late release still lets go";
    // Arrives at 100300 on the test clock and is handled at 100550, so its age is exactly 250 ms.
    press(kViewPad);
    now += 250;
    drain();
    EXPECT_EQ(views.load(), 1) << "250 ms is still fresh";
}

// The hold starts at 100000. At 130000 it has lasted exactly the 30000 ms ceiling and stands; at
// 130001 it is over.
TEST_F(MidiDeckTest, HoldCeilingReleasesAtTheFirstDrainPastIt) {
    standardPads();
    deck->setTradeGate([](const QString&, QString*) { return true; });
    press(kDeadManPad);
    drain();
    QSignalSpy deadMan(deck.get(), &MidiDeck::deadManChanged);
    now += 30000;
    drain();
    EXPECT_TRUE(deck->isDeadManHeld()) << "exactly the ceiling still holds";
    now += 1;
    // The gate would agree and the press is fresh, so the ceiling alone keeps this order from
    // being sent, in the same pass that finds the hold too long.
    press(kOrderPad);
    drain();
    EXPECT_FALSE(deck->isDeadManHeld());
    ASSERT_EQ(deadMan.count(), 1);
    EXPECT_EQ(deadMan[0][1].toString(), QStringLiteral("held past the 30s ceiling — press it again"));
    EXPECT_EQ(trades.load(), 0) << "the ceiling is checked before the press";

    deck->setHoldCeilingMs(2500);
    EXPECT_EQ(deck->holdCeilingMs(), 3000);
    press(kDeadManPad);
    drain();
    // One millisecond past the new ceiling. The text names 3 s and not 2.5, so it is built from
    // the rounded value in use.
    now += 3001;
    drain();
    EXPECT_EQ(deadMan.last()[1].toString(), QStringLiteral("held past the 3s ceiling — press it again"));
}

TEST_F(MidiDeckTest, ShutdownAndUnmappingReleaseTheHold) {
    standardPads();
    press(kDeadManPad);
    drain();
    QSignalSpy deadMan(deck.get(), &MidiDeck::deadManChanged);
    deck->shutdown();
    EXPECT_FALSE(deck->isDeadManHeld());
    EXPECT_EQ(deadMan.last()[1].toString(), QStringLiteral("terminal shutting down"));
    // The pad is pressed again so that unbind() has a hold to release; otherwise the last reason
    // would still be the one from shutdown.
    press(kDeadManPad);
    drain();
    deck->unbind(note(kDeadManPad));
    EXPECT_FALSE(deck->isDeadManHeld());
    EXPECT_FALSE(deck->hasDeadMan());
    EXPECT_EQ(deadMan.last()[1].toString(), QStringLiteral("dead-man pad unmapped"));
}

// Two threads enqueue 1500 presses each while this one drains. The clock stands still, so none
// goes stale, and an overflow would throw presses away, so the exact total of 3000 rules out that
// loss as well.
TEST_F(MidiDeckTest, ProducersOnTwoThreadsLoseNothing) {
    ASSERT_TRUE(deck->bind(note(kViewPad), QStringLiteral("view.panel.watchlist")));
    constexpr int kPerThread = 1500;
    std::atomic<bool> go{false};
    auto produce = [&](int channel) {
        // Both threads wait for the flag, so they start together and their presses overlap instead
        // of one finishing before the other begins.
        while (!go.load())
            std::this_thread::yield();
        for (int i = 0; i < kPerThread; ++i)
            deck->enqueueFromCallbackForWin32(0x90 | channel, kViewPad, 100);
    };
    // Both channels are bound before a thread starts, so the bindings do not change while messages
    // arrive.
    ASSERT_TRUE(deck->bind(note(kViewPad, 1), QStringLiteral("view.panel.watchlist")));
    std::thread a(produce, 0);
    std::thread b(produce, 1);
    go = true;
    // Drains race the producers: the lock is the only thing between them.
    for (int i = 0; i < 50; ++i)
        drain();
    a.join();
    b.join();
    // With both producers joined the queue can only shrink, so this loop ends, and the total is
    // read after the last press has run.
    while (deck->queuedForTest() > 0)
        drain();
    EXPECT_EQ(views.load(), 2 * kPerThread);
}
