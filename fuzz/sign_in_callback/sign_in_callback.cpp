// Fuzzes the browser sign-in's callback line (anything on this machine can send one): the
// reader takes any bytes, only a "GET" line can carry tokens, and the page it answers with
// states its own length.
#include <QByteArray>
#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "services/RavozivSignIn.h"

using namespace quorvane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString line = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const RavozivSignIn::Callback c = RavozivSignIn::readRequestLine(line);
    if (c.hasAccess && !c.isGet) {
        std::fprintf(stderr, "sign_in_callback: tokens read from a line that is not a GET\n");
        std::abort();
    }
    if (!c.hasAccess && (!c.access.isEmpty() || !c.refresh.isEmpty() || c.ttl != 0)) {
        std::fprintf(stderr, "sign_in_callback: values read without an access item\n");
        std::abort();
    }
    const QByteArray answer = RavozivSignIn::response(c.state, c.access);
    const qsizetype body = answer.indexOf("\r\n\r\n");
    const QByteArray length = "Content-Length: " + QByteArray::number(answer.size() - body - 4) + "\r\n";
    if (body < 0 || !answer.left(body + 2).contains(length)) {
        std::fprintf(stderr, "sign_in_callback: the page's length is not what it says\n");
        std::abort();
    }
    return 0;
}
