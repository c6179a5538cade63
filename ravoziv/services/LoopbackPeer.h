// Who is on the other end of a loopback TCP connection. Every account on the computer can
// reach a port on 127.0.0.1; a listener that hands out or takes in sign-in material answers
// only the processes of the account it runs for.
#pragma once

#include <QtGlobal>

class QTcpSocket;

namespace quorvane {

enum class LoopbackPeer {
    ThisUser,
    OtherUser,
    // The system lists no connecting end for it (gone already): nobody vouches for it.
    NotListed,
    // The system does not say (no process table of the network to read): the caller's other
    // checks decide alone.
    Unknown,
};

struct LoopbackPeerOwner {
    LoopbackPeer peer = LoopbackPeer::Unknown;
    uint uid = 0; // the owner's account number, for OtherUser
};

// The account that owns the connecting end of an accepted IPv4 loopback connection.
LoopbackPeerOwner loopbackPeerOwner(const QTcpSocket& accepted);

} // namespace quorvane
