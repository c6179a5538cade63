// Fuzzes the "qv:" value codec that reads values out of imported workspaces: any text decodes
// to a value or is refused without a crash, whatever decodes encodes back to a stable form,
// and every value built here survives encode then decode.
#include <QByteArray>
#include <QByteArrayList>
#include <QColor>
#include <QLine>
#include <QPoint>
#include <QSize>
#include <QTimeZone>
#include <QUrl>
#include <QUuid>
#include <QDateTime>
#include <QGuiApplication>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "core/workspace.h"

using namespace quorvane;

namespace {

void check(bool ok, const QVariant& value = {}, int line = __builtin_LINE()) {
    if (ok)
        return;
    std::fprintf(stderr, "workspace_qv: check at line %d failed for a %s\n", line,
                 value.metaType().name() ? value.metaType().name() : "(none)");
    std::abort();
}

// Values may be of Gui types (colours, images), which need the application the app has.
struct World {
    int argc = 1;
    char name[16] = "workspace_qv";
    char* argv[2] = {name, nullptr};
    QGuiApplication* app = nullptr;
    World() {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        app = new QGuiApplication(argc, argv);
    }
};

// Reads bytes as a little program that builds a value of the kinds a workspace stores.
class Builder {
public:
    Builder(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}

    QVariant value(int depth = 0) {
        switch (byte() % 16) {
        case 0:
            return QVariant();
        case 1:
            return QVariant(bool(byte() & 1));
        case 2:
            return QVariant(int(u32()));
        case 3:
            return QVariant(qint64(u32()) << 24 | u32());
        case 4:
            return QVariant(double(int(u32())) / 64.0);
        case 5:
            return QVariant(text());
        case 6:
            return QVariant(bytes());
        case 7:
            return QVariant(QRect(int(int16_t(u32())), int(int16_t(u32())), int(byte()), int(byte())));
        case 8: {
            const qint64 ms = qint64(u32()) * 1000;
            return QVariant(QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC));
        }
        case 12:
            return smallValue();
        case 13: {
            const QDateTime local = QDateTime::fromMSecsSinceEpoch(qint64(u32()) * 1000);
            switch (byte() % 3) {
            case 0:
                return QVariant(local);
            case 1:
                return QVariant(local.toOffsetFromUtc(int(int16_t(u32())) * 60));
            default:
                return QVariant(local.toTimeZone(QTimeZone(QByteArrayLiteral("Europe/Berlin"))));
            }
        }
        case 14: {
            QVariantHash hash;
            if (depth < 3)
                for (int n = byte() % 4; n > 0; --n)
                    hash.insert(text(), value(depth + 1));
            return QVariant(hash);
        }
        case 15: {
            QByteArrayList list;
            for (int n = byte() % 4; n > 0; --n)
                list << bytes();
            return QVariant::fromValue(list);
        }
        case 9: {
            QStringList list;
            for (int n = byte() % 5; n > 0; --n)
                list << text();
            return QVariant(list);
        }
        case 10: {
            QVariantList list;
            if (depth < 3)
                for (int n = byte() % 5; n > 0; --n)
                    list << value(depth + 1);
            return QVariant(list);
        }
        default: {
            QVariantMap map;
            if (depth < 3)
                for (int n = byte() % 5; n > 0; --n)
                    map.insert(text(), value(depth + 1));
            return QVariant(map);
        }
        }
    }

private:
    // The other kinds a settings value holds.
    QVariant smallValue() {
        const int a = int(int16_t(u32())), b = int(int16_t(u32()));
        switch (byte() % 12) {
        case 0:
            return QVariant(QSize(a, b));
        case 1:
            return QVariant(QSizeF(a / 4.0, b / 8.0));
        case 2:
            return QVariant(QPoint(a, b));
        case 3:
            return QVariant(QPointF(a / 2.0, b / 3.0));
        case 4:
            return QVariant(QRectF(a, b, 1.5, 2.5));
        case 5:
            return QVariant(QLine(a, b, b, a));
        case 6:
            return QVariant(QLineF(a, b, 0.5, 0.25));
        case 7:
            return QVariant(QUuid(uint(a), ushort(b), 3, 4, 5, 6, 7, 8, 9, 10, 11));
        // Qt's tolerant reading of a URL made of arbitrary text need not give the same URL
        // back, so the path is kept plain.
        case 8:
            return QVariant(QUrl(QStringLiteral("https://example.test/p%1?q=%2").arg(a).arg(b)));
        case 9:
            return QVariant(QChar(char16_t(a)));
        case 10:
            return QVariant(QColor::fromRgb(uint(a) << 16 | uint(b)));
        default:
            return QVariant(QDate(2026, 1, 1).addDays(a));
        }
    }

    uint8_t byte() { return m_pos < m_size ? m_data[m_pos++] : 0; }
    uint32_t u32() { return uint32_t(byte()) << 24 | uint32_t(byte()) << 16 | uint32_t(byte()) << 8 | byte(); }
    QByteArray bytes() {
        QByteArray out;
        for (int n = byte() % 16; n > 0; --n)
            out += char(byte());
        return out;
    }
    QString text() {
        if (byte() == 0xFF)
            return QString(); // a null string streams differently from an empty one
        return QString::fromUtf8(bytes());
    }

    const uint8_t* m_data;
    size_t m_size;
    size_t m_pos = 0;
};

// Whatever decodes must encode to a form that decodes to the same value again.
void checkStable(const QVariant& value) {
    const QString once = workspace::encodeVariant(value);
    bool ok = false;
    const QVariant back = workspace::decodeVariant(once, &ok);
    check(ok, value);
    check(back.metaType() == value.metaType(), value);
    // A hash writes its entries in its own order, which a rebuilt hash need not keep.
    check(workspace::encodeVariant(back) == once || back == value, value);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static World* world = new World;
    (void)world;
    const QByteArray raw(reinterpret_cast<const char*>(data), qsizetype(size));

    // The bytes as the stream inside a "qv:" value.
    bool ok = false;
    QVariant value = workspace::decodeVariant(QStringLiteral("qv:") + QString::fromLatin1(raw.toBase64()), &ok);
    if (ok)
        checkStable(value);
    else
        check(!value.isValid());

    // The bytes as the text of a value, as an import file holds it.
    value = workspace::decodeVariant(QString::fromUtf8(raw), &ok);
    if (ok)
        checkStable(value);
    else
        check(!value.isValid());

    // The bytes as a recipe for a value that must survive the round trip.
    Builder builder(data, size);
    const QVariant built = builder.value();
    const QString text = workspace::encodeVariant(built);
    const QVariant back = workspace::decodeVariant(text, &ok);
    check(ok, built);
    check(back.metaType() == built.metaType(), built);
    check(back == built, built);
    return 0;
}
