/*
 * Sends HTTP requests through Qt's network stack as QCoro coroutines. `istek` returns status and
 * body for any HTTP status and throws HttpHatasi only for transport failures. `jsonGonder`
 * serialises a JSON body and forwards it to `istek` as a POST.
 */
#include "cekirdek/Http.h"

#include <QCoroNetworkReply>
#include <QNetworkReply>
#include <memory>

namespace Http {

QNetworkAccessManager& ag() {
  // Created on first use and never deleted, so it lives until the process ends.
  static QNetworkAccessManager* a = new QNetworkAccessManager();
  return *a;
}

QCoro::Task<HttpYanit> istek(QNetworkAccessManager& ag, QByteArray yontem, QUrl url, Basliklar basliklar,
                              QByteArray govde, std::chrono::milliseconds sure) {
  QNetworkRequest r(url);
  for (const auto& [ad, deger] : basliklar) r.setRawHeader(ad, deger);
  // A 3xx answer comes back with its own status instead of being followed.
  r.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
  // Qt aborts the transfer when no data moves for `sure` milliseconds.
  r.setTransferTimeout(int(sure.count()));
  std::unique_ptr<QNetworkReply> yanit(ag.sendCustomRequest(r, yontem, govde));
  // The outer wait is half a second longer than the transfer timeout. For sure = 15000 it gives up
  // after 15500 ms, and the message says "after 15 s".
  co_await qCoro(yanit.get()).waitForFinished(sure + std::chrono::milliseconds(500));
  if (!yanit->isFinished()) {
    yanit->abort();
    throw HttpHatasi(("TimeoutException after " + QString::number(sure.count() / 1000.0) + " s: the server did not answer (" +
                      url.host() + ")").toStdString());
  }
  // With no status attribute, no HTTP answer arrived at all. The reply's error code then picks the
  // exception text. A 404 or 500 returns normally.
  const QVariant durum = yanit->attribute(QNetworkRequest::HttpStatusCodeAttribute);
  if (!durum.isValid()) {
    switch (yanit->error()) {
      case QNetworkReply::HostNotFoundError:
        throw HttpHatasi(("Failed host lookup: " + url.host() + " (" + yanit->errorString() + ")").toStdString());
      case QNetworkReply::TimeoutError:
      case QNetworkReply::OperationCanceledError:
        throw HttpHatasi(("TimeoutException after " + QString::number(sure.count() / 1000.0) + " s: " + yanit->errorString())
                             .toStdString());
      case QNetworkReply::SslHandshakeFailedError:
        throw HttpHatasi(("HandshakeException: Handshake error in client (" + yanit->errorString() + ")").toStdString());
      case QNetworkReply::ConnectionRefusedError:
        throw HttpHatasi(("SocketException: Connection refused (" + url.host() + ")").toStdString());
      case QNetworkReply::RemoteHostClosedError:
        throw HttpHatasi(("SocketException: Connection reset by peer (" + url.host() + ")").toStdString());
      default:
        throw HttpHatasi(("SocketException: " + yanit->errorString()).toStdString());
    }
  }
  co_return HttpYanit{durum.toInt(), yanit->readAll()};
}

QCoro::Task<HttpYanit> jsonGonder(QNetworkAccessManager& ag, QUrl url, const nlohmann::ordered_json& govde,
                                  Basliklar basliklar, std::chrono::milliseconds sure) {
  // The JSON content type is added after the caller's headers, and `dump()` gives compact text.
  basliklar.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/json")));
  co_return co_await istek(ag, "POST", std::move(url), std::move(basliklar), QByteArray::fromStdString(govde.dump()),
                           sure);
}

}  // namespace Http
