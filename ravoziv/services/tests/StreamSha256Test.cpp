// The streaming SHA-256: known digests however the bytes are cut, the same as Qt's digest on
// random data, and hashing in a process of its own leaves OpenSSL's configuration and default
// provider unstarted (they hold about 2 MB of the library once started).
#include <gtest/gtest.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRandomGenerator>

#include <algorithm>
#include <string>

#include "services/StreamSha256.h"

using namespace quorvane;

namespace {

QString hashInChunks(const QByteArray& bytes, int chunk) {
    StreamSha256 hash;
    for (qsizetype at = 0; at < bytes.size(); at += chunk)
        hash.add(QByteArrayView(bytes.constData() + at, std::min<qsizetype>(chunk, bytes.size() - at)));
    return hash.hex();
}

// What the process holds resident of libcrypto's mappings, in kB.
qint64 libcryptoResidentKb() {
    QFile smaps(QStringLiteral("/proc/self/smaps"));
    if (!smaps.open(QIODevice::ReadOnly))
        return -1;
    qint64 kb = 0;
    bool inCrypto = false;
    for (const QByteArray& line : smaps.readAll().split('\n')) {
        const QList<QByteArray> parts = line.simplified().split(' ');
        if (!parts.isEmpty() && parts[0].contains('-') && !line.startsWith("Rss") && parts.size() >= 5)
            inCrypto = line.contains("libcrypto");
        else if (inCrypto && line.startsWith("Rss:"))
            kb += parts.value(1).toLongLong();
    }
    return kb;
}

} // namespace

TEST(StreamSha256, KnownDigestsHoweverTheBytesAreCut) {
    const struct {
        QByteArray bytes;
        const char* digest;
    } cases[] = {
        {QByteArray(), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {QByteArray("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {QByteArray("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {QByteArray(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const auto& c : cases)
        for (int chunk : {1, 55, 63, 64, 65, 4096, 1 << 20}) {
            if (chunk == 1 && c.bytes.size() > 100000)
                continue;
            SCOPED_TRACE(std::to_string(c.bytes.size()) + " bytes in chunks of " + std::to_string(chunk));
            EXPECT_EQ(hashInChunks(c.bytes, chunk), QString::fromLatin1(c.digest));
        }
}

TEST(StreamSha256, AgreesWithQtOnRandomBytesOfEveryLengthAroundABlock) {
    QRandomGenerator random(148);
    for (int size : {1, 31, 55, 56, 57, 63, 64, 65, 127, 128, 129, 1000, 65537}) {
        QByteArray bytes(size, Qt::Uninitialized);
        for (char& b : bytes)
            b = char(random.bounded(256));
        SCOPED_TRACE(size);
        EXPECT_EQ(hashInChunks(bytes, 7),
                  QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex()));
    }
}

// Run by the test below in a process of its own, where nothing else has touched OpenSSL.
TEST(StreamSha256Child, HashingFewMegabytesLeavesLibcryptoAsLoaded) {
    if (qEnvironmentVariableIsEmpty("QUORVANE_SHA256_CHILD"))
        GTEST_SKIP() << "runs only as the hashing child";
    const qint64 before = libcryptoResidentKb();
    ASSERT_GT(before, 0) << "libcrypto is mapped";
    const QByteArray bytes(8 << 20, 'q');
    StreamSha256 hash;
    for (qsizetype at = 0; at < bytes.size(); at += 65536)
        hash.add(QByteArrayView(bytes.constData() + at, 65536));
    EXPECT_EQ(hash.hex().size(), 64);
    const qint64 grown = libcryptoResidentKb() - before;
    // The digest's block code is a few pages; starting the configuration and the default provider
    // brings in about 2 MB.
    EXPECT_LT(grown, 512) << "libcrypto grew by " << grown << " kB";
}

TEST(StreamSha256, HashingInAProcessOfItsOwnLeavesOpenSslUnstarted) {
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QUORVANE_SHA256_CHILD"), QStringLiteral("1"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=StreamSha256Child.HashingFewMegabytesLeavesLibcryptoAsLoaded")});
    ASSERT_TRUE(child.waitForStarted(30000));
    ASSERT_TRUE(child.waitForFinished(60000));
    const QByteArray out = child.readAll();
    EXPECT_EQ(child.exitCode(), 0) << out.toStdString();
    EXPECT_TRUE(out.contains("[  PASSED  ] 1 test")) << out.toStdString();
}
