/*
 * Helpers shared by the shell tests. One saves a widget's grab as a PNG in the screenshot folder.
 * The others build account-session, device, address-book and recent-session records field by
 * field, so a test can fill the account service's lists in one expression each.
 */
#pragma once
// Shared pieces of the shell tests: the screenshot folder, a signed-in
// session and records of the account's lists.
#include "EkranKlasoru.h"
#include "ArayuzOrtami.h"
#include "hesap/HesapKayitlari.h"
#include "hesap/HesapServisi.h"
#include "hesap/SonOturum.h"

#include <QDir>

inline void kabukEkranKaydet(QWidget& w, const QString& ad) {
  // The file is the given name plus ".png" inside the screenshot folder; saving again under the
  // same name replaces the earlier picture.
  w.grab().save(ekranKlasoru() + QStringLiteral("/%1.png").arg(ad));
}

inline HesapOturumu oturumOrnegi(const QString& ad = QStringLiteral("Deniz Yılmaz")) {
  HesapOturumu o;
  o.token = QStringLiteral("a.b.c");
  // The expiry is computed at call time, one hour after now.
  o.expiration = QDateTime::currentDateTime().addSecs(3600);
  o.adSoyad = ad;
  o.email = QStringLiteral("deniz@ornek.test");
  return o;
}

inline HesapCihazi cihaz(const QString& no, const QString& ad, int platform, bool cevrimici) {
  HesapCihazi c;
  c.cihazNo = no;
  c.ad = ad;
  c.platform = platform;
  c.cevrimici = cevrimici;
  return c;
}

inline AdresKaydi kayit(qint64 id, const QString& no, const QString& takma, int platform, bool cevrimici, bool favori) {
  AdresKaydi k;
  k.id = id;
  k.cihazNo = no;
  k.takmaAd = takma;
  k.platform = platform;
  k.cevrimici = cevrimici;
  k.favori = favori;
  return k;
}

inline SonOturum sonOturum(const QString& no, const QString& ad, int platform, const QDateTime& zaman, bool cevrimici) {
  SonOturum o;
  o.hostCihazNo = no;
  o.hostCihazAd = ad;
  o.hostPlatform = platform;
  o.istekTarihi = zaman;
  o.cevrimici = cevrimici;
  return o;
}
