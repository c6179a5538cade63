// The chunked zip writer and reader: what they write reads back the same through Qt's own zip
// reader and through theirs, damage is never read as content, and an archive written by the
// earlier whole-entry writer still verifies and stages.
#include "ArchiveTestKit.h"

#include "journal/archive/ZipStream.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

using namespace quorvane;
using namespace quorvane::archivetest;

namespace {

// 1,048,576 bytes: the most these tests let one chunk hold, and the unit the entry sizes are built
// around.
constexpr qint64 kStreamMiB = qint64(1) << 20;

// The same size and seed give the same bytes on each run, so a failure can be repeated. Evenly
// spread random bytes leave deflate nothing to shrink.
QByteArray streamNoise(qint64 size, quint32 seed) {
    QByteArray out(size, Qt::Uninitialized);
    QRandomGenerator random(seed);
    for (char& c : out)
        c = char(random.bounded(256));
    return out;
}

// Text a journal holds: repeated field names and prices, so deflate shrinks it.
QByteArray streamBookText(qint64 size) {
    // Whole lines are added until the size is reached and the last one is then cut, so the length
    // is exact even when it falls mid-line. A size of 0 gives an empty array.
    QByteArray out;
    for (int i = 0; out.size() < size; ++i)
        out += QByteArray("trade,ESM26,LONG,5000.25,") + QByteArray::number(i) + ",note\n";
    out.truncate(size);
    return out;
}

// The bytes handed over are returned even when the read fails, so they mean nothing until the
// caller has looked at intact. A name that is not in the archive also gives intact false, with
// zero chunks.
QByteArray readThroughStream(ZipStreamReader& reader, const QString& name, bool* intact, int* chunks) {
    QByteArray out;
    *chunks = 0;
    const ZipStreamReader::Entry* e = reader.find(name);
    *intact = e && reader.read(*e, [&](QByteArrayView chunk) {
        ++*chunks;
        EXPECT_LE(chunk.size(), kStreamMiB) << "one chunk never exceeds the buffer";
        out.append(chunk);
        return true;
    });
    return out;
}

// Works on its own copy, so the caller's bytes stay whole. XOR with a value other than zero
// changes whatever byte is there (0x00 becomes 0x5a) and leaves the length alone. The position
// must lie inside the array.
QByteArray byteFlippedAt(QByteArray bytes, qint64 at) {
    bytes[at] = char(bytes.at(at) ^ 0x5a);
    return bytes;
}

} // namespace

// Deflated a chunk per thread or all on one, an entry is one deflate stream both readers read,
// and the archive is the same size whatever the number of threads.
TEST(ZipStream, EntriesOfEverySizeReadBackTheSameThroughQtsReaderAndThisOne) {
    testkit::Sandbox box;
    QList<qint64> archiveSizes;
    // The same cases are written once per thread count, each to its own file, and the two file
    // sizes are compared after the loop.
    for (const int threads : {1, 3}) {
        SCOPED_TRACE(threads == 1 ? "one thread" : "three threads");
        struct Case {
            QString name;
            QByteArray bytes;
            quint16 method; // what the writer chose
        };
        // The sizes sit on both sides of a chunk boundary, exactly on one, and part way into a
        // sixth chunk. Method 0 is a stored entry and 8 a deflated one, as zip numbers them. The
        // last name holds a letter outside ASCII, so names are checked for surviving the round
        // trip too.
        const QList<Case> cases = {
            {QStringLiteral("empty.txt"), QByteArray(), 0},
            {QStringLiteral("one.txt"), QByteArray("x"), 0},
            {QStringLiteral("just-under-a-chunk.csv"), streamBookText(kStreamMiB - 1), 8},
            {QStringLiteral("just-over-a-chunk.csv"), streamBookText(kStreamMiB + 1), 8},
            {QStringLiteral("several-chunks.csv"), streamBookText(5 * kStreamMiB + 12345), 8},
            {QStringLiteral("exactly-three-chunks.csv"), streamBookText(3 * kStreamMiB), 8},
            {QStringLiteral("random-is-stored.bin"), streamNoise(2 * kStreamMiB + 7, 11), 0},
            {QStringLiteral("captures/näme.png"), png(3), 8},
        };
        const QString path = box.path(QStringLiteral("stream-%1.zip").arg(threads));
        {
            // The inner scope ends the writer and then the file before anything is read: the
            // file's destructor closes it, which puts its buffered bytes on disk. The writer holds
            // a pointer to the file, so the file must be declared first.
            QFile out(path);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            ZipStreamWriter writer(&out);
            writer.setDeflateThreads(threads);
            for (const Case& c : cases) {
                ZipEntryDigest digest;
                ASSERT_TRUE(writer.addBytes(c.name, c.bytes, &digest)) << c.name.toStdString();
                // The digest describes the bytes as given, not as compressed: its count is the
                // entry's original size even for a deflated entry.
                EXPECT_EQ(digest.bytes, c.bytes.size()) << c.name.toStdString();
                EXPECT_EQ(digest.sha256, sha(c.bytes)) << c.name.toStdString();
            }
            // A zip's directory stands at its end, so the archive cannot be read until close has
            // succeeded.
            ASSERT_TRUE(writer.close());
        }
        // Qt's reader sees every entry, in order, byte for byte.
        const QList<std::pair<QString, QByteArray>> qt = zipEntries(path);
        // An assertion that stops the test, because the loop below indexes this list by the number
        // of cases.
        ASSERT_EQ(qt.size(), cases.size());
        for (int i = 0; i < cases.size(); ++i) {
            EXPECT_EQ(qt.at(i).first, cases.at(i).name);
            // Compared inside EXPECT_TRUE, so a mismatch prints the entry's name and not megabytes
            // of content.
            EXPECT_TRUE(qt.at(i).second == cases.at(i).bytes) << cases.at(i).name.toStdString();
        }
        ZipStreamReader reader(path);
        ASSERT_TRUE(reader.isReadable());
        ASSERT_EQ(reader.entries().size(), cases.size());
        for (const Case& c : cases) {
            const ZipStreamReader::Entry* e = reader.find(c.name);
            ASSERT_NE(e, nullptr) << c.name.toStdString();
            EXPECT_EQ(e->size, c.bytes.size()) << c.name.toStdString();
            EXPECT_EQ(e->method, c.method) << c.name.toStdString();
            bool intact = false;
            int chunks = 0;
            EXPECT_TRUE(readThroughStream(reader, c.name, &intact, &chunks) == c.bytes) << c.name.toStdString();
            EXPECT_TRUE(intact) << c.name.toStdString();
            // A lower bound by whole division: 5 MiB and 12,345 bytes need at least 5 chunks,
            // while an entry under 1 MiB sets no minimum. Together with the limit on chunk size,
            // this shows that a large entry arrives in pieces.
            EXPECT_GE(chunks, int(c.bytes.size() / kStreamMiB)) << c.name.toStdString();
        }
        // The compressible entries really shrank; the random one is stored as it is.
        EXPECT_LT(reader.find(QStringLiteral("several-chunks.csv"))->compressedSize, kStreamMiB);
        EXPECT_EQ(reader.find(QStringLiteral("random-is-stored.bin"))->compressedSize, 2 * kStreamMiB + 7);
        archiveSizes << QFileInfo(path).size();
    }
    EXPECT_EQ(archiveSizes.first(), archiveSizes.last());
}

// One good archive is written and the places of its parts worked out; each case then damages a
// copy. Damage must show either when the archive is opened or when the named entry is read.
TEST(ZipStream, DamageIsNeverReadAsContent) {
    testkit::Sandbox box;
    const QByteArray text = streamBookText(3 * kStreamMiB);
    const QByteArray noise = streamNoise(kStreamMiB / 2, 5);
    const QString path = box.path(QStringLiteral("good.zip"));
    {
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        ZipStreamWriter writer(&out);
        ASSERT_TRUE(writer.addBytes(QStringLiteral("text.csv"), text));
        ASSERT_TRUE(writer.addBytes(QStringLiteral("noise.bin"), noise));
        ASSERT_TRUE(writer.close());
    }
    const QByteArray good = readAll(path);
    qint64 textData = 0;
    qint64 noiseData = 0;
    qint64 centralCrc = 0;
    {
        ZipStreamReader reader(path);
        ASSERT_TRUE(reader.isReadable());
        // A zip local header has 30 fixed bytes followed by the name, here 8 characters for
        // text.csv and 9 for noise.bin. The sums point at the data only while no extra field
        // follows the name.
        textData = reader.find(QStringLiteral("text.csv"))->localHeaderOffset + 30 + 8;
        noiseData = reader.find(QStringLiteral("noise.bin"))->localHeaderOffset + 30 + 9;
        // The last directory record belongs to noise.bin, the entry added last, and its CRC starts
        // 16 bytes into the record. Adding another entry after it would make the CRC case damage
        // the wrong one.
        centralCrc = good.lastIndexOf(QByteArray("PK\x01\x02", 4)) + 16;
    }
    struct Case {
        const char* label;
        QByteArray file;
        bool readable;
        const char* entry; // the entry that must not read back intact
    };
    // The first three keep the directory in place, so the archive opens and only the named entry
    // fails. The last two have no directory to open, so they name no entry.
    const QList<Case> cases = {
        {"a deflated byte flipped", byteFlippedAt(good, textData + 1000), true, "text.csv"},
        {"a stored byte flipped", byteFlippedAt(good, noiseData + 100), true, "noise.bin"},
        {"a CRC in the directory changed", byteFlippedAt(good, centralCrc), true, "noise.bin"},
        {"cut before the directory", good.left(noiseData + 10), false, nullptr},
        {"not a zip", QByteArray("PK but not a zip at all"), false, nullptr},
    };
    for (const Case& c : cases) {
        const QString bad = box.path(QStringLiteral("bad.zip"));
        ASSERT_TRUE(writeAll(bad, c.file));
        ZipStreamReader reader(bad);
        EXPECT_EQ(reader.isReadable(), c.readable) << c.label;
        if (!c.entry)
            continue;
        bool intact = true;
        int chunks = 0;
        // The returned bytes are ignored: what counts is that the read reports failure.
        readThroughStream(reader, QString::fromLatin1(c.entry), &intact, &chunks);
        EXPECT_FALSE(intact) << c.label;
        QFile::remove(bad);
    }
}

// An archive as the earlier writer made it (Qt's whole-entry zip writer, deflate where it
// shrinks), with an image of several chunks beside the book: it verifies, and a restore stages
// exactly its bytes.
TEST(ArchiveCompatibility, AnArchiveOfTheEarlierWriterStillVerifiesAndStages) {
    BookWorld w;
    const qint64 id = w.roundTrip("ESM26", 5000, 5010);
    w.roundTrip("NQM26", 18000, 17990);
    w.attach(id, {w.image(QStringLiteral("shots/a.png"), 1)});
    const QString fresh = w.box.path(QStringLiteral("fresh.zip"));
    const ArchiveResult exported = JournalArchive::exportFrom(*w.db, 0, fresh, {QStringLiteral("export"), true, -1});
    ASSERT_TRUE(exported.ok) << exported.error.toStdString();

    // The same entries and a 3 MB image, through the earlier writer.
    QList<std::pair<QString, QByteArray>> entries = zipEntries(fresh);
    // Three files and the manifest. The manifest has to be last, because takeLast below removes it
    // from the list while reading it.
    ASSERT_EQ(entries.size(), 4);
    ASSERT_EQ(entries.last().first, QStringLiteral("manifest.json"));
    ArchiveManifest manifest = ArchiveManifest::fromJson(entries.takeLast().second);
    // 2 MiB that will not shrink and 1 MiB that will, so the entry spans several chunks. The bytes
    // are no real image, whatever the name says.
    const QByteArray big = streamNoise(2 * kStreamMiB, 9) + streamBookText(kStreamMiB);
    entries.append({QStringLiteral("captures/big.png"), big});
    // The manifest has to follow the added entry: its file list, count and byte total change
    // first, and the payload hash is taken last because it is computed from the finished list.
    manifest.files.append(
        {QStringLiteral("captures/big.png"), big.size(), sha(big), w.box.path(QStringLiteral("big.png"))});
    ++manifest.captureFiles;
    manifest.captureBytes += big.size();
    manifest.payloadSha256 = payloadHash(manifest.files);
    entries.append({QStringLiteral("manifest.json"), manifest.toJson()});
    const QString earlier = w.box.path(QStringLiteral("earlier.zip"));
    {
        QZipWriter zip(earlier);
        zip.setCompressionPolicy(QZipWriter::AutoCompress);
        for (const auto& [name, bytes] : entries)
            zip.addFile(name, bytes);
        zip.close();
        ASSERT_EQ(zip.status(), QZipWriter::NoError);
    }
    const ArchiveResult verified = JournalArchive::verify(earlier);
    ASSERT_TRUE(verified.ok) << verified.error.toStdString();
    // The three files of the export and the added image; the manifest does not list itself. The
    // two closed trades are the two round trips made above.
    EXPECT_EQ(verified.manifest.files.size(), 4);
    EXPECT_EQ(verified.manifest.closedTrades, 2);

    const RestorePlan plan = JournalArchive::planRestore(earlier, *w.db, *w.store);
    ASSERT_TRUE(plan.ok) << plan.error.toStdString();
    const ArchiveResult staged = JournalArchive::stageRestore(plan, *w.db, *w.store);
    ASSERT_TRUE(staged.ok) << staged.error.toStdString();
    // Each staged file must match what went into the archive; the manifest is left out of the
    // comparison.
    for (const auto& [name, bytes] : entries) {
        if (name != QLatin1String("manifest.json")) {
            EXPECT_TRUE(readAll(JournalArchive::pendingRestoreDir() + QLatin1Char('/') + name) == bytes)
                << name.toStdString();
        }
    }
    JournalArchive::cancelPendingRestore();

    // A byte of the large image changed in its last chunk: refused by its checksum.
    entries[entries.size() - 2].second = byteFlippedAt(big, big.size() - 3);
    writeZip(earlier, entries);
    const ArchiveResult damaged = JournalArchive::verify(earlier);
    EXPECT_FALSE(damaged.ok);
    EXPECT_EQ(damaged.error, QStringLiteral("captures/big.png failed its checksum — the archive is corrupt"));
}
