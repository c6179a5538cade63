// Fuzzes yesterday's call receipt as the card reads it: any bytes give a receipt whose addresses
// are either empty or the service base followed by an absolute path of the service, and whose
// date names a cache file only when it is a real date; nothing else leaves the service.
#include <QCoreApplication>
#include <QDate>
#include <QStandardPaths>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "voicedesk/VeylorYesterdayCard.h"

using namespace quorvane;

namespace {

void vrFuzzCheck(bool ok, const char* what) {
    if (ok)
        return;
    std::fprintf(stderr, "veylor_receipt: %s\n", what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QString base = QStringLiteral("http://127.0.0.1:9");
    const VeylorYesterdayCard::Receipt r = VeylorYesterdayCard::parseReceipt(bytes, QStringLiteral("en"), base);
    for (const QString& address : {r.audioUrl, r.chartUrl}) {
        if (address.isEmpty())
            continue;
        vrFuzzCheck(address.startsWith(base + QLatin1Char('/')), "an address off the service");
        vrFuzzCheck(!address.mid(base.size()).startsWith(QLatin1String("//")), "a scheme-relative address");
    }
    vrFuzzCheck(std::isfinite(r.price), "a price that is not a number");
    const QString cache = VeylorYesterdayCard::cachePathFor(r.date);
    if (!cache.isEmpty()) {
        vrFuzzCheck(QDate::fromString(r.date, Qt::ISODate).isValid(), "a cache file named by something not a date");
        vrFuzzCheck(cache.endsWith(QStringLiteral("/veylor-yesterday/") + r.date + QStringLiteral(".mp3")),
                    "a cache file outside its folder");
        vrFuzzCheck(!r.date.contains(QLatin1Char('/')) && !r.date.contains(QLatin1String("..")), "a path in the date");
    }
    return 0;
}
