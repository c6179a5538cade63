// GETs through the shared manager against loopback services: a body within the megabyte every
// reader may hold, announced, is written by the network thread into one buffer the reply reads
// from, and whatever way a body comes (into that buffer, in pieces, past the megabyte, as an
// error page) the taker gets the bytes that were sent; a body cut short is an error, and one past
// the taker's cap is refused.
#include "services/SharedNetworkAccess.h"

#include "HttpService.h"
#include "services/ReplyReader.h"

#include <QByteArray>
#include <QHostAddress>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>

#include <optional>

using namespace quorvane;
using quorvane::testkit::HttpReply;
using quorvane::testkit::HttpService;

namespace {

// Bytes of a prime-length pattern: a piece laid at the wrong place shows in the bytes.
QByteArray patterned(qsizetype bytes) {
    QByteArray pattern;
    for (int i = 0; i < 1021; ++i)
        pattern.append(char((i * 37 + i / 7) & 0xff));
    return pattern.repeated(int(bytes / pattern.size()) + 1).left(bytes);
}

// A service that announces more body than it sends and then hangs up.
class CutShortService : public QObject {
public:
    CutShortService(qint64 announced, QByteArray sent) : m_announced(announced), m_sent(std::move(sent)) {
        m_server.listen(QHostAddress::LocalHost);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    if (!socket->readAll().contains("\r\n\r\n"))
                        return;
                    socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                                  QByteArray::number(m_announced) + "\r\nConnection: close\r\n\r\n" + m_sent);
                    socket->disconnectFromHost();
                });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1/cut").arg(m_server.serverPort()); }

private:
    QTcpServer m_server;
    qint64 m_announced;
    QByteArray m_sent;
};

struct Heard {
    ReplyEnd end;
    bool intoOneBuffer = false; // the network thread wrote the body into the reply's own buffer
};

std::optional<Heard> readThroughShared(QObject* context, const QNetworkRequest& request, ReplyBounds bounds = {}) {
    std::optional<Heard> heard;
    replyreader::read(
        sharedGet(context, request), ReplyKind::PanelReply, context,
        [&heard](const ReplyEnd& end) {
            heard = Heard{end, end.reply->attribute(QNetworkRequest::DownloadBufferAttribute).isValid()};
        },
        bounds);
    if (!QTest::qWaitFor([&] { return heard.has_value(); }, 20000))
        return std::nullopt;
    return heard;
}

} // namespace

TEST(SharedNetworkAccessTest, EveryWayABodyComesHandsOverItsBytes) {
    HttpService service;
    ASSERT_TRUE(service.start());
    QObject context;
    const QByteArray history = patterned(880 * 1024); // the chart's minute history is about this
    const QByteArray large = patterned(1536 * 1024);
    HttpReply unannounced = HttpReply::generated({}, patterned(1021), 400 * 1021);
    struct Case {
        const char* name;
        HttpReply reply;
        QByteArray expected;
        int status;
        bool intoOneBuffer;
        std::optional<qint64> callersOwnBuffer; // a request that says for itself
    };
    const Case cases[] = {
        {"announced, within the megabyte", HttpReply::json(history), history, 200, true, {}},
        {"announced, past the megabyte", HttpReply::json(large), large, 200, false, {}},
        {"not announced", unannounced, patterned(1021).repeated(400), 200, false, {}},
        {"an error page", HttpReply::json(history, 404), history, 404, false, {}},
        {"a caller that wants no such buffer", HttpReply::json(history), history, 200, false, qint64(0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = QStringLiteral("/body/%1").arg(&c - cases);
        service.setReply(path, c.reply);
        QNetworkRequest request(QUrl(service.baseUrl() + path));
        if (c.callersOwnBuffer)
            request.setAttribute(QNetworkRequest::MaximumDownloadBufferSizeAttribute, *c.callersOwnBuffer);
        const std::optional<Heard> heard = readThroughShared(&context, request);
        ASSERT_TRUE(heard.has_value());
        EXPECT_EQ(heard->end.httpStatus, c.status);
        EXPECT_EQ(heard->end.ok(), c.status == 200) << heard->end.errorText.toStdString();
        EXPECT_EQ(heard->intoOneBuffer, c.intoOneBuffer);
        ASSERT_EQ(heard->end.body.size(), c.expected.size());
        EXPECT_TRUE(heard->end.body == c.expected) << "the bytes part from what was sent";
    }
}

TEST(SharedNetworkAccessTest, ABodyCutShortOrPastItsCapIsNoAnswer) {
    QObject context;
    {
        SCOPED_TRACE("announced 880 kB, 500 kB sent");
        CutShortService cut(880 * 1024, patterned(500 * 1024));
        const std::optional<Heard> heard = readThroughShared(&context, QNetworkRequest(QUrl(cut.url())));
        ASSERT_TRUE(heard.has_value());
        EXPECT_FALSE(heard->end.ok());
        EXPECT_NE(heard->end.error, QNetworkReply::NoError);
        EXPECT_FALSE(heard->end.errorText.isEmpty());
    }
    {
        SCOPED_TRACE("announced within the megabyte, past the taker's cap");
        HttpService service;
        ASSERT_TRUE(service.start());
        service.setReply(QStringLiteral("/capped"), HttpReply::json(patterned(880 * 1024)));
        const std::optional<Heard> heard =
            readThroughShared(&context, QNetworkRequest(QUrl(service.baseUrl() + QStringLiteral("/capped"))),
                              ReplyBounds{64 * 1024, -1});
        ASSERT_TRUE(heard.has_value());
        EXPECT_TRUE(heard->end.refused);
        EXPECT_FALSE(heard->end.ok());
        EXPECT_TRUE(heard->end.body.isEmpty());
    }
}
