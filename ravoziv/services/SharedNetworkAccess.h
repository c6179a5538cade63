// The network access manager that the service requests of one thread share. Qt gives every
// QNetworkAccessManager a thread of its own for HTTP from its first request on, so a manager per
// panel, feed and sync meant a thread (and its heap) per panel, feed and sync that had ever asked
// anything, most of them idle after their first answer. Each request stays its sender's: it ends
// when the sender goes, as it did with a manager of the sender's own.
#pragma once

class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;
class QObject;

namespace quorvane {

// The calling thread's manager, made on first use: on the application's thread a child of the
// application object, elsewhere deleted when the thread ends. Never null while a
// QCoreApplication exists.
QNetworkAccessManager* sharedNetworkAccess();

// A GET through the calling thread's shared manager on behalf of `owner`: the reply is the
// owner's child (an owner of another thread is tied to it instead), so a reply still running
// when the owner is destroyed ends with it.
QNetworkReply* sharedGet(QObject* owner, const QNetworkRequest& request);

} // namespace quorvane
