// The playbook editor over a real journal file: the first start's example, the dirty mark,
// save, save as, load and delete through the load dialog, import and export with the file
// pickers bypassed, files that cannot be read leaving the playbook as it was, and a journal
// that cannot open disabling the store's commands while import and export go on working.
#include <gtest/gtest.h>

#include "Deadlines.h"
#include "LanguageSwitch.h"
#include "PlaybookTestKit.h"
#include "journal/tests/JournalTestKit.h"

#include "core/Theme.h"
#include "core/Translation.h"
#include "journal/playbook/PlaybookCanvas.h"
#include "journal/playbook/PlaybookStore.h"
#include "journal/playbook/PlaybookTreeWindow.h"

#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <string_view>

using namespace quorvane;
using namespace quorvane::playbooktest;
using quorvane::journaltest::StoreWorld;

namespace {

void settle(int rounds = 12) {
    for (int i = 0; i < rounds; ++i)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
}

QPushButton* button(QWidget& window, const char* text) {
    for (QPushButton* b : window.findChildren<QPushButton*>())
        if (b->text() == QString::fromUtf8(text))
            return b;
    return nullptr;
}

struct WindowWorld {
    StoreWorld store;
    std::unique_ptr<PlaybookTreeWindow> window;
    void open() {
        window = std::make_unique<PlaybookTreeWindow>(nullptr, store.store.get());
        window->resize(1280, 800);
        window->show();
        settle();
    }
    PlaybookCanvas& canvas() { return *window->canvas(); }
    JournalDb* db() { return store.db.get(); }
};

// The canvas rectangle of every node, in the scroll area's viewport.
bool everyNodeInView(PlaybookTreeWindow& w) {
    PlaybookCanvas& c = *w.canvas();
    const QRect view = w.scrollArea()->viewport()->rect();
    for (const PlaybookNode& n : c.model().nodes) {
        const QRectF r = n.kind == PlaybookNode::Group ? c.groupFrameRect(n, 0) : c.nodeRect(n);
        const QRect px((r.topLeft() * c.zoom()).toPoint(), (r.bottomRight() * c.zoom()).toPoint());
        if (!view.contains(QRect(c.mapTo(w.scrollArea()->viewport(), px.topLeft()), px.size())))
            return false;
    }
    return true;
}

} // namespace

TEST(PlaybookTreeWindow, FirstStartSavesTheExampleAndShowsItFittedAndTheNextStartReadsItBack) {
    WindowWorld w;
    w.open();
    EXPECT_EQ(w.window->titleText(), QStringLiteral("· Breakout (example)"));
    EXPECT_EQ(w.window->snapshotId(), 1);
    EXPECT_FALSE(w.window->isDirty());
    EXPECT_EQ(w.store.count(QStringLiteral("SELECT COUNT(*) FROM playbook WHERE name = 'Breakout (example)'")), 1);
    EXPECT_TRUE(everyNodeInView(*w.window));
    EXPECT_EQ(w.canvas().statsSnapshotId(), 1);
    EXPECT_EQ(w.window->findChild<QWidget*>(QStringLiteral("pbToolbar"))->isVisible(), true);

    // Edit, save, quit and start again on the same file: the newest snapshot comes back.
    w.canvas().selectNode(2);
    auto* label = w.window->findChild<QLineEdit*>(QStringLiteral("pbLabelEdit"));
    ASSERT_EQ(w.window->propsPage(), 1);
    EXPECT_EQ(label->text(), QStringLiteral("Breakout Setup"));
    label->selectAll();
    QTest::keyClicks(label, QStringLiteral("Opening Drive"));
    EXPECT_EQ(w.canvas().model().node(2)->label, QStringLiteral("Opening Drive"));
    EXPECT_EQ(w.window->titleText(), QStringLiteral("· Breakout (example) •"));
    button(*w.window, "SAVE")->click();
    EXPECT_FALSE(w.window->isDirty());
    EXPECT_EQ(w.window->titleText(), QStringLiteral("· Breakout (example)"));
    w.window.reset();
    w.store.reopen();
    w.open();
    EXPECT_EQ(w.window->snapshotId(), 1);
    EXPECT_EQ(w.canvas().model().node(2)->label, QStringLiteral("Opening Drive"));
    EXPECT_EQ(w.store.count(QStringLiteral("SELECT COUNT(*) FROM playbook")), 1) << "no second example";
}

// Work not saved when the terminal quits is the trader's: the next start opens it, still marked
// unsaved, on the snapshot it was edited from, and a save writes it there. A snapshot row saved
// since (another journal put in place) is never overwritten by it: it opens unattached.
TEST(PlaybookTreeWindow, UnsavedEditsComeBackAfterAQuitAndAreSavedOnlyOverTheRowTheyStartedFrom) {
    WindowWorld w;
    w.open();
    QString savedJson;
    ASSERT_TRUE(PlaybookStore::load(1, nullptr, &savedJson, w.db()));
    w.canvas().selectNode(2);
    auto* label = w.window->findChild<QLineEdit*>(QStringLiteral("pbLabelEdit"));
    label->selectAll();
    // Typed key by key, the letters outside ASCII as the keyboard sends them (their text).
    QTest::keyClicks(label, QStringLiteral("Opening Drive "));
    for (const QChar c : QStringLiteral("↑ افتتاح")) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(label, &press);
    }
    w.canvas().addNodeAt(PlaybookNode::Outcome, QPointF(1200, 700));
    const PlaybookModel edited = w.canvas().model();
    ASSERT_EQ(edited.nodes.size(), 12);
    // The draft is written while the trader works, not only at the quit: a crash keeps it too.
    ASSERT_TRUE(QTest::qWaitFor([] { return QSettings().contains(QStringLiteral("playbook/unsavedDraft")); },
                                testkit::kMustHappenMs));

    w.window.reset(); // the quit
    w.store.reopen();
    w.open();
    EXPECT_EQ(w.window->snapshotId(), 1);
    EXPECT_TRUE(w.window->isDirty());
    EXPECT_EQ(w.window->titleText(), QStringLiteral("· Breakout (example) •"));
    EXPECT_EQ(w.canvas().model().toJsonText(), edited.toJsonText()) << "the edits exactly";
    QString json;
    ASSERT_TRUE(PlaybookStore::load(1, nullptr, &json, w.db()));
    EXPECT_EQ(json, savedJson) << "nothing saved that the trader did not save";
    button(*w.window, "SAVE")->click();
    EXPECT_FALSE(w.window->isDirty());
    ASSERT_TRUE(PlaybookStore::load(1, nullptr, &json, w.db()));
    PlaybookModel stored;
    ASSERT_TRUE(PlaybookModel::fromJsonText(json, &stored));
    EXPECT_EQ(stored.node(2)->label, QStringLiteral("Opening Drive ↑ افتتاح"));
    EXPECT_EQ(stored.nodes.size(), 12);
    w.window.reset();
    w.open();
    EXPECT_FALSE(w.window->isDirty()) << "a saved playbook leaves no draft";
    EXPECT_EQ(w.store.count(QStringLiteral("SELECT COUNT(*) FROM playbook")), 1);

    // Edits left on snapshot 1 while that row is written again from elsewhere.
    w.canvas().addNodeAt(PlaybookNode::Condition, QPointF(1500, 900));
    const PlaybookModel edited2 = w.canvas().model();
    w.window.reset();
    // Written again until its save time differs from the one the edits started from.
    const qint64 startedMs = PlaybookStore::snapshots(w.db()).first().updatedMs;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            PlaybookStore::save(1, QStringLiteral("Restored"), PlaybookModel::seedExample().toJsonText(), w.db());
            return PlaybookStore::snapshots(w.db()).first().updatedMs != startedMs;
        },
        testkit::kMustHappenMs));
    w.open();
    EXPECT_EQ(w.window->snapshotId(), -1);
    EXPECT_TRUE(w.window->isDirty());
    EXPECT_EQ(w.canvas().model().toJsonText(), edited2.toJsonText());
    QString name;
    ASSERT_TRUE(PlaybookStore::load(1, &name, nullptr, w.db()));
    EXPECT_EQ(name, QStringLiteral("Restored"));

    // NEW, discarding the draft, leaves nothing for the next start.
    answerNextModal([](QDialog* d) { pressButton(d, QStringLiteral("DISCARD")); });
    button(*w.window, "NEW")->click();
    w.window.reset();
    w.open();
    EXPECT_FALSE(w.window->isDirty());
    EXPECT_EQ(w.window->titleText(), QStringLiteral("· Restored"));
}

// Two editor windows on one snapshot: the second save never drops the first one's work
// unasked. Each case: what the other window did to row 1, and what the trader answers.
TEST(PlaybookTreeWindow, ASaveOverARowAnotherWindowChangedOrDeletedAsksFirst) {
    struct Case {
        const char* what;
        bool deleted;       // the other window deleted the row instead of saving it
        const char* answer; // the button pressed on the question, or "" when none may come
        int rowOneNodes;    // nodes row 1 holds afterwards (0: gone)
        int snapshotId;     // the row this window is on afterwards
    };
    const Case cases[] = {
        {"kept apart", false, "SAVE AS NEW", 12, 2},
        {"overwritten when the trader says so", false, "OVERWRITE", 13, 1},
        {"deleted", true, "", 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WindowWorld w;
        w.open();
        PlaybookTreeWindow other(nullptr, w.store.store.get());
        other.resize(1280, 800);
        other.show();
        settle();
        ASSERT_EQ(other.snapshotId(), 1);
        const qint64 openedMs = PlaybookStore::snapshots(w.db()).first().updatedMs;
        ASSERT_TRUE(QTest::qWaitFor([&] { return QDateTime::currentMSecsSinceEpoch() > openedMs; },
                                    testkit::kMustHappenMs));
        if (c.deleted) {
            ASSERT_TRUE(PlaybookStore::remove(1, w.db()));
        } else {
            other.canvas()->addNodeAt(PlaybookNode::Outcome, QPointF(1200, 700));
            button(other, "SAVE")->click();
            ASSERT_FALSE(other.isDirty());
        }

        w.canvas().addNodeAt(PlaybookNode::Outcome, QPointF(1200, 700));
        w.canvas().addNodeAt(PlaybookNode::Outcome, QPointF(1300, 800));
        // A name prompt (after the question, or alone for a gone row) is given "Mine".
        auto name = [](QDialog* d) {
            d->findChild<QLineEdit*>()->setText(QStringLiteral("Mine"));
            d->accept();
        };
        auto question = answerNextModal([&c, name](QDialog* d) {
            if (!*c.answer)
                return name(d);
            if (std::string_view(c.answer) == "SAVE AS NEW")
                answerNextModal(name);
            pressButton(d, QString::fromUtf8(c.answer));
        });
        button(*w.window, "SAVE")->click();
        if (*c.answer)
            EXPECT_EQ(question->text, QStringLiteral("This snapshot was saved from another window since you opened "
                                                     "it. Overwrite that save with yours?"));
        else
            EXPECT_EQ(question->title, QStringLiteral("Save Playbook As")) << "a gone row only asks for a name";
        EXPECT_EQ(w.window->snapshotId(), c.snapshotId);
        EXPECT_FALSE(w.window->isDirty());
        QString json;
        PlaybookModel stored;
        if (c.rowOneNodes == 0) {
            EXPECT_FALSE(PlaybookStore::load(1, nullptr, &json, w.db()));
        } else {
            ASSERT_TRUE(PlaybookStore::load(1, nullptr, &json, w.db()));
            ASSERT_TRUE(PlaybookModel::fromJsonText(json, &stored));
            EXPECT_EQ(stored.nodes.size(), c.rowOneNodes);
        }
        QString savedName;
        ASSERT_TRUE(PlaybookStore::load(w.window->snapshotId(), &savedName, &json, w.db()));
        ASSERT_TRUE(PlaybookModel::fromJsonText(json, &stored));
        EXPECT_EQ(stored.nodes.size(), 13) << "this window's edits are saved";
        if (c.snapshotId != 1)
            EXPECT_EQ(savedName, QStringLiteral("Mine"));
    }
}

TEST(PlaybookTreeWindow, AnUnreadableNewestSnapshotIsLeftAndANewExampleSavedBesideIt) {
    WindowWorld w;
    ASSERT_EQ(PlaybookStore::save(-1, QStringLiteral("broken"), QStringLiteral("not json"), w.db()), 1);
    w.open();
    EXPECT_EQ(w.window->snapshotId(), 2);
    EXPECT_EQ(w.canvas().model().nodes.size(), 11);
    EXPECT_TRUE(PlaybookStore::load(1, nullptr, nullptr, w.db()));
}

TEST(PlaybookTreeWindow, SaveAsNamesANewSnapshotAndANeverSavedPlaybookAsksForOne) {
    WindowWorld w;
    w.open();
    // New: an empty, unsaved "Untitled" at zoom 1 whose first node gets id 1.
    w.canvas().addNodeAt(PlaybookNode::Decision, QPointF(400, 400));
    ASSERT_TRUE(w.window->isDirty());
    auto seen = answerNextModal([](QDialog* d) { pressButton(d, QStringLiteral("DISCARD")); });
    button(*w.window, "NEW")->click();
    EXPECT_EQ(seen->title, QStringLiteral("Unsaved changes"));
    EXPECT_EQ(w.window->titleText(), QStringLiteral("· Untitled"));
    EXPECT_EQ(w.window->snapshotId(), -1);
    EXPECT_DOUBLE_EQ(w.canvas().zoom(), 1.0);
    w.canvas().addNodeAt(PlaybookNode::Decision, QPointF(300, 300));
    EXPECT_EQ(w.canvas().model().nodes.first().id, 1);

    // Save on a playbook never saved asks for a name, proposing "My Playbook" for an unnamed one.
    w.canvas().model().name.clear();
    QString proposed;
    seen = answerNextModal([&proposed](QDialog* d) {
        auto* edit = d->findChild<QLineEdit*>();
        proposed = edit->text();
        edit->setText(QStringLiteral("   "));
        d->accept();
    });
    button(*w.window, "SAVE")->click();
    EXPECT_EQ(seen->title, QStringLiteral("Save Playbook As"));
    EXPECT_EQ(proposed, QStringLiteral("My Playbook"));
    EXPECT_EQ(w.window->snapshotId(), -1) << "a name of spaces saves nothing";
    EXPECT_TRUE(w.window->isDirty());

    answerNextModal([](QDialog* d) {
        d->findChild<QLineEdit*>()->setText(QStringLiteral("  Swing Setups "));
        d->accept();
    });
    button(*w.window, "SAVE")->click();
    EXPECT_EQ(w.window->snapshotId(), 2);
    EXPECT_EQ(w.window->titleText(), QStringLiteral("· Swing Setups"));
    QString name;
    ASSERT_TRUE(PlaybookStore::load(2, &name, nullptr, w.db()));
    EXPECT_EQ(name, QStringLiteral("Swing Setups"));
    EXPECT_EQ(w.canvas().statsSnapshotId(), 2);
}

TEST(PlaybookTreeWindow, TheLoadDialogLoadsAndDeletesAndDeletingTheShownSnapshotDetachesIt) {
    WindowWorld w;
    PlaybookModel other;
    other.name = QStringLiteral("ignored: the row's name wins");
    PlaybookNode n;
    n.label = QStringLiteral("Fade");
    other.addNode(n);
    w.open(); // snapshot 1, the example
    ASSERT_EQ(PlaybookStore::save(-1, QStringLiteral("Fades"), other.toJsonText(), w.db()), 2);

    // Rows newest first: "Fades" then the example; pick the example's row... then the other.
    QStringList rows;
    answerNextModal([&rows](QDialog* d) {
        auto* list = d->findChild<QListWidget*>();
        for (int i = 0; i < list->count(); ++i)
            rows << list->item(i)->text().section(QStringLiteral("    "), 0, 0);
        list->setCurrentRow(0);
        pressButton(d, QStringLiteral("LOAD"));
    });
    button(*w.window, "LOAD…")->click();
    EXPECT_EQ(rows, (QStringList{QStringLiteral("Fades"), QStringLiteral("Breakout (example)")}));
    EXPECT_EQ(w.window->snapshotId(), 2);
    EXPECT_EQ(w.window->titleText(), QStringLiteral("· Fades"));
    EXPECT_EQ(w.canvas().model().nodes.size(), 1);

    // Deleting the shown snapshot in the dialog: detached and dirty; the next save makes a row.
    answerNextModal([](QDialog* d) {
        d->findChild<QListWidget*>()->setCurrentRow(0);
        pressButton(d, QStringLiteral("DELETE"));
        EXPECT_EQ(d->findChild<QListWidget*>()->count(), 1);
        pressButton(d, QStringLiteral("CANCEL"));
    });
    button(*w.window, "LOAD…")->click();
    EXPECT_EQ(w.window->snapshotId(), -1);
    EXPECT_TRUE(w.window->isDirty());
    EXPECT_FALSE(PlaybookStore::load(2, nullptr, nullptr, w.db()));
    answerNextModal([](QDialog* d) { d->accept(); }); // the proposed name, "Fades"
    button(*w.window, "SAVE")->click();
    EXPECT_EQ(w.window->snapshotId(), 3);
}

TEST(PlaybookTreeWindow, ImportsAndExportsFilesAndAnUnreadableFileLeavesThePlaybookAsItWas) {
    WindowWorld w;
    w.open();
    const QString exported = w.store.box.path(QStringLiteral("out/breakout.json"));
    QDir().mkpath(w.store.box.path(QStringLiteral("out")));
    w.window->exportJsonFile(exported);
    EXPECT_EQ(QString::fromUtf8(testkit::Sandbox::readFile(exported)), w.canvas().model().toJsonText());
    EXPECT_FALSE(w.window->isDirty()) << "export changes neither the dirty mark nor the snapshot";
    EXPECT_EQ(w.window->snapshotId(), 1);

    const QString before = w.canvas().model().toJsonText();
    const struct {
        QString path;
        const char* alert;
    } unreadable[] = {
        {w.store.box.path(QStringLiteral("missing.json")), "Could not open the file."},
        {w.store.box.path(QStringLiteral("out")), "Could not open the file."},
        {w.store.box.writeFile(QStringLiteral("bad.json"), "{\"name\": \"x\"}"), "Not a valid playbook JSON document."},
        {w.store.box.writeFile(QStringLiteral("torn.json"), "{\"nodes\": [{\"id\": 1"),
         "Not a valid playbook JSON document."},
    };
    for (const auto& u : unreadable) {
        auto seen = answerNextModal([](QDialog* d) { d->accept(); });
        w.window->importJsonFile(u.path);
        EXPECT_EQ(seen->title, QStringLiteral("Import Playbook")) << qPrintable(u.path);
        EXPECT_EQ(seen->text, QString::fromLatin1(u.alert)) << qPrintable(u.path);
        EXPECT_EQ(w.canvas().model().toJsonText(), before) << qPrintable(u.path);
        EXPECT_EQ(w.window->snapshotId(), 1);
        EXPECT_FALSE(w.window->isDirty());
    }

    // A document without a name takes the file's base name, unsaved.
    const QString setups = w.store.box.writeFile(
        QStringLiteral("setups.json"), R"({"nodes":[{"id":4,"label":"Gap Fill","kind":3,"color":2}],"edges":[]})");
    w.window->importJsonFile(setups);
    EXPECT_EQ(w.canvas().model().name, QStringLiteral("setups"));
    EXPECT_EQ(w.window->titleText(), QStringLiteral("· setups •"));
    EXPECT_EQ(w.window->snapshotId(), -1);
    EXPECT_EQ(w.canvas().statsSnapshotId(), -1);
    ASSERT_EQ(w.canvas().model().nodes.size(), 1);
    EXPECT_EQ(w.canvas().model().nextNodeId, 5);
}

// The export's picker proposes the playbook's name as the file: a name with a "/" or one longer
// than a file system takes still gives a file in the documents folder that can be written.
TEST(PlaybookTreeWindow, TheExportProposesAFileEveryFileSystemTakesForAnyPlaybookName) {
    WindowWorld w;
    w.open();
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const struct {
        QString name;
        QString file; // the proposed file name, or empty: any name of at most 165 bytes
    } cases[] = {
        {QStringLiteral("ES/NQ Opening: A+ \"fade\"?"), QStringLiteral("ES-NQ Opening- A+ -fade--.json")},
        {QStringLiteral("  ..  "), QStringLiteral("playbook.json")},
        {QString(300, u'A'), {}},
        {QStringLiteral("日本株の寄り付き").repeated(20), {}},
        {QStringLiteral("Tape 📈").repeated(40), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        w.canvas().model().name = c.name;
        const QFileInfo proposed(w.window->proposedExportPath());
        EXPECT_EQ(proposed.absolutePath(), QDir(documents).absolutePath());
        if (!c.file.isEmpty())
            EXPECT_EQ(proposed.fileName(), c.file);
        EXPECT_LE(proposed.fileName().toUtf8().size(), 165);
        EXPECT_TRUE(proposed.fileName().endsWith(QStringLiteral(".json")));
        EXPECT_FALSE(proposed.fileName().contains(QChar(0xFFFD)));
        // Written where the trader accepts it (a temporary folder stands in for the documents).
        const QString path = w.store.box.path(proposed.fileName());
        auto alert = answerNextModal([](QDialog* d) { d->accept(); }, 0);
        w.window->exportJsonFile(path);
        settle(1);
        EXPECT_EQ(alert->count, 0) << qPrintable(alert->text);
        EXPECT_EQ(QString::fromUtf8(testkit::Sandbox::readFile(path)), w.canvas().model().toJsonText());
    }
}

TEST(PlaybookTreeWindow, ConvertingANodeToAGroupAsksAndAGroupTurnedBackReleasesItsMembers) {
    WindowWorld w;
    w.open();
    auto* kind = w.window->findChild<QComboBox*>(QStringLiteral("pbKindCombo"));
    PlaybookModel& m = w.canvas().model();
    // "Range High Break" (3) has two connections: 2->3 and 3->5, 3->6 -> three.
    w.canvas().selectNode(4); // "Volume Surge": 2->4, 4->7, 4->8
    auto seen = answerNextModal([](QDialog* d) { d->reject(); });
    kind->setCurrentIndex(3);
    emit kind->activated(3);
    EXPECT_EQ(seen->title, QStringLiteral("Convert To Group"));
    EXPECT_EQ(seen->text, QStringLiteral("Group frames are containers, not graph nodes — converting removes this "
                                         "node's 3 connections. Continue?"));
    EXPECT_EQ(kind->currentIndex(), 1) << "declining puts the combo back";
    EXPECT_EQ(m.node(4)->kind, PlaybookNode::Condition);
    EXPECT_FALSE(w.window->isDirty());

    answerNextModal([](QDialog* d) { pressButton(d, QStringLiteral("CONVERT")); });
    kind->setCurrentIndex(3);
    emit kind->activated(3);
    EXPECT_EQ(m.node(4)->kind, PlaybookNode::Group);
    EXPECT_EQ(m.edges.size(), 8);
    EXPECT_TRUE(w.window->isDirty());

    // The example's frame (1) turned into a decision: its ten members are unfiled.
    w.canvas().selectNode(1);
    kind->setCurrentIndex(0);
    emit kind->activated(0);
    EXPECT_EQ(m.node(1)->kind, PlaybookNode::Decision);
    for (const PlaybookNode& n : m.nodes)
        EXPECT_EQ(n.group, 0) << n.id;

    // Choosing the colour already set still marks the playbook dirty.
    button(*w.window, "SAVE")->click();
    ASSERT_FALSE(w.window->isDirty());
    const int colour = m.node(2)->color;
    w.canvas().selectNode(2);
    QList<QToolButton*> swatches = w.window->findChildren<QToolButton*>();
    ASSERT_EQ(swatches.size(), 12);
    swatches[colour]->click();
    EXPECT_TRUE(w.window->isDirty());
    EXPECT_TRUE(swatches[colour]->styleSheet().contains(QStringLiteral("2px solid #ff6b35")));
}

TEST(PlaybookTreeWindow, AJournalThatCannotOpenDisablesTheStoreCommandsButNotImportAndExport) {
    testkit::Sandbox box;
    JournalDb db(box.writeFile(QStringLiteral("blocker"), "x") + QStringLiteral("/journal.db"));
    TradeStore trades(db);
    PlaybookTreeWindow window(nullptr, &trades);
    window.resize(1280, 800);
    window.show();
    settle();
    EXPECT_FALSE(window.storeAvailable());
    for (const char* text : {"SAVE", "SAVE AS…", "LOAD…"}) {
        QPushButton* b = button(window, text);
        ASSERT_NE(b, nullptr) << text;
        EXPECT_FALSE(b->isEnabled()) << text;
        EXPECT_EQ(b->toolTip(), QStringLiteral("Snapshot store unavailable (SQLite driver missing) — Import/Export "
                                               "JSON still works."));
    }
    EXPECT_TRUE(button(window, "IMPORT JSON…")->isEnabled());
    EXPECT_EQ(window.snapshotId(), -1);
    EXPECT_FALSE(window.isDirty());
    EXPECT_EQ(window.titleText(), QStringLiteral("· Breakout (example)"));
    const QString out = box.path(QStringLiteral("example.json"));
    window.exportJsonFile(out);
    PlaybookModel back;
    ASSERT_TRUE(PlaybookModel::fromJsonText(QString::fromUtf8(testkit::Sandbox::readFile(out)), &back));
    EXPECT_EQ(back.nodes.size(), 11);
}

TEST(PlaybookTreeWindow, AWindowNotYetShownRetriesTheFitFiveTimesAndThenWaitsForTheNextFit) {
    StoreWorld store;
    PlaybookTreeWindow window(nullptr, store.store.get());
    QTest::qWait(0);
    EXPECT_GE(window.fitRetries(), 1) << "the first fit found no room and tries again";
    // Each retry is one 80 ms timer: let them all run out, then see that no sixth comes.
    for (int i = 0; i < 200 && window.fitRetries() < 5; ++i)
        QTest::qWait(20);
    EXPECT_EQ(window.fitRetries(), 5);
    // The fifth retry armed its 80 ms timer as it counted. Timers of one thread fire in the order
    // they fall due, so one armed now for as long fires after it: by then the retry has run and
    // has either armed a sixth or given up.
    bool after = false;
    QTimer::singleShot(80, Qt::PreciseTimer, &window, [&after] { after = true; });
    ASSERT_TRUE(QTest::qWaitFor([&after] { return after; }, testkit::kMustHappenMs));
    EXPECT_EQ(window.fitRetries(), 5) << "it gives up until the next call";
    window.resize(1280, 800);
    window.show();
    settle();
    window.zoomToFit();
    EXPECT_EQ(window.fitRetries(), 0);
    EXPECT_TRUE(everyNodeInView(window));
}

// In Arabic the application lays out right to left, but the canvas is a drawing plane whose
// scroll positions are canvas coordinates: the example is fitted into view there too, and in
// German, whose labels are wider; its title names it in the trader's language.
TEST(PlaybookTreeWindow, TheExampleIsFittedIntoViewInArabicAndGerman) {
    struct Restore {
        ~Restore() {
            setCurrentLocale(QStringLiteral("en"));
            QApplication::setLayoutDirection(Qt::LeftToRight);
        }
    } restore;
    for (const char* code : {"ar", "de"}) {
        setCurrentLocale(QString::fromLatin1(code));
        applyLocaleShaping();
        ASSERT_EQ(QApplication::layoutDirection(),
                  qstrcmp(code, "ar") == 0 ? Qt::RightToLeft : Qt::LeftToRight);
        WindowWorld w;
        w.open();
        w.window->zoomToFit();
        settle();
        EXPECT_TRUE(everyNodeInView(*w.window)) << code;
        // The example's name is the program's: read in the trader's language, stored in English.
        EXPECT_EQ(w.window->titleText(), qstrcmp(code, "ar") == 0 ? QStringLiteral("· اختراق (مثال)")
                                                                   : QStringLiteral("· Ausbruch (Beispiel)"))
            << code;
        EXPECT_EQ(w.canvas().model().name, QStringLiteral("Breakout (example)"));
    }
}
// The editor open when the trader switches language reads as one opened on that desk, with a
// node or a connection selected: the example's title, the field captions and the connection's
// kinds. Read back from German, the NOTE caption once came up as BEWERTUNG (a rating), LABEL
// stayed English and so did the example's title.
TEST(PlaybookTreeWindow, AnOpenEditorFollowsALanguageSwitch) {
    WindowWorld w;
    w.open(); // the example saved as the first start does
    w.window.reset();
    for (const bool edge : {false, true}) {
        SCOPED_TRACE(edge ? "connection" : "node");
        const auto open = [&w, edge]() -> std::unique_ptr<QWidget> {
            auto window = std::make_unique<PlaybookTreeWindow>(nullptr, w.store.store.get());
            window->resize(1280, 800);
            PlaybookCanvas* canvas = window->canvas();
            if (edge) {
                // A click on the middle of the first connection, as the trader selects one.
                const QPoint mid = (canvas->edgePath(canvas->model().edges[0]).pointAtPercent(0.5) * canvas->zoom())
                                       .toPoint();
                QTest::mouseClick(canvas, Qt::LeftButton, {}, mid);
                EXPECT_EQ(window->propsPage(), 2);
            } else {
                canvas->selectNode(2);
            }
            return window;
        };
        EXPECT_TRUE(testkit::followsEachSwitch(open, {QStringLiteral("de"), QStringLiteral("ja")}, false));
    }
}
