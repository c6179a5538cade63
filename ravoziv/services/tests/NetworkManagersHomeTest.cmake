# Script mode: plants every way NetworkManagersHome.cmake must catch of making a manager on a
# made-up tree, beside the look-alikes it must leave alone, and checks that the guard fails
# naming exactly the planted lines, in order.
#   cmake -DGUARD=<NetworkManagersHome.cmake> -DWORK=<empty folder of this test> -P this
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE "${WORK}")

file(WRITE "${WORK}/data/Planted.cpp" [=[
#include <QNetworkAccessManager>
Feed::Feed() : m_manager(new QNetworkAccessManager(this)) {}
auto* nam = new QNetworkAccessManager;
auto owned = std::make_unique<QNetworkAccessManager>();
void Feed::once() { QNetworkAccessManager local; local.get(request); }
QNetworkAccessManager{}.get(request);
]=])
file(WRITE "${WORK}/data/Planted.h" [=[
class Feed : public QObject {
    QNetworkAccessManager m_network{this};
};
class FeedAccess : public QNetworkAccessManager {};
class FeedAccess2 final : protected QObject, QNetworkAccessManager {};
]=])
# Look-alikes that make no manager: pointers, references, its enums, signals, forward
# declarations, the include, comments, the terminal's own manager.
file(WRITE "${WORK}/data/LookAlike.cpp" [=[
#include <QNetworkAccessManager>
class QNetworkAccessManager;
QNetworkAccessManager* m_manager = sharedNetworkAccess();
void Feed::use(QNetworkAccessManager& manager, const QNetworkAccessManager* other);
connect(sharedNetworkAccess(), &QNetworkAccessManager::finished, this, &Feed::done);
const bool upload = op != QNetworkAccessManager::GetOperation;
QPointer<QNetworkAccessManager> m_held;
auto* own = new OutsideNetworkAccess(this);
// A QNetworkAccessManager nam; here would let HTTP/2 through.
 * a block comment on new QNetworkAccessManager(this)
auto manager = static_cast<QNetworkAccessManager*>(object);
]=])
# The terminal's manager is made in its one home; tests make managers as they like.
file(WRITE "${WORK}/services/SharedNetworkAccess.h" [=[
class OutsideNetworkAccess final : public QNetworkAccessManager {
    using QNetworkAccessManager::QNetworkAccessManager;
};
]=])
file(WRITE "${WORK}/data/tests/PlantedTest.cpp" [=[
QNetworkAccessManager nam;
]=])

execute_process(COMMAND ${CMAKE_COMMAND} "-DROOTS=${WORK}" -P "${GUARD}"
                RESULT_VARIABLE _rc OUTPUT_VARIABLE _out ERROR_VARIABLE _err)
if(_rc EQUAL 0)
  message(FATAL_ERROR "The guard passed a tree with planted managers:\n${_out}${_err}")
endif()
string(FIND "${_err}" "CMake Error" _end)
string(SUBSTRING "${_err}" 0 ${_end} _report)

set(_expected [=[
These sources make a network access manager of their own:
  data/Planted.cpp: Feed::Feed() : m_manager(new QNetworkAccessManager(this)) {}
  data/Planted.cpp: auto* nam = new QNetworkAccessManager;
  data/Planted.cpp: auto owned = std::make_unique<QNetworkAccessManager>();
  data/Planted.cpp: void Feed::once() { QNetworkAccessManager local; local.get(request); }
  data/Planted.cpp: QNetworkAccessManager{}.get(request);
  data/Planted.h: QNetworkAccessManager m_network{this};
  data/Planted.h: class FeedAccess : public QNetworkAccessManager {};
  data/Planted.h: class FeedAccess2 final : protected QObject, QNetworkAccessManager {};
Send through services/SharedNetworkAccess.h instead (sharedNetworkAccess(), sharedGet, or an OutsideNetworkAccess where a manager of its own is needed): it asks for HTTP/1.1, where a reply's bound on reading ahead holds.
]=])
if(NOT _report STREQUAL _expected)
  message(FATAL_ERROR "The guard's report differs.\n--- expected\n${_expected}--- reported\n${_report}")
endif()
file(REMOVE_RECURSE "${WORK}")
