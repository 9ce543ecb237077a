#pragma once
#include <QString>
#include <QStringList>
#include <QCoroTask>
#include <memory>
#include <optional>

// Settings of one run: command line plus the small settings file. Built once;
// only the language code changes later.
class Ayarlar {
 public:
  QString sunucu;
  std::optional<QString> dil;
  std::optional<QString> parola;
  bool otomatikKabul = false;
  std::optional<QString> durumDosyasi;
  QString veriKlasoru;
  bool girdiKuru = false;
  QString ayarDosyasi;
  const QStringList argumanlar;
  int kanal = 1;
  bool otomatikGuncelle = false;
  std::optional<QString> guncellemeDogrula;
  std::optional<QString> uzakBaglanNo;
  QString uzakParola;
  bool kvkkOtomatik = false;
  bool sistem = false;
  bool reklamYok = false;
  bool arayuz = false;
  bool hizliDestek = false;
  std::optional<QString> taniGunlugu;

  Ayarlar(QString sunucu, std::optional<QString> dil, std::optional<QString> parola, bool otomatikKabul,
          std::optional<QString> durumDosyasi, QString veriKlasoru, bool girdiKuru, QStringList argumanlar);

  // Server base URL without trailing slashes; every API and hub URL starts here.
  QString sunucuKoku() const;

  static QCoro::Task<std::unique_ptr<Ayarlar>> yukle(QStringList argumanlar);
  QCoro::Task<void> kaydet() const;

  // Value of the first "--<ad>=" argument, or none.
  static std::optional<QString> _deger(const QStringList& liste, const QString& ad);

  // The default server base URL of this build.
  static QString varsayilanSunucu();

  // The effective argument list: "--arayuz" is added when the session channel
  // folder of the service exists and neither "--sistem" nor "--arayuz" was given.
  static QStringList etkinArgumanlar(const QStringList& argumanlar, const std::optional<QString>& paylasilanKok);

  // "dil" of ayarlar.json, or none for a missing or malformed file.
  static std::optional<QString> kayitliDil(const QString& ayarDosyasi);
};
