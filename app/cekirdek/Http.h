#pragma once
#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QNetworkAccessManager>
#include <QPair>
#include <QUrl>
#include <chrono>
#include <nlohmann/json.hpp>
#include <stdexcept>

// A transport failure (no connection, time limit reached). Its text is worded
// so the connection-error classification recognises it.
class HttpHatasi : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct HttpYanit {
  int durum = 0;
  QByteArray govde;
};

namespace Http {

using Basliklar = QList<QPair<QByteArray, QByteArray>>;

// One request with a total time limit; any HTTP status is a reply, only
// transport failures throw HttpHatasi.
QCoro::Task<HttpYanit> istek(QNetworkAccessManager& ag, QByteArray yontem, QUrl url, Basliklar basliklar,
                              QByteArray govde, std::chrono::milliseconds sure);

QCoro::Task<HttpYanit> jsonGonder(QNetworkAccessManager& ag, QUrl url, const nlohmann::ordered_json& govde,
                                  Basliklar basliklar, std::chrono::milliseconds sure);

// The process's shared network access manager (main thread).
QNetworkAccessManager& ag();

}  // namespace Http
