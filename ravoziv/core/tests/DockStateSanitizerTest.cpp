// The dock-state repairs: collapsed wrapper chains, dropped empty floats, kept encodings and
// widget sets, untouched garbage, and renaming a dock inside a state.
#include "core/DockStateSanitizer.h"

#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <algorithm>

namespace quorvane {
namespace {

// Wraps the given containers in the root element. The count is written as passed and not counted
// from the text, so a caller must keep the two in step: an expectation on the "Containers"
// attribute would otherwise start from a wrong number.
QByteArray doc(const char* containers, int count) {
    return QByteArray(
               "<?xml version=\"1.0\"?>\n<QtAdvancedDockingSystem Version=\"1\" UserVersion=\"0\" Containers=\"") +
           QByteArray::number(count) + "\">" + containers + "</QtAdvancedDockingSystem>\n";
}

// Reads a state in either encoding: text that starts with "<?xml" is taken as it is, anything else
// goes through qUncompress first. Names are gathered in document order from the Widget start tags,
// wherever they sit, and not from the "Current" attributes.
QStringList widgetMultiset(const QByteArray& blob) {
    QByteArray xml = blob.startsWith("<?xml") ? blob : qUncompress(blob);
    QStringList names;
    QXmlStreamReader r(xml);
    // atEnd() is also true once the reader has met an error, so broken XML ends the loop with the
    // names found up to there instead of spinning.
    while (!r.atEnd())
        if (r.readNext() == QXmlStreamReader::StartElement && r.name() == QLatin1String("Widget"))
            names << r.attributes().value(QLatin1String("Name")).toString();
    // Sorting makes two states comparable when their docks moved about, and repeats are kept, so a
    // dock that was lost or doubled shows up as a difference.
    std::sort(names.begin(), names.end());
    return names;
}

// Takes plain XML only, so callers uncompress first. Elements of one name are counted from 0 in
// the order of their start tags, nested ones included: an outer splitter is 0 and the one inside
// it is 1. An element that is absent and one without the attribute both give an empty string.
QString attr(const QByteArray& xml, const char* element, const char* name, int nth = 0) {
    QXmlStreamReader r(xml);
    int seen = 0;
    // The && chain matters here: seen grows only on elements of the wanted name, as the name is
    // compared before it is counted.
    while (!r.atEnd())
        if (r.readNext() == QXmlStreamReader::StartElement && r.name() == QLatin1String(element) && seen++ == nth)
            return r.attributes().value(QLatin1String(name)).toString();
    return {};
}

// A splitter with two real children, three widgets and sizes of its own. It has no container
// around it, so a test can put it inside a wrapper.
const char* kTwoAreas =
    "<Splitter Orientation=\"-\" Count=\"2\"><Area Current=\"a\"><Widget Name=\"a\"/></Area>"
    "<Area Current=\"b\"><Widget Name=\"b\"/><Widget Name=\"c\"/></Area><Sizes>900 500 </Sizes></Splitter>";

TEST(DockStateSanitizer, RepairsKeepEveryWidgetAndASecondPassChangesNothing) {
    struct Case {
        const char* label;
        QByteArray input;
        // Depth is the longest run of splitters nested in each other, and siblings do not add up:
        // the case with two splitters in separate containers has depth 1. The last number is what
        // is left once empty floats are gone.
        int collapsed, droppedFloats, depthBefore, depthAfter, containersAfter;
    };
    // The outer splitter has one child, which is itself a splitter, so the outer one can go: depth
    // 2 becomes 1 with one collapse. Its own size, 10, goes with it.
    const QByteArray wrapped = QByteArray("<Container Floating=\"0\"><Splitter Orientation=\"|\" Count=\"1\">") +
                               kTwoAreas + "<Sizes>10 </Sizes></Splitter></Container>";
    // Three splitters with one child each, the innermost over an area. Two collapse and one has to
    // stay above the area, which takes the depth from 3 to 1.
    const QByteArray chain = "<Container><Splitter Count=\"1\"><Splitter Count=\"1\"><Splitter Count=\"1\">"
                             "<Area Current=\"z\"><Widget Name=\"z\"/></Area><Sizes>1 </Sizes></Splitter>"
                             "<Sizes>2 </Sizes></Splitter><Sizes>3 </Sizes></Splitter></Container>";
    // Three containers: a docked one with nothing in it, a floating one whose splitter is empty,
    // and a floating one that holds "f". Only the second is dropped, so 3 become 2. The splitter
    // over "f" has a single child too, but that child is an area, so it does not count as a
    // collapse.
    const QByteArray floats = QByteArray("<Container Floating=\"0\"/>") +
                              "<Container Floating=\"1\"><Splitter/></Container>" +
                              "<Container Floating=\"1\"><Splitter Count=\"1\"><Area><Widget Name=\"f\"/></Area>"
                              "<Sizes>5 </Sizes></Splitter></Container>";
    const Case cases[] = {
        {"wrapper over a two-area splitter", doc(wrapped, 1), 1, 0, 2, 1, 1},
        {"chain of three wrappers over an area", doc(chain, 1), 2, 0, 3, 1, 1},
        {"empty float dropped, empty docked kept", doc(floats, 3), 0, 1, 1, 1, 2},
    };
    for (const Case& c : cases) {
        // Each case runs as plain XML and as qCompress output, and both must give the same counts.
        for (bool compressed : {false, true}) {
            const QByteArray in = compressed ? qCompress(c.input) : c.input;
            DockStateSanitizeStats s;
            const QByteArray out = sanitizeDockStateBlob(in, &s);
            SCOPED_TRACE(c.label);
            EXPECT_TRUE(s.parsed);
            EXPECT_TRUE(s.changed);
            EXPECT_EQ(s.collapsed, c.collapsed);
            EXPECT_EQ(s.droppedFloats, c.droppedFloats);
            EXPECT_EQ(s.depthBefore, c.depthBefore);
            EXPECT_EQ(s.depthAfter, c.depthAfter);
            EXPECT_EQ(s.containersAfter, c.containersAfter);
            EXPECT_EQ(out.startsWith("<?xml"), !compressed) << "the encoding is kept";
            // Input and output are compared whole, so a collapse that dropped a subtree, or wrote
            // it out twice, would fail here even with the right counts.
            EXPECT_EQ(widgetMultiset(out), widgetMultiset(in));
            const QByteArray xml = compressed ? qUncompress(out) : out;
            // The root's own count has to follow the repair: the input with floats says 3 and must
            // come out saying 2.
            EXPECT_EQ(attr(xml, "QtAdvancedDockingSystem", "Containers"), QString::number(c.containersAfter));
            DockStateSanitizeStats again;
            // For the compressed run this compares compressed bytes, not just the XML inside them.
            EXPECT_EQ(sanitizeDockStateBlob(out, &again), out) << "a second pass is a no-op";
            EXPECT_FALSE(again.changed);
        }
    }

    // The chain ends as one root wrapper "|", Count 1, Sizes "0 " over the area.
    const QByteArray chained = sanitizeDockStateBlob(doc(chain, 1));
    // None of the splitters in the chain had an orientation, so this one is written by the repair
    // and not carried over from the input.
    EXPECT_EQ(attr(chained, "Splitter", "Orientation"), QStringLiteral("|"));
    EXPECT_EQ(attr(chained, "Splitter", "Count"), QStringLiteral("1"));
    // The chain's sizes 1, 2 and 3 are all gone, and the wrapper that stays gets a list of its own
    // with one entry for its one child.
    EXPECT_TRUE(chained.contains("<Sizes>0 </Sizes>"));
    // The untouched inner splitter keeps its own sizes.
    EXPECT_TRUE(sanitizeDockStateBlob(doc(wrapped, 1)).contains("<Sizes>900 500 </Sizes>"));
}

TEST(DockStateSanitizer, WhatNeedsNoRepairOrIsNotAStateComesBackByteForByte) {
    // One splitter over one area is the shape that a collapsed chain ends in, so a single child
    // alone is no reason to change a state.
    const QByteArray healthy = doc("<Container><Splitter Orientation=\"|\" Count=\"1\"><Area Current=\"a\">"
                                   "<Widget Name=\"a\"/></Area><Sizes>7 </Sizes></Splitter></Container>",
                                   1);
    // The two binary inputs pass their length because a plain C string would end at the first zero
    // byte. qCompress data opens with the unpacked size as four big-endian bytes: the first of the
    // two claims 16 bytes and follows with text that is no zlib stream. The unclosed XML has the
    // right root but breaks off inside a splitter.
    const QByteArray inputs[] = {
        healthy,
        qCompress(healthy),
        QByteArray(),
        QByteArray("\x00\x00\x00\x10garbage-not-zlib", 20),
        QByteArray("\xff\xff\xff\xff\x78\x9c", 6), // claims 4 GiB
        QByteArray("<?xml version=\"1.0\"?><Other/>"),
        QByteArray("<?xml version=\"1.0\"?><QtAdvancedDockingSystem><Container><Splitter>"),
        QByteArray("plain text"),
    };
    for (const QByteArray& in : inputs) {
        DockStateSanitizeStats s;
        // The odd starting value makes the zero below meaningful: it can only come from the call
        // writing to the record.
        s.collapsed = 99;
        EXPECT_EQ(sanitizeDockStateBlob(in, &s), in);
        EXPECT_FALSE(s.changed);
        EXPECT_EQ(s.collapsed, 0) << "the record is zeroed on entry";
    }
    // Checked apart from the loop because the list there mixes states that parse with input that
    // does not, so no single expectation on this field would fit them all.
    DockStateSanitizeStats s;
    sanitizeDockStateBlob(QByteArray("plain text"), &s);
    EXPECT_FALSE(s.parsed);

    // A state nested far deeper than any dock manager writes is left alone, not recursed into.
    QByteArray deep = "<?xml version=\"1.0\"?><QtAdvancedDockingSystem><Container>";
    for (int i = 0; i < 5000; ++i)
        deep += "<Splitter>";
    EXPECT_EQ(sanitizeDockStateBlob(deep), deep);
}

TEST(DockStateSanitizer, RenamingADockInsideAState) {
    // The old name stands in two places, as the area's current tab and as a widget. Both have to
    // change together, or the area would name a current dock it does not hold.
    const QByteArray state =
        doc("<Container><Splitter Count=\"2\"><Area Current=\"chart-canvas-skia-spike\">"
            "<Widget Name=\"chart-canvas-skia-spike\"/><Widget Name=\"dom\"/></Area>"
            "<Area Current=\"x\"><Widget Name=\"x\"/></Area><Sizes>1 2 </Sizes></Splitter></Container>",
            1);
    for (bool compressed : {false, true}) {
        const QByteArray in = compressed ? qCompress(state) : state;
        bool changed = false;
        const QByteArray out = renameDockWidgetInState(in, QStringLiteral("chart-canvas-skia-spike"),
                                                       QStringLiteral("chartCanvasV3"), &changed);
        EXPECT_TRUE(changed);
        EXPECT_EQ(out.startsWith("<?xml"), !compressed);
        const QByteArray xml = compressed ? qUncompress(out) : out;
        EXPECT_EQ(attr(xml, "Area", "Current"), QStringLiteral("chartCanvasV3"));
        EXPECT_EQ(dockStateWidgetNames(out),
                  (QSet<QString>{QStringLiteral("chartCanvasV3"), QStringLiteral("dom"), QStringLiteral("x")}));
        // A count next to the set above: the set would hide a dock that was written twice.
        EXPECT_EQ(widgetMultiset(out).size(), 3);
        // Again: the old name is gone, so nothing changes.
        EXPECT_EQ(renameDockWidgetInState(out, QStringLiteral("chart-canvas-skia-spike"),
                                          QStringLiteral("chartCanvasV3"), &changed),
                  out);
        // The first call left the flag true, so false here shows that a call with nothing to do
        // still writes it.
        EXPECT_FALSE(changed);
    }
    // Starts as true for the same reason: a refused rename must set it to false.
    bool changed = true;
    // "x" is already in the state, in the other area, so the whole rename is refused and the input
    // comes back as it was.
    EXPECT_EQ(renameDockWidgetInState(state, QStringLiteral("dom"), QStringLiteral("x"), &changed), state)
        << "a rename never merges two docks";
    EXPECT_FALSE(changed);
    EXPECT_EQ(renameDockWidgetInState(state, QStringLiteral("absent"), QStringLiteral("y"), &changed), state);
    // An empty old name matches nothing and leaves the state as it is.
    EXPECT_EQ(renameDockWidgetInState(state, QString(), QStringLiteral("y"), &changed), state);
}

// The sizes of the first splitter of a state, as the docking library would read them.
QString firstSizes(const QByteArray& blob) {
    const QByteArray xml = blob.startsWith("<?xml") ? blob : qUncompress(blob);
    QXmlStreamReader r(xml);
    // Returns at the first Sizes element to open in the document, which is enough for states with
    // one splitter. Trimming drops the blank that follows the last number.
    while (!r.atEnd())
        if (r.readNext() == QXmlStreamReader::StartElement && r.name() == QLatin1String("Sizes"))
            return r.readElementText().trimmed();
    return {};
}

// The sizes go in as raw text, so a row can hold entries that are no numbers. The pointer handed
// to doc() belongs to a temporary that lives until the end of the full expression, which is long
// enough because doc() copies the text.
QByteArray twoAreasSized(const char* sizes) {
    return doc((QByteArray("<Container Floating=\"0\"><Splitter Orientation=\"|\" Count=\"2\">"
                           "<Area Tabs=\"1\" Current=\"a\"><Widget Name=\"a\" Closed=\"0\"/></Area>"
                           "<Area Tabs=\"1\" Current=\"b\"><Widget Name=\"b\" Closed=\"0\"/></Area><Sizes>") +
                sizes + "</Sizes></Splitter></Container>")
                   .constData(),
               1);
}

// Entries the docking library would crash on (negative, huge) or read for ever (no whole
// number) are replaced before it sees them; the others keep their values.
TEST(DockStateSizes, EveryEntryIsAWholeNumberWithinTheBound) {
    struct Row {
        const char* sizes;
        const char* expected;
        int repaired;
    };
    // A bad entry takes the value of the sound one beside it: "-1 500" becomes "500 500". With no
    // sound entry left, both become 100. Zero is kept, and the bound itself is allowed: 40000
    // stays while 40001 is replaced. "1.5" and "1e9" are numbers but not written as whole ones, so
    // they count as bad.
    const Row rows[] = {
        {"900 500 ", "900 500", 0},         {"-1 500 ", "500 500", 1},
        {"-2147483648 500 ", "500 500", 1}, {"2000000000 500 ", "500 500", 1},
        {"nan 500 ", "500 500", 1},         {"inf 600 ", "600 600", 1},
        {"1.5 600 ", "600 600", 1},         {"1e9 600 ", "600 600", 1},
        {"nan -inf ", "100 100", 2},        {"0 837 ", "0 837", 0},
        {"40000 500 ", "40000 500", 0},     {"40001 500 ", "500 500", 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.sizes);
        const QByteArray in = twoAreasSized(row.sizes);
        // The compressed input is packed at level 9, not at qCompress's default, and a sound state
        // must still come back with the same bytes.
        for (const QByteArray& blob : {in, qCompress(in, 9)}) {
            DockStateSizesCheck check;
            const QByteArray out = repairDockStateSizes(blob, 40000, &check);
            EXPECT_TRUE(check.readable);
            EXPECT_EQ(check.repaired, row.repaired);
            // Counts the entries of the list whether or not they were replaced, so it is 2 in each
            // row.
            EXPECT_EQ(check.entries, 2);
            EXPECT_EQ(firstSizes(out), QString::fromLatin1(row.expected));
            EXPECT_EQ(out.startsWith("<?xml"), blob.startsWith("<?xml")) << "the encoding is kept";
            EXPECT_EQ(widgetMultiset(out), widgetMultiset(blob));
            if (row.repaired == 0)
                EXPECT_EQ(out, blob) << "a sound state comes back byte for byte";
            DockStateSizesCheck again;
            EXPECT_EQ(repairDockStateSizes(out, 40000, &again), out);
            EXPECT_EQ(again.repaired, 0);
        }
    }
}

// Every "Sizes" list of each splitter as the docking library would read it: the lists of one
// splitter run on into each other.
QStringList splitterLists(const QByteArray& blob) {
    const QByteArray xml = blob.startsWith("<?xml") ? blob : qUncompress(blob);
    QXmlStreamReader r(xml);
    QStringList lists;
    // Acts as a stack: the last entry is the parent of whatever opens next.
    QList<int> open; // per open element, its splitter's index in `lists`, or -1
    while (!r.atEnd()) {
        r.readNext();
        // readElementText() also consumes the end tag, so a Sizes element is never put on the
        // stack and the last entry is still the element that holds it.
        if (r.isStartElement() && r.name() == QLatin1String("Sizes")) {
            const QString text = r.readElementText().trimmed();
            // Lists of one splitter are joined with a blank: "900 500" and "1 2" read as "900 500
            // 1 2". A list outside a splitter is passed over.
            if (!open.isEmpty() && open.last() >= 0)
                lists[open.last()] = (lists[open.last()] + QLatin1Char(' ') + text).trimmed();
        } else if (r.isStartElement()) {
            if (r.name() == QLatin1String("Splitter")) {
                // The size before the append is the index the new list is about to get. Lists
                // therefore stand in the order of the splitters' start tags, the outer one first,
                // even where its sizes are written after the inner splitter.
                open.append(int(lists.size()));
                lists.append(QString());
            } else {
                open.append(-1);
            }
        } else if (r.isEndElement() && !open.isEmpty()) {
            open.removeLast();
        }
    }
    return lists;
}

// The docking library takes a list as long as the splitter's "Count" and never compares
// either with the areas it holds: too many sizes or too few leave it with a splitter whose
// sizes and widgets disagree. Both are made to say how many children there are. A splitter
// whose orientation it cannot read fails its restore after its areas were made: they are left
// without a container and it crashes showing their docks. Such a splitter is written stacked,
// as the layout reader takes any orientation but "|".
TEST(DockStateSizes, EverySplitterListsOneSizePerChild) {
    // Builds a splitter that holds two areas whatever the other parts say, so the right count is 2
    // in each row. A null count leaves the attribute out, and the orientation is passed as the
    // whole attribute so that it can be missing, empty or misspelt.
    const auto state = [](const char* count, const char* tail, const char* orientation) {
        const QByteArray splitter = QByteArray("<Container Floating=\"0\"><Splitter ") + orientation +
                                    (count ? QByteArray(" Count=\"") + count + "\"" : QByteArray()) +
                                    "><Area Tabs=\"1\" Current=\"a\"><Widget Name=\"a\" Closed=\"0\"/></Area>"
                                    "<Area Tabs=\"1\" Current=\"b\"><Widget Name=\"b\" Closed=\"0\"/></Area>" +
                                    tail + "</Splitter></Container>";
        return doc(splitter.constData(), 1);
    };
    struct Row {
        const char* name;
        const char* count;
        const char* tail;
        const char* expected;
        // Counts splitters and not faults: a wrong count together with a bad entry is still 1.
        int refitted;
        const char* orientation = R"(Orientation="|")";
        const char* expectedOrientation = "|";
    };
    // Surplus sizes are cut from the end, so "1 2 3 4 5 6" becomes "1 2". A missing one is filled
    // from what is there, so "900" becomes "900 900", and with nothing usable both are 100. Two
    // lists are joined before the cut. The orientation goes by its first character: "|x" is kept
    // as it stands, while " |" starts with a blank and is rewritten as "-".
    const Row rows[] = {
        {"sound", "2", "<Sizes>900 500 </Sizes>", "900 500", 0},
        {"3 for 2", "2", "<Sizes>900 500 600 </Sizes>", "900 500", 1},
        {"3 for 2, count agrees", "3", "<Sizes>900 500 600 </Sizes>", "900 500", 1},
        {"6 for 2", "6", "<Sizes>1 2 3 4 5 6 </Sizes>", "1 2", 1},
        {"1 for 2", "1", "<Sizes>900 </Sizes>", "900 900", 1},
        {"1 for 2, hostile entry", "1", "<Sizes>nan </Sizes>", "100 100", 1},
        {"no list", "2", "", "100 100", 1},
        {"two lists", "4", "<Sizes>900 500 </Sizes><Sizes>1 2 </Sizes>", "900 500", 1},
        {"no count", nullptr, "<Sizes>900 500 </Sizes>", "900 500", 1},
        {"count no number", "two", "<Sizes>900 500 </Sizes>", "900 500", 1},
        {"stacked", "2", "<Sizes>900 500 </Sizes>", "900 500", 0, R"(Orientation="-")", "-"},
        {"read by its first sign", "2", "<Sizes>900 500 </Sizes>", "900 500", 0, R"(Orientation="|x")", "|x"},
        {"no orientation", "2", "<Sizes>900 500 </Sizes>", "900 500", 1, "", "-"},
        {"empty orientation", "2", "<Sizes>900 500 </Sizes>", "900 500", 1, R"(Orientation="")", "-"},
        {"a blank first", "2", "<Sizes>900 500 </Sizes>", "900 500", 1, R"(Orientation=" |")", "-"},
        {"another sign", "2", "<Sizes>900 500 </Sizes>", "900 500", 1, R"(Orientation="?")", "-"},
        {"a misspelt name", "2", "<Sizes>900 500 </Sizes>", "900 500", 1, R"(Orientaedan="|")", "-"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const QByteArray in = state(row.count, row.tail, row.orientation);
        for (const QByteArray& blob : {in, qCompress(in, 9)}) {
            DockStateSizesCheck check;
            const QByteArray out = repairDockStateSizes(blob, 40000, &check);
            ASSERT_TRUE(check.readable);
            EXPECT_EQ(check.refitted, row.refitted);
            // Comparing the whole list also shows that the output still has exactly one splitter.
            EXPECT_EQ(splitterLists(out), QStringList{QString::fromLatin1(row.expected)});
            const QByteArray xml = out.startsWith("<?xml") ? out : qUncompress(out);
            EXPECT_EQ(attr(xml, "Splitter", "Count"), QStringLiteral("2"));
            EXPECT_EQ(attr(xml, "Splitter", "Orientation"), QString::fromLatin1(row.expectedOrientation));
            EXPECT_EQ(out.startsWith("<?xml"), blob.startsWith("<?xml")) << "the encoding is kept";
            EXPECT_EQ(widgetMultiset(out), widgetMultiset(blob));
            if (row.refitted == 0)
                EXPECT_EQ(out, blob) << "a sound state comes back byte for byte";
            DockStateSizesCheck again;
            EXPECT_EQ(repairDockStateSizes(out, 40000, &again), out);
            EXPECT_FALSE(again.changed());
        }
    }

    // Nested: only the inner splitter is wrong, and only it changes; a list written before
    // the areas it sizes counts for them as well.
    const QByteArray nested =
        doc("<Container Floating=\"0\"><Splitter Orientation=\"|\" Count=\"2\">"
            "<Area Tabs=\"1\" Current=\"a\"><Widget Name=\"a\" Closed=\"0\"/></Area>"
            "<Splitter Orientation=\"-\" Count=\"3\"><Sizes>10 20 30 </Sizes>"
            "<Area Tabs=\"1\" Current=\"b\"><Widget Name=\"b\" Closed=\"0\"/></Area>"
            "<Area Tabs=\"1\" Current=\"c\"><Widget Name=\"c\" Closed=\"0\"/></Area></Splitter>"
            "<Sizes>700 300 </Sizes></Splitter></Container>",
            1);
    DockStateSizesCheck check;
    const QByteArray out = repairDockStateSizes(nested, 40000, &check);
    // The outer splitter has two children, an area and a splitter, and two sizes, so it is left
    // alone. The inner one claims 3 for two areas: its count becomes 2 and its list "10 20".
    EXPECT_EQ(check.refitted, 1);
    EXPECT_EQ(splitterLists(out), (QStringList{QStringLiteral("700 300"), QStringLiteral("10 20")}));
    EXPECT_EQ(attr(out, "Splitter", "Count", 1), QStringLiteral("2"));
    EXPECT_EQ(widgetMultiset(out), widgetMultiset(nested));
}

// A dock named twice (in one area or in two) leaves the library a tab pointing at a dock that
// moved away, and it crashes on it: each dock keeps its first place only.
TEST(DockStateSizes, EveryDockIsPlacedOnce) {
    // In reading order the docks are a, b, a, then b, then a, c. The first a and b stay in the
    // first area and c stays in the last.
    const QByteArray twice =
        doc("<Container Floating=\"0\"><Splitter Orientation=\"|\" Count=\"3\">"
            "<Area Tabs=\"3\" Current=\"a\"><Widget Name=\"a\" Closed=\"0\"/><Widget Name=\"b\" Closed=\"0\"/>"
            "<Widget Name=\"a\" Closed=\"0\"/></Area>"
            "<Area Tabs=\"1\" Current=\"b\"><Widget Name=\"b\" Closed=\"1\"/></Area>"
            "<Area Tabs=\"2\" Current=\"a\"><Widget Name=\"a\" Closed=\"0\"/><Widget Name=\"c\" Closed=\"0\"/></Area>"
            "<Sizes>300 300 300 </Sizes></Splitter></Container>",
            1);
    for (const QByteArray& blob : {twice, qCompress(twice, 9)}) {
        DockStateSizesCheck check;
        const QByteArray out = repairDockStateSizes(blob, 40000, &check);
        ASSERT_TRUE(check.readable);
        // The three are the second "a" of the first area, the lone "b", and the "a" beside "c".
        EXPECT_EQ(check.droppedRepeats, 3);
        EXPECT_EQ(widgetMultiset(out), (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
        const QByteArray xml = out.startsWith("<?xml") ? out : qUncompress(out);
        // The area that held only "b" again is gone, and the splitter lists the two left.
        EXPECT_EQ(attr(xml, "Splitter", "Count"), QStringLiteral("2"));
        EXPECT_EQ(splitterLists(out), QStringList{QStringLiteral("300 300")});
        EXPECT_EQ(attr(xml, "Area", "Tabs", 0), QStringLiteral("2"));
        // Index 1 is now the area that was third, as the one between them is gone. It lost "a", so
        // its tab count falls from 2 to 1.
        EXPECT_EQ(attr(xml, "Area", "Tabs", 1), QStringLiteral("1"));
        EXPECT_EQ(attr(xml, "Area", "Current", 1), QStringLiteral("c")) << "the current tab is one the area keeps";
        DockStateSizesCheck again;
        EXPECT_EQ(repairDockStateSizes(out, 40000, &again), out);
        EXPECT_FALSE(again.changed());
    }
}

// The library steps into any element inside an area that is no dock entry and never steps
// out: it reads the rest of the state a level off and crashes on docks left in areas of no
// container. An area keeps its dock entries only.
TEST(DockStateSizes, AnAreaHoldsNothingButItsDocks) {
    struct Row {
        const char* name;
        const char* firstArea;
        const char* secondArea;
        // Counts the elements found directly in an area, not what they contain: a nested area with
        // a dock in it is one stray.
        int strays;
        QStringList docks;
    };
    const QStringList all{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
    const char* const plainFirst = R"(<Area Tabs="1" Current="a"><Widget Name="a" Closed="0"/></Area>)";
    // A stray goes with all it holds, so "d" disappears with the nested area. A misspelt dock
    // entry is a stray like any other: "a" is lost with it, and that row expects only "b" and "c".
    const Row rows[] = {
        {"after its docks", plainFirst,
         R"(<Area Tabs="2" Current="b"><Widget Name="b" Closed="0"/><Widget Name="c" Closed="0"/><Note/></Area>)", 1,
         all},
        {"before its docks", plainFirst,
         R"(<Area Tabs="2" Current="b"><Note>x</Note><Widget Name="b" Closed="0"/><Widget Name="c" Closed="0"/></Area>)",
         1, all},
        {"in place of its dock",
         R"(<Area Tabs="1" Current="a"><Widgt eName="a" Closed="0"/></Area>)",
         R"(<Area Tabs="2" Current="b"><Widget Name="b" Closed="0"/><Widget Name="c" Closed="0"/></Area>)",
         1,
         {QStringLiteral("b"), QStringLiteral("c")}},
        {"an area inside an area",
         R"(<Area Tabs="1" Current="a"><Widget Name="a" Closed="0"/><Area Tabs="1" Current="d"><Widget Name="d" Closed="0"/></Area></Area>)",
         R"(<Area Tabs="2" Current="b"><Widget Name="b" Closed="0"/><Widget Name="c" Closed="0"/></Area>)", 1, all},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const QByteArray in = doc((QByteArray(R"(<Container Floating="0"><Splitter Orientation="|" Count="2">)") +
                                   row.firstArea + row.secondArea + "<Sizes>900 500 </Sizes></Splitter></Container>")
                                      .constData(),
                                  1);
        for (const QByteArray& blob : {in, qCompress(in, 9)}) {
            DockStateSizesCheck check;
            const QByteArray out = repairDockStateSizes(blob, 40000, &check);
            ASSERT_TRUE(check.readable);
            EXPECT_EQ(check.droppedStrays, row.strays);
            EXPECT_EQ(widgetMultiset(out), row.docks);
            EXPECT_EQ(out.startsWith("<?xml"), blob.startsWith("<?xml")) << "the encoding is kept";
            QXmlStreamReader r(out.startsWith("<?xml") ? out : qUncompress(out));
            // The names of the elements open at the moment, so the last one is the parent of the
            // next start tag.
            QStringList open;
            while (!r.atEnd()) {
                r.readNext();
                if (r.isStartElement()) {
                    EXPECT_TRUE(open.isEmpty() || open.last() != QLatin1String("Area") ||
                                r.name() == QLatin1String("Widget"))
                        << r.name().toString().toStdString() << " inside an area";
                    open.append(r.name().toString());
                } else if (r.isEndElement()) {
                    open.removeLast();
                }
            }
            DockStateSizesCheck again;
            EXPECT_EQ(repairDockStateSizes(out, 40000, &again), out);
            EXPECT_FALSE(again.changed());
        }
    }
}

// What cannot be read to its end is not handed on at all.
TEST(DockStateSizes, UnreadableOrTooDeepStatesGiveNothing) {
    // One splitter deeper than the limit. Each has a matching count and one size, so the depth is
    // the only thing wrong with this state.
    QByteArray deep = "<?xml version=\"1.0\"?><QtAdvancedDockingSystem Containers=\"1\"><Container>";
    for (int i = 0; i < kMaxDockStateSplitterDepth + 1; ++i)
        deep += "<Splitter Orientation=\"|\" Count=\"1\">";
    deep += "<Area Tabs=\"1\"><Widget Name=\"a\"/></Area>";
    for (int i = 0; i < kMaxDockStateSplitterDepth + 1; ++i)
        deep += "<Sizes>10 </Sizes></Splitter>";
    deep += "</Container></QtAdvancedDockingSystem>";
    // Cutting the tail off the compressed data leaves the size at its front promising more than
    // can be unpacked.
    QByteArray lying = qCompress(twoAreasSized("900 500 "));
    lying.chop(6);
    // The second case is cut inside the splitter's opening tag, so its XML starts well and never
    // ends.
    const QByteArray cases[] = {
        deep,
        twoAreasSized("900 500 ").left(120),
        QByteArray("<?xml version=\"1.0\"?><Other/>"),
        QByteArray("not a state at all"),
        lying,
    };
    for (const QByteArray& blob : cases) {
        DockStateSizesCheck check;
        // Unlike sanitizeDockStateBlob, which hands back what it cannot read, this call gives an
        // empty result, so a caller has to be ready for one.
        EXPECT_TRUE(repairDockStateSizes(blob, 40000, &check).isEmpty()) << blob.left(60).constData();
        EXPECT_FALSE(check.readable);
    }
    DockStateSizesCheck check;
    // The counterpart to the cases above: a readable state gives a result, and its single splitter
    // makes the depth 1.
    EXPECT_FALSE(repairDockStateSizes(twoAreasSized("1 2 "), 40000, &check).isEmpty());
    EXPECT_EQ(check.depth, 1);
}

} // namespace
} // namespace quorvane
