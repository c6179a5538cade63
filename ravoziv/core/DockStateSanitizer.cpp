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

    QXmlStreamReader reader(xml);
    while (!reader.atEnd() && reader.readNext() != QXmlStreamReader::StartElement) {
    }
    if (!reader.isStartElement() || reader.name() != QLatin1String("QtAdvancedDockingSystem"))
        return xml;
    Node root;
    if (!parseElement(reader, root, 0) || reader.hasError())
        return xml;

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

// One "Sizes" text with every entry that is not a whole number from 0 to maxSize replaced.
QString dssRepairSizes(const QString& text, int maxSize, DockStateSizesCheck& c) {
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
    if (goodCount == entries.size())
        return text;
    const int stand = goodCount > 0 ? int(sum / goodCount) : std::min(100, maxSize);
    QString out;
    for (qsizetype i = 0; i < values.size(); ++i) {
        if (!good[i])
            ++c.repaired;
        out += QString::number(good[i] ? values[i] : stand) + QLatin1Char(' ');
    }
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
    const QByteArray xml = dssDecode(blob);
    if (xml.isEmpty())
        return {};

    // Read to the end first: only a state that reads whole is handed on, and only the lists
    // that need it are rewritten.
    QXmlStreamReader reader(xml);
    int depth = 0;
    bool root = false;
    bool needsRepair = false;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            if (!root) {
                if (reader.name() != QLatin1String("QtAdvancedDockingSystem"))
                    return {};
                root = true;
            }
            if (reader.name() == QLatin1String("Splitter")) {
                c.depth = std::max(c.depth, int32_t(++depth));
                if (depth > kMaxDockStateSplitterDepth)
                    return {};
            } else if (reader.name() == QLatin1String("Sizes")) {
                const QString text = reader.readElementText(QXmlStreamReader::IncludeChildElements);
                DockStateSizesCheck probe;
                if (dssRepairSizes(text, maxSize, probe) != text)
                    needsRepair = true;
                c.entries += probe.entries;
            }
        } else if (reader.isEndElement() && reader.name() == QLatin1String("Splitter")) {
            --depth;
        }
    }
    if (reader.hasError() || !root)
        return {};
    c.readable = true;
    if (!needsRepair)
        return blob;

    c.entries = 0;
    QByteArray out;
    QXmlStreamReader in(xml);
    QXmlStreamWriter writer(&out);
    writer.setAutoFormatting(true);
    while (!in.atEnd()) {
        in.readNext();
        if (in.isStartElement() && in.name() == QLatin1String("Sizes")) {
            writer.writeCurrentToken(in);
            writer.writeCharacters(
                dssRepairSizes(in.readElementText(QXmlStreamReader::IncludeChildElements), maxSize, c));
            writer.writeEndElement();
            continue;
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
