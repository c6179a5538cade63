// The dock-state repairs. The tree is read whole into plain nodes, repaired, and written
// back only when a repair happened, so an untouched state keeps its exact bytes.
#include "core/DockStateSanitizer.h"

#include <QList>
#include <QPair>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <QtEndian>

#include <zlib.h>

#include <algorithm>
#include <optional>
#include <utility>

namespace quorvane {

namespace {

// Real states nest a few tens of levels; a document nested deeper than this is not a state
// the dock manager wrote and is left alone rather than walked into a stack overflow.
constexpr int kDssMaxDepth = 256;

struct Node {
    QString name;
    QList<QPair<QString, QString>> attributes;
    QString text;
    QList<Node> children;
};

bool dssIsPlain(const QByteArray& blob) { return blob.startsWith("<?xml"); }

// The XML of a blob, empty when it cannot be read.
QByteArray dssDecode(const QByteArray& blob) {
    if (blob.isEmpty())
        return {};
    return dssIsPlain(blob) ? blob : inflateDockState(blob);
}

QByteArray dssEncodeLike(const QByteArray& original, const QByteArray& xml) {
    return dssIsPlain(original) ? xml : qCompress(xml, 9);
}

bool parseElement(QXmlStreamReader& reader, Node& node, int depth) {
    if (depth > kDssMaxDepth)
        return false;
    node.name = reader.name().toString();
    for (const QXmlStreamAttribute& a : reader.attributes())
        node.attributes.append({a.name().toString(), a.value().toString()});
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement: {
            Node child;
            if (!parseElement(reader, child, depth + 1))
                return false;
            node.children.append(std::move(child));
            break;
        }
        case QXmlStreamReader::EndElement:
            return true;
        case QXmlStreamReader::Characters:
            if (!reader.isWhitespace())
                node.text += reader.text();
            break;
        case QXmlStreamReader::Invalid:
            return false;
        default:
            break;
        }
    }
    return false;
}

int countWidgets(const Node& node) {
    int n = node.name == QLatin1String("Widget") ? 1 : 0;
    for (const Node& c : node.children)
        n += countWidgets(c);
    return n;
}

int maxSplitterDepth(const Node& node, int depth) {
    const int here = depth + (node.name == QLatin1String("Splitter") ? 1 : 0);
    int best = here;
    for (const Node& c : node.children)
        best = std::max(best, maxSplitterDepth(c, here));
    return best;
}

bool dssIsStructural(const Node& n) { return n.name == QLatin1String("Splitter") || n.name == QLatin1String("Area"); }

Node collapseFully(Node node, int32_t* collapsed) {
    for (Node& c : node.children)
        if (c.name == QLatin1String("Splitter"))
            c = collapseFully(std::move(c), collapsed);
    if (node.name == QLatin1String("Splitter") && !node.children.isEmpty()) {
        int structural = 0;
        int at = -1;
        for (int i = 0; i < node.children.size(); ++i)
            if (dssIsStructural(node.children[i])) {
                ++structural;
                at = i;
            }
        if (structural == 1) {
            ++*collapsed;
            return std::move(node.children[at]);
        }
    }
    return node;
}

void writeElement(QXmlStreamWriter& writer, const Node& node) {
    writer.writeStartElement(node.name);
    for (const auto& a : node.attributes)
        writer.writeAttribute(a.first, a.second);
    if (node.children.isEmpty()) {
        if (!node.text.isEmpty())
            writer.writeCharacters(node.text);
    } else {
        for (const Node& c : node.children)
            writeElement(writer, c);
    }
    writer.writeEndElement();
}

int dssContainers(const Node& root) {
    int n = 0;
    for (const Node& c : root.children)
        if (c.name == QLatin1String("Container"))
            ++n;
    return n;
}

bool dssIsEmptyFloat(const Node& c) {
    if (c.name != QLatin1String("Container"))
        return false;
    for (const auto& a : c.attributes)
        if (a.first == QLatin1String("Floating"))
            return a.second == QLatin1String("1") && countWidgets(c) == 0;
    return false;
}

// The state's tree from its root element; empty for anything that is not a dock state the
// reader can walk whole, which the callers then hand back untouched.
std::optional<Node> parseDockRoot(const QByteArray& xml) {
    QXmlStreamReader reader(xml);
    while (!reader.atEnd() && reader.readNext() != QXmlStreamReader::StartElement) {
    }
    if (!reader.isStartElement() || reader.name() != QLatin1String("QtAdvancedDockingSystem"))
        return std::nullopt;
    Node root;
    if (!parseElement(reader, root, 0) || reader.hasError())
        return std::nullopt;
    return root;
}

} // namespace

QByteArray inflateDockState(const QByteArray& blob) {
    if (blob.size() <= 4)
        return {};
    const auto* data = reinterpret_cast<const unsigned char*>(blob.constData());
    const quint32 hint = qFromBigEndian<quint32>(data);
    if (hint == 0 || qsizetype(hint) > kMaxDockStateXmlBytes)
        return {};
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK)
        return {};
    stream.next_in = const_cast<Bytef*>(data + 4);
    stream.avail_in = uInt(blob.size() - 4);
    QByteArray out;
    char chunk[16384];
    int rc = Z_OK;
    while (rc == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef*>(chunk);
        stream.avail_out = sizeof chunk;
        rc = inflate(&stream, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END)
            break;
        const qsizetype produced = qsizetype(sizeof chunk - stream.avail_out);
        if (out.size() + produced > kMaxDockStateXmlBytes) {
            rc = Z_MEM_ERROR;
            break;
        }
        out.append(chunk, produced);
        if (rc == Z_OK && produced == 0 && stream.avail_in == 0)
            rc = Z_BUF_ERROR; // truncated stream
    }
    inflateEnd(&stream);
    return rc == Z_STREAM_END ? out : QByteArray();
}

QByteArray sanitizeDockStateXml(const QByteArray& xml, DockStateSanitizeStats* stats) {
    DockStateSanitizeStats local;
    DockStateSanitizeStats& s = stats ? *stats : local;
    s = DockStateSanitizeStats{};

    std::optional<Node> parsed = parseDockRoot(xml);
    if (!parsed)
        return xml;
    Node& root = *parsed;

    s.parsed = true;
    s.widgetsBefore = countWidgets(root);
    s.depthBefore = maxSplitterDepth(root, 0);
    s.containersBefore = dssContainers(root);

    QList<Node> kept;
    kept.reserve(root.children.size());
    for (Node& c : root.children) {
        if (dssIsEmptyFloat(c)) {
            ++s.droppedFloats;
            continue;
        }
        kept.append(std::move(c));
    }
    root.children = std::move(kept);

    for (Node& container : root.children) {
        if (container.name != QLatin1String("Container"))
            continue;
        for (Node& child : container.children) {
            if (child.name != QLatin1String("Splitter"))
                continue;
            Node result = collapseFully(std::move(child), &s.collapsed);
            if (result.name == QLatin1String("Area")) {
                // A container always keeps a splitter right above its area.
                Node wrapper;
                wrapper.name = QStringLiteral("Splitter");
                wrapper.attributes = {{QStringLiteral("Orientation"), QStringLiteral("|")},
                                      {QStringLiteral("Count"), QStringLiteral("1")}};
                Node sizes;
                sizes.name = QStringLiteral("Sizes");
                sizes.text = QStringLiteral("0 ");
                wrapper.children.append(std::move(result));
                wrapper.children.append(std::move(sizes));
                result = std::move(wrapper);
                --s.collapsed;
            }
            child = std::move(result);
        }
    }

    s.widgetsAfter = countWidgets(root);
    s.depthAfter = maxSplitterDepth(root, 0);
    s.containersAfter = dssContainers(root);

    if (s.widgetsAfter != s.widgetsBefore) {
        s = DockStateSanitizeStats{};
        s.parsed = true;
        return xml;
    }
    if (s.collapsed == 0 && s.droppedFloats == 0)
        return xml;

    bool set = false;
    for (auto& a : root.attributes)
        if (a.first == QLatin1String("Containers")) {
            a.second = QString::number(s.containersAfter);
            set = true;
            break;
        }
    if (!set)
        root.attributes.append({QStringLiteral("Containers"), QString::number(s.containersAfter)});

    QByteArray out;
    QXmlStreamWriter writer(&out);
    writer.setAutoFormatting(true);
    writer.writeStartDocument();
    writeElement(writer, root);
    writer.writeEndDocument();
    s.changed = true;
    return out;
}

QByteArray sanitizeDockStateBlob(const QByteArray& blob, DockStateSanitizeStats* stats) {
    DockStateSanitizeStats local;
    DockStateSanitizeStats& s = stats ? *stats : local;
    s = DockStateSanitizeStats{};
    if (blob.isEmpty())
        return blob;
    const QByteArray xml = dssDecode(blob);
    if (xml.isEmpty())
        return blob;
    const QByteArray repaired = sanitizeDockStateXml(xml, &s);
    if (!s.changed)
        return blob;
    return dssEncodeLike(blob, repaired);
}

namespace {

// The entries of one "Sizes" text with every entry that is not a whole number from 0 to
// maxSize replaced by the mean of the good ones; `want` (when not negative) is the length the
// list must have, cut or filled with that mean.
QString dssRepairSizes(const QString& text, int maxSize, DockStateSizesCheck& c, qsizetype want = -1) {
    const QStringList entries = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QList<int> values;
    QList<bool> good;
    qint64 sum = 0;
    int goodCount = 0;
    for (const QString& e : entries) {
        bool ok = false;
        const int v = e.toInt(&ok, 10);
        ok = ok && v >= 0 && v <= maxSize;
        values.append(ok ? v : 0);
        good.append(ok);
        if (ok) {
            sum += v;
            ++goodCount;
        }
    }
    c.entries += int32_t(entries.size());
    const qsizetype length = want < 0 ? entries.size() : want;
    if (goodCount == entries.size() && length == entries.size())
        return text;
    const int stand = goodCount > 0 ? int(sum / goodCount) : std::min(100, maxSize);
    QString out;
    for (qsizetype i = 0; i < length; ++i) {
        const bool kept = i < values.size() && good[i];
        if (i < values.size() && !good[i])
            ++c.repaired;
        out += QString::number(kept ? values[i] : stand) + QLatin1Char(' ');
    }
    return out;
}

// What the first reading found about one splitter, in document order.
struct DssSplitter {
    int children = 0;     // "Area" and "Splitter" elements right inside it
    int lists = 0;        // "Sizes" lists right inside it
    bool sound = true;    // its "Count" and its one list agree with the children
    QString countText;    // its "Count" attribute as written
    bool hasCount = false;
    bool orientationRead = false; // its "Orientation" is one the library takes
};

// The library lays a splitter out side by side for an orientation starting with "|" and
// stacked for one starting with "-"; any other (or none) fails that splitter's restore after
// its areas were made, and those areas are left without a container, which crashes the library
// as it shows their docks. Such a splitter is written stacked, as the layout reader takes any
// orientation but "|".
bool dssOrientationRead(const QString& text) {
    return text.startsWith(QLatin1Char('|')) || text.startsWith(QLatin1Char('-'));
}
const QLatin1String kDssStacked("-");

// One open element of a reading: the splitter it is (its index), or -1.
using DssOpen = QList<int>;

bool dssIsChildOfSplitter(const DssOpen& open) { return !open.isEmpty() && open.last() >= 0; }

} // namespace

namespace {

// Keeps the first mention of each dock: later "Widget" entries of a name already seen are
// dropped, an area left without any is dropped with them, and an area's "Tabs" and "Current"
// follow what it keeps. An area keeps nothing but its "Widget" entries: the library steps into
// any other element inside an area without leaving it, reads the rest of the state one level
// off, and crashes on the docks it placed in areas that then belong to no container.
void dssTidyAreas(Node& node, QSet<QString>& seen, int32_t& dropped, int32_t& strays) {
    QList<Node> kept;
    kept.reserve(node.children.size());
    for (Node& child : node.children) {
        if (child.name == QLatin1String("Area")) {
            QList<Node> widgets;
            QStringList names;
            bool hadWidgets = false;
            for (Node& w : child.children) {
                if (w.name != QLatin1String("Widget")) {
                    ++strays;
                    continue;
                }
                hadWidgets = true;
                QString name;
                for (const auto& a : w.attributes)
                    if (a.first == QLatin1String("Name"))
                        name = a.second;
                if (seen.contains(name)) {
                    ++dropped;
                    continue;
                }
                seen.insert(name);
                names.append(name);
                widgets.append(std::move(w));
            }
            child.children = std::move(widgets);
            if (hadWidgets && names.isEmpty())
                continue; // every dock of the area is shown elsewhere
            if (hadWidgets)
                for (auto& a : child.attributes) {
                    if (a.first == QLatin1String("Tabs"))
                        a.second = QString::number(names.size());
                    else if (a.first == QLatin1String("Current") && !names.contains(a.second))
                        a.second = names.first();
                }
        } else {
            dssTidyAreas(child, seen, dropped, strays);
        }
        kept.append(std::move(child));
    }
    node.children = std::move(kept);
}

// The XML with each dock named once and areas holding only docks; the input itself when it
// needs neither or does not parse (the size check refuses it then).
QByteArray dssTidy(const QByteArray& xml, int32_t& dropped, int32_t& strays) {
    const QSet<QString> unique = dockStateWidgetNames(xml);
    int mentions = 0;
    bool stray = false;
    QList<bool> inArea; // per open element, whether it is an area
    QXmlStreamReader counter(xml);
    while (!counter.atEnd()) {
        const QXmlStreamReader::TokenType token = counter.readNext();
        if (token == QXmlStreamReader::StartElement) {
            const bool widget = counter.name() == QLatin1String("Widget");
            mentions += widget ? 1 : 0;
            stray = stray || (!inArea.isEmpty() && inArea.last() && !widget);
            inArea.append(counter.name() == QLatin1String("Area"));
        } else if (token == QXmlStreamReader::EndElement && !inArea.isEmpty()) {
            inArea.removeLast();
        }
    }
    if (mentions == unique.size() && !stray)
        return xml;
    std::optional<Node> parsed = parseDockRoot(xml);
    if (!parsed)
        return xml;
    Node& root = *parsed;
    QSet<QString> seen;
    int32_t repeats = 0;
    int32_t strayHere = 0;
    dssTidyAreas(root, seen, repeats, strayHere);
    if (repeats == 0 && strayHere == 0)
        return xml;
    dropped += repeats;
    strays += strayHere;
    QByteArray out;
    QXmlStreamWriter writer(&out);
    writer.setAutoFormatting(true);
    writer.writeStartDocument();
    writeElement(writer, root);
    writer.writeEndDocument();
    return out;
}

} // namespace

QByteArray repairDockStateSizes(const QByteArray& blob, int maxSize, DockStateSizesCheck* check) {
    DockStateSizesCheck local;
    DockStateSizesCheck& c = check ? *check : local;
    c = DockStateSizesCheck{};
    maxSize = std::max(maxSize, 0);
    if (blob.isEmpty())
        return {};
    const QByteArray decoded = dssDecode(blob);
    if (decoded.isEmpty())
        return {};
    // A dock named twice makes the library hand one dock to two areas, and it crashes on the
    // tab that is left pointing nowhere; an area holding anything but docks throws its reading
    // off by a level.
    const QByteArray xml = dssTidy(decoded, c.droppedRepeats, c.droppedStrays);

    // Read to the end first: only a state that reads whole is handed on, and only the lists
    // and splitters that need it are rewritten.
    QXmlStreamReader reader(xml);
    int depth = 0;
    bool root = false;
    bool needsRepair = false;
    QList<DssSplitter> splitters;
    QList<qsizetype> listLengths; // per splitter, the length of its first list
    DssOpen open;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            if (!root) {
                if (reader.name() != QLatin1String("QtAdvancedDockingSystem"))
                    return {};
                root = true;
            }
            const bool inSplitter = dssIsChildOfSplitter(open);
            if (reader.name() == QLatin1String("Splitter")) {
                c.depth = std::max(c.depth, int32_t(++depth));
                if (depth > kMaxDockStateSplitterDepth)
                    return {};
                if (inSplitter)
                    ++splitters[open.last()].children;
                DssSplitter s;
                const QXmlStreamAttributes attributes = reader.attributes();
                s.hasCount = attributes.hasAttribute(QLatin1String("Count"));
                s.countText = attributes.value(QLatin1String("Count")).toString();
                s.orientationRead = dssOrientationRead(attributes.value(QLatin1String("Orientation")).toString());
                open.append(int(splitters.size()));
                splitters.append(s);
                listLengths.append(0);
            } else if (reader.name() == QLatin1String("Sizes")) {
                const QString text = reader.readElementText(QXmlStreamReader::IncludeChildElements);
                DockStateSizesCheck probe;
                if (dssRepairSizes(text, maxSize, probe) != text)
                    needsRepair = true;
                c.entries += probe.entries;
                if (inSplitter) {
                    DssSplitter& s = splitters[open.last()];
                    if (s.lists++ == 0)
                        listLengths[open.last()] = probe.entries;
                }
                // readElementText consumed the end tag: nothing was opened.
            } else {
                if (inSplitter && reader.name() == QLatin1String("Area"))
                    ++splitters[open.last()].children;
                open.append(-1);
            }
        } else if (reader.isEndElement()) {
            if (reader.name() == QLatin1String("Splitter"))
                --depth;
            if (!open.isEmpty())
                open.removeLast();
        }
    }
    if (reader.hasError() || !root)
        return {};
    c.readable = true;
    for (qsizetype i = 0; i < splitters.size(); ++i) {
        DssSplitter& s = splitters[i];
        const bool listFits = s.children == 0 ? s.lists <= 1 && listLengths[i] == 0
                                              : s.lists == 1 && listLengths[i] == s.children;
        s.sound = listFits && s.hasCount && s.countText == QString::number(s.children) && s.orientationRead;
        if (!s.sound) {
            ++c.refitted;
            needsRepair = true;
        }
    }
    if (!needsRepair)
        return c.droppedRepeats > 0 || c.droppedStrays > 0 ? dssEncodeLike(blob, xml) : blob;

    c.entries = 0;
    QByteArray out;
    QXmlStreamReader in(xml);
    QXmlStreamWriter writer(&out);
    writer.setAutoFormatting(true);
    open.clear();
    QList<bool> listWritten(splitters.size(), false);
    int next = 0;
    const auto standList = [&](int n) {
        QString text;
        for (int k = 0; k < n; ++k)
            text += QString::number(std::min(100, maxSize)) + QLatin1Char(' ');
        return text;
    };
    while (!in.atEnd()) {
        in.readNext();
        if (in.isStartElement() && in.name() == QLatin1String("Sizes")) {
            const QString text = in.readElementText(QXmlStreamReader::IncludeChildElements);
            if (!dssIsChildOfSplitter(open)) {
                writer.writeStartElement(QStringLiteral("Sizes"));
                writer.writeCharacters(dssRepairSizes(text, maxSize, c));
                writer.writeEndElement();
                continue;
            }
            const int at = open.last();
            if (listWritten[at]) {
                // The library would read a second list on to the first.
                DockStateSizesCheck dropped;
                dssRepairSizes(text, maxSize, dropped);
                c.entries += dropped.entries;
                continue;
            }
            listWritten[at] = true;
            writer.writeStartElement(QStringLiteral("Sizes"));
            writer.writeCharacters(dssRepairSizes(text, maxSize, c, splitters[at].children));
            writer.writeEndElement();
            continue;
        }
        if (in.isStartElement()) {
            if (in.name() == QLatin1String("Splitter")) {
                const int at = next++;
                writer.writeStartElement(in.name().toString());
                const QXmlStreamAttributes attributes = in.attributes();
                if (!attributes.hasAttribute(QLatin1String("Orientation")))
                    writer.writeAttribute(QStringLiteral("Orientation"), kDssStacked);
                bool countSet = false;
                for (const QXmlStreamAttribute& a : attributes) {
                    if (a.name() == QLatin1String("Orientation")) {
                        writer.writeAttribute(a.name().toString(), dssOrientationRead(a.value().toString())
                                                                       ? a.value().toString()
                                                                       : QString(kDssStacked));
                        continue;
                    }
                    if (a.name() == QLatin1String("Count")) {
                        if (countSet)
                            continue;
                        countSet = true;
                        writer.writeAttribute(a.name().toString(), QString::number(splitters[at].children));
                        continue;
                    }
                    writer.writeAttribute(a);
                }
                if (!countSet)
                    writer.writeAttribute(QStringLiteral("Count"), QString::number(splitters[at].children));
                open.append(at);
                continue;
            }
            open.append(-1);
        } else if (in.isEndElement()) {
            const int closing = open.isEmpty() ? -1 : open.last();
            if (!open.isEmpty())
                open.removeLast();
            if (closing >= 0 && !listWritten[closing] && splitters[closing].children > 0) {
                writer.writeStartElement(QStringLiteral("Sizes"));
                writer.writeCharacters(standList(splitters[closing].children));
                writer.writeEndElement();
            }
        }
        if (in.isCharacters() && in.isWhitespace())
            continue;
        writer.writeCurrentToken(in);
    }
    return dssEncodeLike(blob, out);
}

QSet<QString> dockStateWidgetNames(const QByteArray& blob) {
    QSet<QString> names;
    const QByteArray xml = dssDecode(blob);
    if (xml.isEmpty())
        return names;
    QXmlStreamReader reader(xml);
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() == QLatin1String("Widget")) {
            const QString name = reader.attributes().value(QLatin1String("Name")).toString();
            if (!name.isEmpty())
                names.insert(name);
        }
    }
    return names;
}

QByteArray renameDockWidgetInState(const QByteArray& blob, const QString& from, const QString& to, bool* changed) {
    if (changed)
        *changed = false;
    if (blob.isEmpty() || from.isEmpty() || to.isEmpty() || from == to)
        return blob;
    const QSet<QString> names = dockStateWidgetNames(blob);
    if (!names.contains(from) || names.contains(to))
        return blob;
    const QByteArray xml = dssDecode(blob);
    if (xml.isEmpty())
        return blob;

    QByteArray out;
    QXmlStreamReader reader(xml);
    QXmlStreamWriter writer(&out);
    writer.setAutoFormatting(true);
    int renamed = 0;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.hasError())
            break;
        if (reader.isStartElement() &&
            (reader.name() == QLatin1String("Widget") || reader.name() == QLatin1String("Area"))) {
            const QLatin1String key(reader.name() == QLatin1String("Widget") ? "Name" : "Current");
            QXmlStreamAttributes rebuilt;
            bool replaced = false;
            for (const QXmlStreamAttribute& a : reader.attributes()) {
                if (a.name() == key && a.value() == from) {
                    rebuilt.append(a.qualifiedName().toString(), to);
                    replaced = true;
                } else {
                    rebuilt.append(a);
                }
            }
            if (replaced) {
                writer.writeStartElement(reader.qualifiedName().toString());
                writer.writeAttributes(rebuilt);
                ++renamed;
                continue;
            }
        }
        if (reader.isCharacters() && reader.isWhitespace())
            continue;
        writer.writeCurrentToken(reader);
    }
    if (reader.hasError() || renamed == 0)
        return blob;
    if (changed)
        *changed = true;
    return dssEncodeLike(blob, out);
}

} // namespace quorvane
