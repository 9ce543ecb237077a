#pragma once
// An answer written straight to the client's socket, for requests answered
// after their handler has returned (a password check on a worker thread, an
// outside provider's reply). The connection closes after it, so a request
// the client sent meanwhile on the same connection is never answered out of
// order.

#include "HttpYonlendirici.h"

class QTcpSocket;

namespace GecYanit {

// Does nothing when the socket is gone or no longer connected.
void yaz(QTcpSocket* soket, const HttpYanit& yanit);

}  // namespace GecYanit
