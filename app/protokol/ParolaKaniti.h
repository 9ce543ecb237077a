#pragma once
// The one-time password and the proof that a viewer knows it, without the
// password crossing the hub.
#include <QByteArray>
#include <QCoroTask>
#include <QString>

namespace ParolaKaniti {

inline constexpr const char* alfabe = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";

// Six characters drawn uniformly from the alphabet with a CSPRNG.
QString yeniParola();
// Base64 of 16 random bytes.
QString yeniSoru();

// HMAC-SHA-256 of label + lower-cased session id + "|" + nonce, keyed with the password.
QByteArray _hmac(const QString& parola, const QByteArray& mesaj);
QByteArray mesaj(const QString& oturumKimligi, const QString& soru);
bool _sabitZamanliEsit(const QByteArray& a, const QByteArray& b);

// What the viewer makes of a typed password: white space removed, upper case.
QString parolaBicimi(const QString& yazilan);
QCoro::Task<QString> parolaYaniti(QString parola, QString oturumKimligi, QString soru);

// Host side: is `kanitBase64` the proof of `parola` for this session and nonce?
// A proof that is not valid base64 counts as invalid.
bool dogrula(const QString& parola, const QString& oturumKimligi, const QString& soru, const QString& kanitBase64);

}  // namespace ParolaKaniti
