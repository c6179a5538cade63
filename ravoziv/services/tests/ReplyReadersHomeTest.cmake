# Script mode: plants every form ReplyReadersHome.cmake must catch on a made-up tree, beside the
# look-alikes it must leave alone, and checks that the guard fails naming exactly the planted
# lines, in order.
#   cmake -DGUARD=<ReplyReadersHome.cmake> -DWORK=<empty folder of this test> -P this
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE "${WORK}")

# Replies read where they are received, by every name a reply goes by.
file(WRITE "${WORK}/data/Planted.cpp" [=[
#include <QNetworkReply>
void Feed::onFinished() {
    auto* reply = qobject_cast<QNetworkReply*>(sender());
    const QByteArray body = reply->readAll();
}
void Feed::onChunk(QNetworkReply* chunkReply, int n) { buffer += chunkReply->read(n); }
void Feed::peekAt(QNetworkReply& r) { if (r.peek(4) == "{\"a\"") return; }
void Feed::send() {
    auto* answer = m_manager->get(request);
    connect(answer, &QNetworkReply::readyRead, this, [answer] { sink(answer->readAll()); });
    QPointer<QNetworkReply> m_pending = sharedGet(this, request);
    if (m_pending->bytesAvailable() > 16) m_pending->skip(16);
}
const QJsonDocument doc = QJsonDocument::fromJson(qobject_cast<QNetworkReply*>(sender())->readAll());
]=])
# Look-alikes that read no reply: files, sockets, processes, comments, a reply's other calls.
file(WRITE "${WORK}/data/LookAlike.cpp" [=[
#include <QNetworkReply>
const QByteArray bytes = file.readAll();
buffer += m_socket->readAll();
const QString log = QString::fromLocal8Bit(m_process->readAll());
// A reply->readAll() here would hold whatever the service sends.
 * a block comment on reply->read(n)
void Feed::onEnd(QNetworkReply* reply) { reply->deleteLater(); const int s = reply->error(); }
QByteArray replyBody = stored.readAll();
]=])
# A file that names no reply at all is not read for one.
file(WRITE "${WORK}/data/NoReplies.cpp" [=[
const QByteArray reply = socket->readAll();
auto* reply2 = cache->get(key); reply2->readAll();
]=])
# The reader itself is the one home of reading a reply; tests read replies as they like.
file(WRITE "${WORK}/services/ReplyReader.cpp" [=[
#include <QNetworkReply>
void take(QNetworkReply* m_reply) { const QByteArray data = m_reply->readAll(); }
]=])
file(WRITE "${WORK}/data/tests/PlantedTest.cpp" [=[
#include <QNetworkReply>
QNetworkReply* reply = nam.get(request); EXPECT_EQ(reply->readAll(), "{}");
]=])

execute_process(COMMAND ${CMAKE_COMMAND} "-DROOTS=${WORK}" -P "${GUARD}"
                RESULT_VARIABLE _rc OUTPUT_VARIABLE _out ERROR_VARIABLE _err)
if(_rc EQUAL 0)
  message(FATAL_ERROR "The guard passed a tree with planted reads:\n${_out}${_err}")
endif()
string(FIND "${_err}" "CMake Error" _end)
string(SUBSTRING "${_err}" 0 ${_end} _report)

set(_expected [=[
These sources read a network reply themselves:
  data/Planted.cpp: const QByteArray body = reply->readAll();
  data/Planted.cpp: void Feed::onChunk(QNetworkReply* chunkReply, int n) { buffer += chunkReply->read(n); }
  data/Planted.cpp: void Feed::peekAt(QNetworkReply& r) { if (r.peek(4) == "{\"a\"") return; }
  data/Planted.cpp: connect(answer, &QNetworkReply::readyRead, this, [answer] { sink(answer->readAll()); });
  data/Planted.cpp: if (m_pending->bytesAvailable() > 16) m_pending->skip(16);
  data/Planted.cpp: const QJsonDocument doc = QJsonDocument::fromJson(qobject_cast<QNetworkReply*>(sender())->readAll());
Read it through services/ReplyReader.h instead (replyreader::read, readParsed or stream): it caps the body by its kind, streams it and parses it off the window's thread.
]=])
if(NOT _report STREQUAL _expected)
  message(FATAL_ERROR "The guard's report differs.\n--- expected\n${_expected}--- reported\n${_report}")
endif()
file(REMOVE_RECURSE "${WORK}")
