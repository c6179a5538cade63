// The digest of an update download, streamed from disk as the verification reads it: the
// product's reader (OpenSSL's EVP in 1 MiB chunks) on a 200 MB file, beside Qt's
// QCryptographicHash fed from the same file and a bare EVP loop with the same chunk size, so
// the figures are ratios. The file is written once and read warm from the page cache, which
// measures the hashing rather than the disk.
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <openssl/evp.h>

#include "services/UpdateSignature.h"

using namespace quorvane;

namespace {

constexpr qint64 kUdbFileBytes = 200LL * 1024 * 1024;
constexpr qint64 kUdbChunk = 1 << 20;

struct UdbWorld {
    QTemporaryDir dir;
    QString path;
    QByteArray expected;

    UdbWorld() {
        path = dir.filePath(QStringLiteral("quorvane-update-9.9.9.dmg"));
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            return;
        QByteArray chunk(int(kUdbChunk), Qt::Uninitialized);
        quint32 x = 0x9E3779B9u;
        for (char& c : chunk) {
            x ^= x << 13;
            x ^= x >> 17;
            x ^= x << 5;
            c = char(x);
        }
        for (qint64 written = 0; written < kUdbFileBytes; written += kUdbChunk)
            f.write(chunk);
        f.close();
        expected = update::sha256OfFile(path);
    }
};

UdbWorld& udbWorld() {
    static UdbWorld world;
    return world;
}

void udbFinish(benchmark::State& state, const QByteArray& hex) {
    if (hex != udbWorld().expected)
        state.SkipWithError("the digest differs from the product's");
    state.SetBytesProcessed(state.iterations() * kUdbFileBytes);
}

void BM_UpdateDigest_Product(benchmark::State& state) {
    QByteArray hex;
    for (auto _ : state) {
        hex = update::sha256OfFile(udbWorld().path);
        benchmark::DoNotOptimize(hex.data());
    }
    udbFinish(state, hex);
}

void BM_UpdateDigest_QCryptographicHash(benchmark::State& state) {
    QByteArray hex;
    for (auto _ : state) {
        QFile f(udbWorld().path);
        if (!f.open(QIODevice::ReadOnly)) {
            state.SkipWithError("cannot open the file");
            return;
        }
        QCryptographicHash hash(QCryptographicHash::Sha256);
        hash.addData(&f);
        hex = hash.result().toHex();
        benchmark::DoNotOptimize(hex.data());
    }
    udbFinish(state, hex);
}

void BM_UpdateDigest_OpenSslEvp(benchmark::State& state) {
    QByteArray hex;
    QByteArray buffer(int(kUdbChunk), Qt::Uninitialized);
    for (auto _ : state) {
        QFile f(udbWorld().path);
        if (!f.open(QIODevice::ReadOnly)) {
            state.SkipWithError("cannot open the file");
            return;
        }
        EVP_MD_CTX* ctx = EVP_MD_CTX_new();
        EVP_DigestInit_ex(ctx, EVP_sha256(), nullptr);
        for (qint64 n; (n = f.read(buffer.data(), kUdbChunk)) > 0;)
            EVP_DigestUpdate(ctx, buffer.constData(), size_t(n));
        unsigned char md[EVP_MAX_MD_SIZE];
        unsigned int len = 0;
        EVP_DigestFinal_ex(ctx, md, &len);
        EVP_MD_CTX_free(ctx);
        hex = QByteArray(reinterpret_cast<const char*>(md), int(len)).toHex();
        benchmark::DoNotOptimize(hex.data());
    }
    udbFinish(state, hex);
}

BENCHMARK(BM_UpdateDigest_Product)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_UpdateDigest_QCryptographicHash)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_UpdateDigest_OpenSslEvp)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
