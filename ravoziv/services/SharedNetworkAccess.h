// The network access manager that the service requests of one thread share. Qt gives every
// QNetworkAccessManager a thread of its own for HTTP from its first request on, so a manager per
// panel, feed and sync meant a thread (and its heap) per panel, feed and sync that had ever asked
// anything, most of them idle after their first answer. Each request stays its sender's: it ends
// when the sender goes, as it did with a manager of the sender's own.
#pragma once

#include <QNetworkAccessManager>

class QIODevice;
class QNetworkReply;
class QNetworkRequest;
class QObject;

namespace quorvane {

// The manager every outside request of the terminal is sent through. Over HTTP/2 Qt 6 takes a
// stream's data in as fast as the peer sends it, granting the peer more room as each frame
// arrives rather than as the reply is read: the bound a reply sets on what is read ahead does
// not hold there, and a service that floods an answer while the window is busy (a modal dialog,
// a long paint) had 1.7 GB read into the terminal in two seconds. Its requests therefore go out
// as HTTP/1.1, where the network thread stops reading once the reply holds its bound.
class OutsideNetworkAccess final : public QNetworkAccessManager {
public:
    using QNetworkAccessManager::QNetworkAccessManager;

protected:
    QNetworkReply* createRequest(Operation op, const QNetworkRequest& request, QIODevice* outgoingData) override;
};

// The calling thread's manager, made on first use: on the application's thread a child of the
// application object, elsewhere deleted when the thread ends. Never null while a
// QCoreApplication exists.
QNetworkAccessManager* sharedNetworkAccess();

// A GET through the calling thread's shared manager on behalf of `owner`: the reply is the
// owner's child (an owner of another thread is tied to it instead), so a reply still running
// when the owner is destroyed ends with it.
QNetworkReply* sharedGet(QObject* owner, const QNetworkRequest& request);

} // namespace quorvane
