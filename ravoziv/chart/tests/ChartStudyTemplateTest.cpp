// The saved forms of a chart's studies: the template checks and their messages, the import that
// resolves every type before touching the chart, restoring with renumbered references, pane
// weights kept in range, and every input kind written and read back as itself.
#include "ChartStudyFixture.h"
#include "chart/ChartStudies.h"

#include "chart/StudyListFormat.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace quorvane;
using namespace quorvane::studytest;

namespace {

// The defaults describe a template that passes the format and version checks, so a caller spoils
// one field at a time. A null QJsonValue stays in the object as a JSON null rather than dropping
// the key.
QByteArray templateWith(const QJsonValue& studiesValue, const QJsonValue& version = 1,
                        const QString& format = "quorvane.studies") {
    QJsonObject o{{"format", format}, {"version", version}, {"studies", studiesValue}};
    return QJsonDocument(o).toJson();
}

// Type ids in the order the manager holds its instances, which is also the order that saved
// references count by. Each instance's study is dereferenced unchecked, so an entry without a
// study object must not be in that list.
QStringList typesOf(const ChartCanvasV3& chart) {
    QStringList out;
    for (const auto& inst : chart.studies().studyManager()->instances)
        out << QString::fromUtf8(inst.study->typeId());
    return out;
}

} // namespace

TEST_F(ChartStudyTest, TemplateChecksFailWithTheirMessagesAndLeaveTheChart) {
    const QJsonArray one{QJsonObject{{"type", "rsi"}}};
    struct Case {
        QByteArray bytes;
        QString message;
    };
    // "[1,2]" parses without error but is not an object, so the refusal carries Qt's own text for
    // "no error". Taking that text from Qt keeps the expected message free of its exact wording.
    QJsonParseError noError{};
    noError.error = QJsonParseError::NoError;
    // Messages are matched with contains(), so an entry may be a fragment: the first stops before
    // the parser's own text. The format name is compared with case, a version below 1 is refused
    // just like one above it, and a null version is reported as v0.
    const Case cases[] = {
        {"{not json", "That file isn't a study template ("},
        {"[1,2]", QString("That file isn't a study template (%1).").arg(noError.errorString())},
        {templateWith(one, 1, "Quorvane.Studies"), "That JSON file isn't a Quorvane study template."},
        {templateWith(one, 2),
         "This template was written by a newer build (format v2; this build reads v1). Update and try again."},
        {templateWith(one, 0), "This template was written by a newer build (format v0; this build reads v1)."},
        {templateWith(one, QJsonValue()), "(format v0; this build reads v1)"},
        {templateWith(QJsonArray{}), "That template has no studies in it."},
        {templateWith(QJsonValue("x")), "That template has no studies in it."},
        // Nothing in it exists in this build: refused, the chart keeps its studies.
        {templateWith(QJsonArray{QJsonObject{{"type", "gone"}}, QJsonObject{{"type", "also-gone"}}}),
         "None of the studies in that template exist in this build (gone, also-gone)."},
    };
    ChartCanvasV3 chart(&engine);
    chart.studies().addStudy("ema");
    chart.studies().addStudy("rsi");
    // All the cases share this chart and are compared with these bytes, so a refused import that
    // dropped, reordered or altered a study would show up.
    const QByteArray before = chart.studies().serializeStudies();
    for (const Case& c : cases) {
        // Fresh for each case, so a message left by the previous refusal can't satisfy the check.
        QString error;
        EXPECT_FALSE(chart.studies().importStudyTemplate(c.bytes, error)) << c.bytes.constData();
        EXPECT_TRUE(error.contains(c.message)) << error.toStdString();
        EXPECT_EQ(chart.studies().serializeStudies(), before);
    }
}

TEST_F(ChartStudyTest, ImportReplacesRestoreAppendsAndSkippedTypesAreNamed) {
    ChartCanvasV3 source(&engine);
    const uint64_t rsi = source.studies().addStudy("rsi");
    // A set value to look for after the import, to show that inputs travel with the types.
    source.studies().setStudyInput(rsi, "period", studies::InputValue::ofInt(7));
    source.studies().addStudy("ema");
    const QByteArray file = source.studies().exportStudyTemplate();
    const QJsonObject doc = QJsonDocument::fromJson(file).object();
    EXPECT_EQ(doc.value("format").toString(), "quorvane.studies");
    EXPECT_EQ(doc.value("version").toInt(), 1);
    // The source chart was given no symbol, so this is the one a new chart starts with.
    EXPECT_EQ(doc.value("symbol").toString(), "ES");
    EXPECT_TRUE(file.contains("\n    \"format\"")) << "written indented";

    ChartCanvasV3 target(&engine);
    target.studies().addStudy("macd");
    // A marker text: an import that skips nothing succeeds without writing to the error string.
    QString error = "untouched";
    ASSERT_TRUE(target.studies().importStudyTemplate(file, error));
    EXPECT_EQ(error, "untouched");
    // The macd added beforehand is gone, because an import replaces the chart's list.
    EXPECT_EQ(typesOf(target), (QStringList{"rsi", "ema"}));
    EXPECT_EQ(target.studies().studyInputs(target.studies().studyManager()->instances[0].id).at(0).value.intValue, 7);

    // Restoring takes the bare array without the format and version wrapper, and adds to what is
    // there: two studies become four.
    target.studies().restoreStudies(source.studies().serializeStudies());
    EXPECT_EQ(typesOf(target), (QStringList{"rsi", "ema", "rsi", "ema"}));

    // Part usable: the rest is imported and the message names what was left out.
    QJsonArray mixed = QJsonDocument::fromJson(source.studies().serializeStudies()).array();
    // Placed between rsi and ema, so the skipped entry has usable ones on both sides.
    mixed.insert(1, QJsonObject{{"type", "gone"}});
    // The call returns true and still fills the error string, so a caller has to look at the text
    // after a success too.
    ASSERT_TRUE(target.studies().importStudyTemplate(templateWith(mixed), error));
    EXPECT_EQ(typesOf(target), (QStringList{"rsi", "ema"}));
    EXPECT_TRUE(error.contains("gone")) << error.toStdString();

    ChartCanvasV3 empty(&engine);
    EXPECT_TRUE(empty.studies().exportStudyTemplate().isEmpty());
    // With no studies the export gives no bytes at all, while the plain save is still a valid
    // empty array.
    EXPECT_EQ(empty.studies().serializeStudies(), "[]");
}

TEST_F(ChartStudyTest, RestoreRenumbersReferencesAndClampsWeights) {
    struct Case {
        int reference; // what B's picker holds in the file
        int64_t expect;
    };
    // References count from 1 in the file's list, and 0 means no study. The file holds gone, rsi,
    // studyma; once gone is skipped, rsi moves from 2 to 1 and studyma from 3 to 2. A reference to
    // the skipped entry (1) or past the end (7) becomes 0.
    for (const Case c : {Case{2, 1}, Case{1, 0}, Case{3, 2}, Case{7, 0}}) {
        const QJsonArray list{
            QJsonObject{{"type", "gone"}},
            QJsonObject{{"type", "rsi"}, {"pw", 9}, {"pane", 4}, {"vis", "yes"}},
            QJsonObject{
                {"type", "studyma"}, {"pw", 0.1}, {"vis", false}, {"inputs", QJsonObject{{"src", c.reference}}}},
        };
        ChartCanvasV3 chart(&engine);
        chart.studies().restoreStudies(QJsonDocument(list).toJson(QJsonDocument::Compact));
        ASSERT_EQ(typesOf(chart), (QStringList{"rsi", "studyma"}));
        const auto& a = chart.studies().studyManager()->instances[0];
        const auto& b = chart.studies().studyManager()->instances[1];
        // The file's 9 is cut to the upper limit 5, and the 0.1 of the other study is raised to
        // the lower limit 0.35.
        EXPECT_DOUBLE_EQ(a.paneWeight, 5.0);
        EXPECT_DOUBLE_EQ(b.paneWeight, 0.35);
        // The pane number is kept as written, even though no study uses the panes below it.
        EXPECT_EQ(a.pane, 4);
        EXPECT_TRUE(a.visible) << "a non-boolean reads as shown";
        EXPECT_FALSE(b.visible);
        EXPECT_EQ(chart.studies().studyInputs(b.id).at(0).value.intValue, c.expect) << c.reference;
    }
    // A weight of exactly 1 is not written; others are.
    ChartCanvasV3 chart(&engine);
    chart.studies().addStudy("rsi");
    EXPECT_FALSE(chart.studies().serializeStudies().contains("\"pw\""));
    chart.studies().restoreStudies(R"([{"type":"rsi","pw":2.5}])");
    EXPECT_TRUE(chart.studies().serializeStudies().contains("\"pw\":2.5"));
    // Bad documents change nothing.
    for (const char* bad : {"", "{}", "[", "\"x\"", "[1, null, {\"type\": 5}]"})
        chart.studies().restoreStudies(bad);
    // The two are the rsi added first and the one restored with weight 2.5. The last bad document
    // is a well-formed array, but its entries are a number, a null and an object whose type is not
    // a string, so each is passed over.
    EXPECT_EQ(chart.studies().studyCount(), 2);
}

namespace {

// A custom study whose plug-in is missing at first and arrives later in the run.
class ArrivesLateStudy final : public studies::Study {
public:
    const char* typeId() const override { return "test.arriveslate"; }
    const char* displayName() const override { return "Arrives Late"; }
    int defaultTarget() const override { return 1; }
    std::vector<studies::InputSpec> inputs() const override { return {}; }
    // The output is the bar's close, unchanged, so the expected average can be worked out from
    // this study's own values. It refills the whole series at each call and ignores the second
    // argument.
    void compute(const studies::BarSeries& series, size_t, studies::StudyOutput& out) override {
        out.subgraphs.resize(1);
        out.subgraphs[0].name = "close";
        out.subgraphs[0].values.assign(series.count, 0.0);
        for (size_t i = 0; i < series.count; ++i)
            out.subgraphs[0].values[i] = series.bars[i].close;
    }
};

// Gives -1 when the entry, its inputs or the "src" key is absent or not an integer, which keeps
// that apart from a saved 0, meaning no study. The entry counts from 0, the returned reference
// from 1.
int64_t savedSource(const QByteArray& saved, int entry) {
    return QJsonDocument::fromJson(saved).array().at(entry).toObject().value("inputs").toObject().value("src").toInteger(
        -1);
}

} // namespace

// A Study MA averages a custom study; one start its plug-in does not load (its file changed and
// waits for trust again). The average keeps its link through that run and the next save, and
// reads the study again once the plug-in is back: trusted in this run, or at the next start.
TEST_F(ChartStudyTest, AStudyReadingAHeldPluginStudyFindsItAgain) {
    // The average's source is 1, the first entry here, and its period of 5 sets how many closes
    // are averaged further down.
    const QByteArray lastRun = QJsonDocument(QJsonArray{QJsonObject{{"type", "test.arriveslate"}, {"pane", 0}},
                                                        QJsonObject{{"type", "studyma"},
                                                                    {"pane", 1},
                                                                    {"inputs", QJsonObject{{"src", 1}, {"period", 5}}}},
                                                        QJsonObject{{"type", "rsi"}, {"pane", 2}}})
                                   .toJson(QJsonDocument::Compact);
    // The fixture does not register test.arriveslate, so this restore and the next meet an unknown
    // type. The registration has to stay below both of them.
    auto held = loadedChart(120);
    held->studies().restoreStudies(lastRun);
    ASSERT_EQ(typesOf(*held), (QStringList{"studyma", "rsi"}));
    const uint64_t ma = held->studies().studyManager()->instances[0].id;
    EXPECT_EQ(held->studies().studyInputs(ma).at(0).value.intValue, 0) << "nothing to read meanwhile";
    const QByteArray saved = held->studies().serializeStudies();
    // The held entry is written after the live studies, so it moves from first to third and the
    // average's reference is saved as 3 instead of 1.
    ASSERT_EQ(QJsonDocument::fromJson(saved).array().at(2).toObject().value("type").toString(), "test.arriveslate");
    EXPECT_EQ(savedSource(saved, 0), 3) << "the save still names the held study, now third";

    // A source the trader picks by hand in that run is the one saved.
    auto picked = loadedChart(120);
    picked->studies().restoreStudies(lastRun);
    const uint64_t pickedMa = picked->studies().studyManager()->instances[0].id;
    // Choice 2 is the rsi, second among the two live studies. Setting the input by hand drops the
    // remembered link, otherwise the save would give 3 again.
    picked->studies().setStudyInput(pickedMa, "src", studies::InputValue::ofChoice(2));
    EXPECT_EQ(savedSource(picked->studies().serializeStudies(), 0), 2);

    studies::StudyRegistry::instance().registerStudy(
        {"test.arriveslate", "Arrives Late", "Test", [] { return std::make_unique<ArrivesLateStudy>(); }, false},
        false);
    // The next start, with the plug-in loading again.
    auto next = loadedChart(120);
    next->studies().restoreStudies(saved);
    // Nothing is skipped this time, so the saved numbers hold as they are. The average stands
    // before the study it reads, so its result must not depend on list order.
    ASSERT_EQ(typesOf(*next), (QStringList{"studyma", "rsi", "test.arriveslate"}));
    const auto& list = next->studies().studyManager()->instances;
    EXPECT_EQ(next->studies().studyInputs(list[0].id).at(0).value.intValue, 3);
    // Studies compute on the build pool, so the outputs may be read only once the job is back.
    ASSERT_TRUE(poolSettled(*next));
    next->scene().prepareFrame();
    ASSERT_FALSE(list[0].output.subgraphs.empty());
    const std::vector<double>& closes = list[2].output.subgraphs.at(0).values;
    // Guards the unsigned subtraction below: with fewer than five values, size() - 5 would wrap
    // round to a huge index.
    ASSERT_GE(closes.size(), 5u);
    double mean = 0;
    for (size_t i = closes.size() - 5; i < closes.size(); ++i)
        mean += closes[i] / 5;
    // The list names no averaging method, so the default is expected to be the plain mean; the
    // tolerance covers rounding only.
    EXPECT_NEAR(list[0].output.subgraphs[0].values.back(), mean, 1e-9);

    // The same run, the plug-in trusted: the held study comes back and is read again.
    held->studies().reloadStudyType("test.arriveslate");
    // The returning study is added at the end, the place the save had already given it.
    ASSERT_EQ(typesOf(*held), (QStringList{"studyma", "rsi", "test.arriveslate"}));
    // The id was taken before the reload, so the average is still the same instance, with its
    // source gone from 0 back to 3.
    EXPECT_EQ(held->studies().studyInputs(ma).at(0).value.intValue, 3);
}

TEST_F(ChartStudyTest, EveryInputKindIsWrittenAndReadAsItself) {
    // A bare manager is enough here: the list is written and read back without a chart, bars or
    // the build pool.
    studies::StudyManager manager;
    const uint64_t id = manager.add("test.allkinds");
    ASSERT_NE(id, 0u);
    studies::InputValue colour;
    colour.kind = studies::InputKind::Color;
    colour.colorValue = 0xFFAB0102u;
    manager.setInput(id, "col", colour);
    manager.setInput(id, "i", studies::InputValue::ofInt(-42));
    manager.setInput(id, "r", studies::InputValue::ofReal(2.25));
    manager.setInput(id, "b", studies::InputValue::ofBool(false));
    // This source is not a position in the study list: 10 comes back unchanged although the list
    // holds one study, where a studyma reference that high would become 0.
    manager.setInput(id, "src", studies::InputValue::ofSource(10));
    const QByteArray saved = serializeStudyList(manager);
    const QJsonObject inputs = QJsonDocument::fromJson(saved).array().at(0).toObject().value("inputs").toObject();
    // Read as a signed 32-bit number, 0xFFAB0102 would be -5570302.
    EXPECT_EQ(inputs.value("col").toDouble(), 4289396994.0) << "opaque colours are written unsigned";
    EXPECT_TRUE(saved.contains("\"col\":4289396994")) << saved.constData();
    // The fallback is true, so a key left out of the save fails the check instead of passing as
    // false.
    EXPECT_EQ(inputs.value("b").toBool(true), false);

    studies::StudyManager back;
    restoreStudyList(back, saved);
    // Rows follow the order of the study's inputs(): i, r, b, c, col, src. The choice in row 3 was
    // left at its default and is not compared.
    const auto rows = back.inputRows(back.instances.at(0).id);
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_EQ(rows[0].value.intValue, -42);
    EXPECT_DOUBLE_EQ(rows[1].value.realValue, 2.25);
    EXPECT_FALSE(rows[2].value.boolValue);
    EXPECT_EQ(rows[4].value.colorValue, 0xFFAB0102u);
    EXPECT_EQ(rows[5].value.sourceValue, 10);

    // Mistyped values fall back to the kind's zero; colours and sources keep their low bits.
    studies::StudyManager odd;
    restoreStudyList(odd, R"([{"type":"test.allkinds","inputs":{"i":1.5,"r":"x","b":1,"col":8589934593,"src":258}}])");
    const auto oddRows = odd.inputRows(odd.instances.at(0).id);
    // A fraction is not rounded or cut to 1 but counts as mistyped. The next two rows show that
    // the zero wins over the study's own defaults, 1.5 and true.
    EXPECT_EQ(oddRows[0].value.intValue, 0);
    EXPECT_DOUBLE_EQ(oddRows[1].value.realValue, 0.0);
    EXPECT_FALSE(oddRows[2].value.boolValue);
    // 8589934593 is 2^33 + 1, and its low 32 bits are 1.
    EXPECT_EQ(oddRows[4].value.colorValue, 1u);
    // 258 is 256 + 2, and its low 8 bits are 2.
    EXPECT_EQ(oddRows[5].value.sourceValue, 2);
}
