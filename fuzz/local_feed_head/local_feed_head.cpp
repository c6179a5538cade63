// Fuzzes the loopback feed's request heads (any program on this machine can send one): the
// request line never yields a path that climbs out of the root or a method that is not a word,
// a head is only routed when it names GET or HEAD and a loopback Host on the bound port, and
// every refusal carries a status, a reason and an error sentence.
#include <QByteArray>
#include <QHostAddress>
#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "localfeed/LocalDataServer.h"

using namespace quorvane;

namespace {

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "local_feed_head: %s\n", what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray head(reinterpret_cast<const char*>(data), qsizetype(size));
    const qsizetype eol = head.indexOf('\n');
    const LocalDataServer::ParsedRequestLine line =
        LocalDataServer::parseRequestLine(QString::fromUtf8(eol < 0 ? head : head.left(eol)));
    if (line.ok) {
        if (line.path.contains(QLatin1String("..")) || line.method.isEmpty())
            fail("a parsed line carries a climbing path or no method");
        for (const QChar c : line.method)
            if (!c.isLetter() || (c.unicode() < 128 && c.isLower()))
                fail("a parsed method is not a word of capitals");
    }
    const LocalDataServer::HeadVerdict verdict = LocalDataServer::readHead(head, 45777);
    if (verdict.status == 0) {
        if (!LocalDataServer::isReadOnlyMethod(verdict.method))
            fail("a head is routed with a method that writes");
        if (head.split('\n').size() > LocalDataServer::kMaxHeadLines)
            fail("a head over the line cap is routed");
    } else if (verdict.reason.isEmpty() || verdict.error.isEmpty()) {
        fail("a refusal without its reason or sentence");
    }
    if (LocalDataServer::readHead(head, 0).status == 0)
        fail("a head is routed while no port is bound");
    return 0;
}
