#pragma once
// The portal's HTTP API as a test calls it: sign-in and pairing codes for the
// accounts whose viewers and links the host tests exercise.
#include "GeciciOrtam.h"

#include <QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <nlohmann/json.hpp>

class PortalIstemcisi {
 public:
  using json = nlohmann::ordered_json;
  explicit PortalIstemcisi(QString sunucu) : _sunucu(std::move(sunucu)) {}

  json cagir(const QString& yontem, const QString& yol, const json& govde, const QString& belirtec = {}) {
    QNetworkRequest r(QUrl(_sunucu + "/api/portal/" + yol));
    r.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    if (!belirtec.isEmpty()) r.setRawHeader("Authorization", "Bearer " + belirtec.toUtf8());
    QNetworkReply* y = _ag.sendCustomRequest(r, yontem.toUtf8(), QByteArray::fromStdString(govde.dump()));
    bitir(qCoro(y).waitForFinished());
    const QByteArray b = y->readAll();
    y->deleteLater();
    return json::parse(b.toStdString(), nullptr, false);
  }
  // An access token of the account; empty when the sign-in failed.
  QString girisYap(const QString& eposta, const QString& parola) {
    const json j = cagir("POST", "giris", {{"email", eposta.toStdString()}, {"sifre", parola.toStdString()}});
    return QString::fromStdString(j.value("data", json::object()).value("token", std::string()));
  }
  QString eslemeKodu(const QString& belirtec) {
    const json j = cagir("POST", "cihaz-esleme-kodu", json::object(), belirtec);
    return QString::fromStdString(j.value("data", json::object()).value("kod", std::string()));
  }
  // The account's number, as its token carries it.
  static qint64 hesapNo(const QString& belirtec) {
    const QByteArray yuk = QByteArray::fromBase64(belirtec.section('.', 1, 1).toLatin1(), QByteArray::Base64UrlEncoding);
    return json::parse(yuk.toStdString(), nullptr, false).value("musteriId", qint64(0));
  }

 private:
  QString _sunucu;
  QNetworkAccessManager _ag;
};
