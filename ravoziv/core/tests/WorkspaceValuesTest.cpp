// Workspace value helpers (snapshot bytes, the "qv:" codec, portable keys), the opening
// preset choice and the shared UI preferences and text helpers.
#include "core/UiPreferences.h"
#include "core/opening.h"
#include "core/workspace.h"
#include "core/WorkspacePresets.h"

#include "Sandbox.h"

#include <QByteArray>
#include <QColor>
#include <QDataStream>
#include <QDateTime>
#include <QFileInfo>
#include <QFont>
#include <QKeySequence>
#include <QRect>
#include <QSet>
#include <QSettings>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace quorvane {
namespace {

// Pins the workspace value codec, the key rules, the opening layout choice and the UI preference
// helpers by feeding them known input and comparing the answers. The codec tests turn a QVariant
// into "qv:" text and back, or forge the stream by hand, and expect bad input to give an invalid
// value with ok set to false. Tests that touch settings or the environment create their Sandbox
// before the first QSettings. Several of them build on values set earlier in the same test, so
// their statements cannot be reordered freely.
TEST(QvCodec, RoundTripOfValuesJsonCannotHold) {
    const QVariant values[] = {
        QVariant(QByteArray("\x00\x01\xff geometry", 13)),
        QVariant(QRect(10, 20, 300, 400)),
        QVariant(QColor(12, 34, 56)),
        QVariant(QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5), Qt::UTC)),
        QVariant(QStringList{QStringLiteral("a"), QStringLiteral("ü")}),
        QVariant(QVariantMap{{QStringLiteral("k"), 1.5}}),
        QVariant(qint64(-1) << 40),
        QVariant(QString()),
        QVariant(),
    };
    for (const QVariant& value : values) {
        const QString text = workspace::encodeVariant(value);
        ASSERT_TRUE(text.startsWith(QStringLiteral("qv:")));
        bool ok = false;
        const QVariant back = workspace::decodeVariant(text, &ok);
        EXPECT_TRUE(ok) << value.typeName();
        EXPECT_EQ(back, value) << value.typeName();
        // QVariant can call two numbers of different types equal, so a qint64 that came back as
        // another integer type could pass the comparison above. The type check catches that.
        EXPECT_EQ(back.metaType(), value.metaType()) << value.typeName();
    }
}

TEST(QvCodec, EncodingIsTheQt60StreamFormat) {
    // Written independently: the stream at version 20, then standard Base64.
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    // Version 20 is the Qt 6.0 format. Without this line the stream takes the default of the Qt in
    // use, and the expected bytes could change with a Qt update.
    stream.setVersion(20);
    stream << QVariant(QByteArray("abc"));
    const QString text = QStringLiteral("qv:") + QString::fromLatin1(bytes.toBase64());
    bool ok = false;
    EXPECT_EQ(workspace::decodeVariant(text, &ok), QVariant(QByteArray("abc")));
    EXPECT_TRUE(ok);
    // Checks the encoder against the same hand-made text as the decoder. A round trip alone would
    // still pass if both sides changed format together.
    EXPECT_EQ(workspace::encodeVariant(QVariant(QByteArray("abc"))), text);
}

TEST(QvCodec, RejectsWhatIsNotAValue) {
    const QString good = workspace::encodeVariant(QVariant(QByteArray("payload")));
    QString upper = good;
    upper.replace(0, 3, QStringLiteral("QV:"));
    // Most cases damage one part of a good value. "qv:AAA=" holds two bytes, fewer than the four
    // of a type id. The good stream has 16 bytes: type id 4, null flag 1, length 4, payload 7.
    // Cutting 8 Base64 characters leaves 12 bytes, so only 3 of the 7 promised payload bytes
    // remain.
    const QString cases[] = {
        upper,
        QStringLiteral("base64:") + good.mid(3),
        QStringLiteral("qv:"),
        QStringLiteral("qv:AAA="),  // too few bytes
        good.left(good.size() - 8), // truncated payload
        QStringLiteral("qv:!!!!"),
        QString(),
    };
    for (const QString& text : cases) {
        // Starts as true so that a decoder which fails without writing to ok is caught.
        bool ok = true;
        const QVariant value = workspace::decodeVariant(text, &ok);
        EXPECT_FALSE(ok) << text.toStdString();
        EXPECT_FALSE(value.isValid()) << text.toStdString();
    }
    EXPECT_FALSE(workspace::decodeVariant(QStringLiteral("nope")).isValid()); // ok may be null
}

TEST(QvCodec, HostileLengthsFailWithoutHugeAllocations) {
    // Imported workspace files are outside input: a value that claims two gigabytes or
    // a billion map entries must fail cleanly.
    auto forge = [](quint32 typeId, quint32 claimedLength) {
        QByteArray bytes;
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out.setVersion(20);
        // A streamed QVariant is a type id, a null flag byte and then the value's own data. Here
        // that data opens with a claimed length or count, and just four bytes follow it.
        out << typeId << quint8(0) << claimedLength << quint32(0x41414141);
        return QStringLiteral("qv:") + QString::fromLatin1(bytes.toBase64());
    };
    // The first four cases claim far more than the four bytes present; 0x7FFFFFF0 is
    // 2,147,483,632. The last has a length that fits, but its type id lies far beyond Qt's
    // built-in types.
    const QString cases[] = {
        forge(QMetaType::QByteArray, 0x7FFFFFF0u),
        forge(QMetaType::QString, 0x7FFFFFF0u),
        forge(QMetaType::QVariantMap, 1000000000u),
        forge(QMetaType::QStringList, 1000000000u),
        forge(0x7FFFFFFFu, 4),
    };
    for (const QString& text : cases) {
        bool ok = true;
        EXPECT_FALSE(workspace::decodeVariant(text, &ok).isValid()) << text.toStdString();
        EXPECT_FALSE(ok);
    }
}

TEST(QvCodec, CustomHotkeysAndFontsSurviveAnImport) {
    QFont plex(QStringLiteral("IBM Plex Mono"), 11);
    plex.setBold(true);
    plex.setItalic(true);
    plex.setLetterSpacing(QFont::AbsoluteSpacing, 1.5);
    QFont pixel(QStringLiteral("B612 Mono"));
    // A QFont sized in pixels reports a point size of -1, so this font covers the pixel size while
    // the one above covers the point size.
    pixel.setPixelSize(14);
    pixel.setFamilies({QStringLiteral("B612 Mono"), QStringLiteral("Menlo"), QStringLiteral("monospace")});
    pixel.setCapitalization(QFont::SmallCaps);
    const QVariant values[] = {
        QVariant(QKeySequence(QStringLiteral("Ctrl+Shift+B"))),
        QVariant(QKeySequence(QStringLiteral("Ctrl+K, Ctrl+S"))), // a chord of two
        QVariant(QKeySequence(QStringLiteral("F5, F6, F7, F8"))),
        QVariant(QKeySequence()),
        QVariant(plex),
        QVariant(pixel),
    };
    for (const QVariant& value : values) {
        bool ok = false;
        const QVariant back = workspace::decodeVariant(workspace::encodeVariant(value), &ok);
        EXPECT_TRUE(ok) << value.typeName() << " " << value.toString().toStdString();
        EXPECT_EQ(back.metaType(), value.metaType()) << value.typeName();
        EXPECT_EQ(back, value) << value.typeName() << " " << value.toString().toStdString();
    }
    // Reads two fields out of the decoded font, so a lost family list or pixel size is reported by
    // itself and not just as two unequal fonts.
    const QFont back = workspace::decodeVariant(workspace::encodeVariant(QVariant(pixel))).value<QFont>();
    EXPECT_EQ(back.families(), pixel.families());
    EXPECT_EQ(back.pixelSize(), 14);
}

TEST(QvCodec, HotkeyAndFontEncodingsAreBoundedLikeEveryOtherValue) {
    // Writes a well-formed header and leaves the body to each case, so a refusal comes from the
    // key or font data and not from the header.
    auto forge = [](quint32 typeId, auto writeBody) {
        QByteArray bytes;
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out.setVersion(20);
        out << typeId << quint8(0);
        writeBody(out);
        return QStringLiteral("qv:") + QString::fromLatin1(bytes.toBase64());
    };
    QStringList refused{
        // More keys than a sequence holds.
        forge(QMetaType::QKeySequence,
              [](QDataStream& o) {
                  // The first number is the count. Five keys really do follow it, so nothing is
                  // missing from the stream; the value is refused because a QKeySequence holds at
                  // most four.
                  o << quint32(5) << quint32(1) << quint32(2) << quint32(3) << quint32(4) << quint32(5);
              }),
        forge(QMetaType::QKeySequence, [](QDataStream& o) { o << quint32(0xFFFFFFF0u); }),
        // Fewer keys than it claims.
        forge(QMetaType::QKeySequence, [](QDataStream& o) { o << quint32(4) << quint32(1); }),
        // A family name that claims two gigabytes.
        forge(QMetaType::QFont, [](QDataStream& o) { o << quint32(0x7FFFFFF0u) << quint32(0); }),
        // A billion families.
        forge(QMetaType::QFont,
              [](QDataStream& o) {
                  o << QStringLiteral("A") << QString() << 10.0 << qint32(-1);
                  // Fills the fixed-size font fields between the pixel size and the family list.
                  // With a different number of bytes, the count written next would not land where
                  // the reader looks for the number of families.
                  o.writeRawData(QByteArray(19, '\0').constData(), 19);
                  o << quint32(1000000000u);
              }),
    };
    // Every cut of a real font and a real chord, and a byte too many.
    for (const QVariant& value : {QVariant(QFont(QStringLiteral("IBM Plex Mono"), 12)),
                                  QVariant(QKeySequence(QStringLiteral("Ctrl+K, Ctrl+S")))}) {
        // Removes the "qv:" prefix and the Base64 layer first, so that each cut below falls on a
        // single stream byte and not on a text character.
        const QByteArray full = QByteArray::fromBase64(workspace::encodeVariant(value).mid(3).toLatin1());
        for (qsizetype cut = 1; cut < full.size(); ++cut)
            refused << QStringLiteral("qv:") + QString::fromLatin1(full.left(cut).toBase64());
        // The value itself is complete here. A decoder that stopped once it had read the value
        // would accept this text, so the refusal shows that leftover bytes count as an error.
        refused << QStringLiteral("qv:") + QString::fromLatin1((full + '\0').toBase64());
    }
    for (const QString& text : refused) {
        bool ok = true;
        EXPECT_FALSE(workspace::decodeVariant(text, &ok).isValid()) << text.toStdString();
        EXPECT_FALSE(ok) << text.toStdString();
    }
}

// A font whose list of families is empty: Qt reads it, but writing it back reads the first
// family of the empty list (a null access). The import check and the encoder agree that a
// font value carries at least one family: the check refuses this one, and a font without a
// family list that reached memory another way still encodes, with its family as the list.
TEST(QvCodec, AFontWithoutFamiliesIsRefusedAndNeverCrashesTheEncoder) {
    QByteArray stream;
    {
        QDataStream o(&stream, QIODevice::WriteOnly);
        o.setVersion(20);
        o << quint32(QMetaType::QFont) << quint8(0);
        // These are the family, an empty style name, 11 points and -1 for no pixel size. The 11.0
        // is what the check after the round trip looks for.
        o << QStringLiteral("B612 Mono") << QString() << 11.0 << qint32(-1);
        o.writeRawData(QByteArray(19, '\0').constData(), 19);
        o << quint32(0); // no families
    }
    const QString found = QStringLiteral("qv:") + QString::fromLatin1(stream.toBase64());
    bool ok = true;
    EXPECT_FALSE(workspace::decodeVariant(found, &ok).isValid());
    EXPECT_FALSE(ok);

    // The same bytes as Qt itself reads them: the encoder must not trip over the value.
    QDataStream in(stream);
    // Must match the version the bytes were written with, and must be set before the read, or the
    // font fields could be read with a different layout.
    in.setVersion(20);
    QVariant read;
    in >> read;
    // The two asserts establish the starting point. If Qt refused these bytes or filled in a
    // family by itself, the encoder would not be facing an empty list and the checks below would
    // prove nothing.
    ASSERT_EQ(read.typeId(), QMetaType::QFont);
    ASSERT_TRUE(read.value<QFont>().families().isEmpty());
    const QString text = workspace::encodeVariant(read);
    const QVariant back = workspace::decodeVariant(text, &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(back.value<QFont>().families().size(), 1);
    EXPECT_EQ(back.value<QFont>().pointSizeF(), 11.0);
    EXPECT_EQ(workspace::encodeVariant(back), text) << "stable from then on";
}

TEST(WorkspaceValues, SnapshotBytesDecideWhetherTheWorkspaceChanged) {
    QMap<QString, QVariant> a{{QStringLiteral("shell/dockState"), QByteArray("xyz")},
                              {QStringLiteral("ui/minimal_mode"), true}};
    // Holds the same entries as the first map, inserted in the opposite order. QMap keeps its keys
    // sorted, so the order of insertion does not reach the bytes.
    QMap<QString, QVariant> b;
    b.insert(QStringLiteral("ui/minimal_mode"), true);
    b.insert(QStringLiteral("shell/dockState"), QByteArray("xyz"));
    EXPECT_EQ(workspace::serializeMap(a), workspace::serializeMap(b));
    // Inserting an existing key replaces its value, so the maps now differ in this one flag, and
    // that must be enough to change the bytes.
    b.insert(QStringLiteral("ui/minimal_mode"), false);
    EXPECT_NE(workspace::serializeMap(a), workspace::serializeMap(b));

    QByteArray bytes = workspace::serializeMap(a);
    // A plain QDataStream at version 20 reads the map back, so the snapshot starts directly with
    // the streamed map and has no header of its own.
    QDataStream in(bytes);
    in.setVersion(20);
    QMap<QString, QVariant> back;
    in >> back;
    EXPECT_EQ(back, a);
}

TEST(WorkspaceValues, PortableKeys) {
    struct Case {
        const char* key;
        bool portable;
    };
    // Some keys are held back by group, as with everything under "render/", even the bare prefix.
    // The guard keys match by full name, so "shell/wsCommitGenExtra" is portable. Letter case
    // counts in both kinds, and the empty key is portable.
    const Case cases[] = {
        {"render/backend", false},
        {"render/", false},
        {"authfallback/user", false},
        {"eula/acceptedVersion", false},
        {"boot/lastRun", false},
        {"shell/wsWriteGen", false},
        {"shell/wsCommitGen", false},
        {"shell/wsCommittedSnapshot", false},
        {"risk/lockout_trade_day", false},
        {"risk/lockout_breached_at_ms", false},
        {"shell/wsCommitGenExtra", true},
        {"SHELL/wsCommitGen", true},
        {"Render/backend", true},
        {"shell/dockState", true},
        {"", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(workspace::isPortableWorkspaceKey(QString::fromLatin1(c.key)), c.portable) << c.key;
    EXPECT_EQ(workspace::tornResetKeys(),
              (QStringList{QStringLiteral("shell/mainGeometry"), QStringLiteral("shell/mainState"),
                           QStringLiteral("shell/dockState"), QStringLiteral("shell/workspaceVersion")}));
}

TEST(OpeningLayout, ResolvingTheStoredChoice) {
    testkit::Sandbox sandbox;
    QSettings settings;
    // A choice that was never stored differs from one stored as empty: the first gives "opening",
    // while the second, in the cases below, resolves to no layout.
    EXPECT_EQ(opening::storedValue(settings), QStringLiteral("opening"));
    EXPECT_EQ(opening::resolveStored(settings), QStringLiteral("opening"));
    EXPECT_TRUE(opening::fixedLayoutActive(settings));

    struct Case {
        const char* stored;
        const char* resolved;
    };
    const Case cases[] = {
        {"  scalper ", "scalper"}, {"no-such-desk", "opening"}, {"Scalper", "opening"}, {"", ""}, {"   ", ""},
        {"minimal", "minimal"},
    };
    // The stored text comes back untouched, and only resolving it trims. "  scalper " keeps its
    // spaces in the store but resolves to "scalper". "Scalper" matches no preset because of its
    // capital, so it falls back to "opening". Blank text resolves to empty, which means no fixed
    // layout is active.
    for (const Case& c : cases) {
        opening::setStoredValue(settings, QString::fromLatin1(c.stored));
        EXPECT_EQ(opening::storedValue(settings), QString::fromLatin1(c.stored));
        EXPECT_EQ(opening::resolveStored(settings), QString::fromLatin1(c.resolved)) << c.stored;
        EXPECT_EQ(opening::fixedLayoutActive(settings), c.resolved[0] != '\0') << c.stored;
    }
}

// Only the explicit switch turns the opening layout off: a start without a screen opens on it
// as a trader's start does.
TEST(OpeningLayout, SuppressionForThisProcess) {
    testkit::Sandbox sandbox;
    struct Case {
        const char* choice;
        const char* platform;
        bool suppressed;
    };
    // Only the exact text "0" suppresses the layout; "10" and "yes" do not. The platform name
    // makes no difference: "0" gives the same answer with xcb and offscreen.
    const Case cases[] = {
        {"1", "offscreen", false},
        {"0", "xcb", true},
        {"0", "offscreen", true},
        {"", "offscreen", false},
        {"10", "offscreen", false},
        {"", "wayland", false},
        {"yes", "minimal;offscreen", false},
    };
    for (const Case& c : cases) {
        sandbox.setEnv("QUORVANE_OPENING_LAYOUT", c.choice);
        sandbox.setEnv("QT_QPA_PLATFORM", c.platform);
        EXPECT_EQ(opening::suppressedForThisProcess(), c.suppressed) << c.choice << " " << c.platform;
    }
    sandbox.setEnv("QUORVANE_OPENING_LAYOUT", "0");
    // Nothing is stored, which by itself would make the opening layout active, as the previous
    // test shows. The switch set to "0" has to win over that.
    QSettings settings;
    EXPECT_FALSE(opening::fixedLayoutActive(settings));
}

TEST(OpeningLayout, ShippedPresets) {
    const auto& presets = workspacePresets();
    // An assert and not an expectation, because front() and back() below need a list that is not
    // empty.
    ASSERT_EQ(presets.size(), 83u);
    QSet<QString> ids;
    for (const WorkspacePresetDef& p : presets) {
        const QString id = QString::fromUtf8(p.id);
        EXPECT_EQ(id, id.toLower());
        EXPECT_TRUE(opening::isShippedPreset(id));
        EXPECT_FALSE(QString::fromUtf8(p.description).isEmpty()) << p.id;
        ids.insert(id);
    }
    // A set drops duplicates, so reaching the full count proves that no two presets share an id.
    EXPECT_EQ(ids.size(), 83);
    EXPECT_STREQ(presets.front().id, "opening");
    EXPECT_STREQ(presets.back().id, "minimal");
    EXPECT_FALSE(opening::isShippedPreset(QString()));
    // Lookup is case-sensitive, which is why the loop above insists on lower-case ids.
    EXPECT_FALSE(opening::isShippedPreset(QStringLiteral("OPENING")));
}

TEST(UiPreferences, StoredSwitchesAndMaskedMoney) {
    testkit::Sandbox sandbox;
    EXPECT_FALSE(minimalMode());
    EXPECT_FALSE(streamLiveLabelPref());
    EXPECT_FALSE(hideTradeModeLabels());
    EXPECT_EQ(maskedMoney(QStringLiteral("$1,250.00")), QStringLiteral("$1,250.00"));
    setHideTradeModeLabels(true);
    // The whole text is replaced by two en dashes, currency sign and digits included, so nothing
    // of the amount is left.
    EXPECT_EQ(maskedMoney(QStringLiteral("$1,250.00")), QStringLiteral("\u2013\u2013"));
    // Read on every call: a change elsewhere shows at once.
    QSettings().setValue(QStringLiteral("ui/hide_trade_mode_labels"), false);
    EXPECT_EQ(maskedMoney(QStringLiteral("5")), QStringLiteral("5"));
    QSettings().setValue(QStringLiteral("ui/minimal_mode"), true);
    QSettings().setValue(QStringLiteral("ui/stream_live_label"), true);
    EXPECT_TRUE(minimalMode());
    EXPECT_TRUE(streamLiveLabelPref());
}

TEST(UiPreferences, QuantityText) {
    struct Case {
        double q;
        const char* text;
    };
    // The cases fix four rules. Floating-point noise is rounded away: 0.1 + 0.2 is stored as
    // 0.30000000000000004 and shows as "0.3". A value that rounds to zero shows no minus sign.
    // Large values are written out without an exponent. NaN and both infinities give empty text.
    const Case cases[] = {
        {2.0000000001, "2"},
        {0.1 + 0.2, "0.3"},
        {0.0000001, "0"},
        {-0.0000001, "0"},
        {0.25, "0.25"},
        {1.5, "1.5"},
        {-3.0, "-3"},
        {-0.0, "0"},
        {1234567.125, "1234567.125"},
        {1e20, "100000000000000000000"},
        {std::numeric_limits<double>::quiet_NaN(), ""},
        {std::numeric_limits<double>::infinity(), ""},
        {-std::numeric_limits<double>::infinity(), ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sizeStr(c.q), QString::fromLatin1(c.text)) << c.q;
}

TEST(UiPreferences, ResourceDirBesideTheExecutable) {
    const QString dir = appResourceDir();
    // Only the form of the path is checked, so the test does not need the directory to exist.
    EXPECT_TRUE(QFileInfo(dir).isAbsolute());
    EXPECT_TRUE(dir.endsWith(QStringLiteral("/Resources")));
    EXPECT_FALSE(dir.contains(QStringLiteral("..")));
}

} // namespace
} // namespace quorvane

// The index symbols the marquee and the morning packet follow: the stored list split at commas,
// each trimmed and upper-cased, blanks dropped, in the stored order; the default when unset.
TEST(UiPreferences, MarqueeSymbolsAreTrimmedAndUpperCased) {
    quorvane::testkit::Sandbox sandbox;
    EXPECT_EQ(quorvane::marqueeSymbolsPref(), (QStringList{"ES", "NQ", "RTY", "YM", "BTC", "VIX"}));
    // Splitting at the commas gives six parts: " es", " ", "nq ", "Gc" and two empty ones. Three
    // are blank after trimming and drop out, which leaves ES, NQ and GC.
    QSettings().setValue(QStringLiteral("prefs/marquee_symbols"), QStringLiteral(" es, ,nq ,Gc,,"));
    EXPECT_EQ(quorvane::marqueeSymbolsPref(), (QStringList{"ES", "NQ", "GC"}));
}
