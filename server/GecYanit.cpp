/*
 * Builds a whole HTTP/1.1 response by hand, with a status line, fixed headers, the caller's extra
 * headers and the body, then writes it and starts closing the connection.
 */
#include "GecYanit.h"

#include <QTcpSocket>

namespace GecYanit {

namespace {
QByteArray nedenMetni(int durum)
{
    // Reason phrase for the status line; any code not listed gets the generic "Error", so 418 goes
    // out as "HTTP/1.1 418 Error".
    switch (durum) {
    case 200: return "OK";
    case 303: return "See Other";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 429: return "Too Many Requests";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    default: return "Error";
    }
}
}  // namespace

void yaz(QTcpSocket* soket, const HttpYanit& yanit)
{
    if (!soket || soket->state() != QAbstractSocket::ConnectedState)
        return;
    QByteArray b = "HTTP/1.1 " + QByteArray::number(yanit.durum) + ' ' + nedenMetni(yanit.durum) + "\r\n";
    // Content-Length is the body's byte count, and Connection: close matches the disconnect below.
    b += "Content-Type: " + yanit.tur + "\r\nContent-Length: " + QByteArray::number(yanit.govde.size())
         + "\r\nCache-Control: no-store\r\nConnection: close\r\n";
    for (const auto& [a, d] : yanit.basliklar)
        b += a + ": " + d + "\r\n";
    b += "\r\n" + yanit.govde;
    soket->write(b);
    soket->disconnectFromHost();
}

}  // namespace GecYanit
