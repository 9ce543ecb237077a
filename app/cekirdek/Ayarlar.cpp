/*
 * Builds the settings of one run from the command line and the small JSON settings file. yukle
 * picks the data folder, reads the saved language, widens the arguments with etkinArgumanlar and
 * resolves the passwords from arguments or files. It then hands everything to the constructor,
 * which derives the remaining flags from the same effective list. kaydet writes the server and the
 * language back to ayarlar.json in that data folder.
 */
#include "cekirdek/Ayarlar.h"

#include "cekirdek/HizmetSabitleri.h"
#include "cekirdek/JsonDosya.h"
#include "platform/Klasorler.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <stdexcept>

#ifndef ZELVANO_VARSAYILAN_SUNUCU
// Applies only when the build defines no other default, so it can be replaced at compile time.
#define ZELVANO_VARSAYILAN_SUNUCU "https://sunucu.zelvano.com"
#endif

namespace {
// Matches whole arguments only, so "--sistem=1" does not set the "--sistem" flag.
bool bayrak(const QStringList& l, const char* ad) { return l.contains(QString::fromLatin1(ad)); }

// A password from "--<ad>-dosyasi=<path>" ("-": standard input): its first
// line. A password on the command line is visible to every local user in the
// process list; one in a file or a pipe is not.
std::optional<QString> dosyadanParola(const QStringList& l, const QString& ad) {
  // For ad "parola" the prefix is "--parola-dosyasi=". "--parola=x" does not start with it, so the
  // two forms never match each other.
  const QString onek = QStringLiteral("--") + ad + QStringLiteral("-dosyasi=");
  for (const QString& a : l) {
    if (!a.startsWith(onek)) continue;
    const QString yol = a.mid(onek.size());
    QFile f;
    // "-" reads what is piped to standard input; any other value is a path. The comma sets the
    // file name before opening.
    const bool acildi = yol == QLatin1String("-") ? f.open(stdin, QIODevice::ReadOnly) : (f.setFileName(yol), f.open(QIODevice::ReadOnly));
    // A named but unreadable file stops startup instead of running on without a password.
    if (!acildi) throw std::runtime_error(("Parola dosyası okunamadı: " + yol).toStdString());
    // Only the first line is read, with a length cap, and its trailing CR and LF characters are
    // removed. An empty file gives an empty string, not none.
    QByteArray satir = f.readLine(4096);
    while (satir.endsWith('\n') || satir.endsWith('\r')) satir.chop(1);
    return QString::fromUtf8(satir);
  }
  return std::nullopt;
}
}  // namespace

Ayarlar::Ayarlar(QString sunucu_, std::optional<QString> dil_, std::optional<QString> parola_, bool otomatikKabul_,
                 std::optional<QString> durumDosyasi_, QString veriKlasoru_, bool girdiKuru_, QStringList argumanlar_)
    : sunucu(std::move(sunucu_)),
      dil(std::move(dil_)),
      parola(std::move(parola_)),
      otomatikKabul(otomatikKabul_),
      durumDosyasi(std::move(durumDosyasi_)),
      veriKlasoru(std::move(veriKlasoru_)),
      girdiKuru(girdiKuru_),
      ayarDosyasi(QDir(veriKlasoru).filePath("ayarlar.json")),
      argumanlar(std::move(argumanlar_)) {
  const auto& a = argumanlar;
  // Only the exact argument "--kanal=beta" selects 2; any other channel value, or none at all,
  // leaves 1.
  kanal = bayrak(a, "--kanal=beta") ? 2 : 1;
  otomatikGuncelle = bayrak(a, "--otomatik-guncelle");
  guncellemeDogrula = _deger(a, "guncelleme-dogrula");
  uzakBaglanNo = _deger(a, "uzak-baglan");
  uzakParola = _deger(a, "uzak-parola").value_or(QString());
  kvkkOtomatik = bayrak(a, "--kvkk-otomatik");
  sistem = bayrak(a, "--sistem");
  // System mode always implies no advertisements, whatever the other flags say.
  reklamYok = bayrak(a, "--reklam-yok") || sistem;
  arayuz = bayrak(a, "--arayuz");
  hizliDestek = bayrak(a, "--hizli-destek");
  taniGunlugu = _deger(a, "tani-gunlugu");
}

QString Ayarlar::sunucuKoku() const {
  static const QRegularExpression sondakiEgik(QStringLiteral("/+$"));
  QString s = sunucu;
  return s.replace(sondakiEgik, QString());
}

QString Ayarlar::varsayilanSunucu() { return QStringLiteral(ZELVANO_VARSAYILAN_SUNUCU); }

std::optional<QString> Ayarlar::_deger(const QStringList& liste, const QString& ad) {
  const QString onek = QStringLiteral("--") + ad + QLatin1Char('=');
  for (const QString& a : liste) {
    // The first match wins. "--ad=" with nothing after it yields an empty string rather than none.
    if (a.startsWith(onek)) return a.mid(onek.size());
  }
  return std::nullopt;
}

QStringList Ayarlar::etkinArgumanlar(const QStringList& argumanlar, const std::optional<QString>& paylasilanKok) {
  QStringList etkin = argumanlar;
  // An explicit mode choice is never overridden. The flag is added only when the shared root is
  // known and non-empty and the channel path is a directory.
  if (!argumanlar.contains(QStringLiteral("--sistem")) && !argumanlar.contains(QStringLiteral("--arayuz")) &&
      paylasilanKok && !paylasilanKok->isEmpty()) {
    const QString kanal = QDir(*paylasilanKok).filePath(QString::fromLatin1(HizmetSabitleri::kanalAltKlasoru));
    if (QFileInfo(kanal).isDir()) etkin.append(QStringLiteral("--arayuz"));
  }
  return etkin;
}

std::optional<QString> Ayarlar::kayitliDil(const QString& ayarDosyasi) {
  const auto json = JsonDosya::oku(ayarDosyasi);
  if (!json || !json->is_object()) return std::nullopt;
  const auto it = json->find("dil");
  if (it == json->end() || !it->is_string()) return std::nullopt;
  return QString::fromStdString(it->get<std::string>());
}

QCoro::Task<std::unique_ptr<Ayarlar>> Ayarlar::yukle(QStringList argumanlar) {
  const QString destek = Klasorler::destekKlasoru();
  const auto profil = _deger(argumanlar, "profil");
  QString veri;
  // Data folder precedence: "--veri=" as given, else "profil-<name>" under the support folder
  // ("--profil=test" gives <destek>/profil-test), else the support folder itself.
  if (auto v = _deger(argumanlar, "veri")) {
    veri = *v;
  } else if (profil) {
    veri = QDir(destek).filePath(QStringLiteral("profil-") + *profil);
  } else {
    veri = destek;
  }
  // mkpath also succeeds when the folder already exists, so only a real creation failure stops
  // loading.
  if (!QDir().mkpath(veri)) {
    throw std::runtime_error(("Veri klasörü oluşturulamadı: " + veri).toStdString());
  }

  const QString ayarDosyasi = QDir(veri).filePath("ayarlar.json");
  // The saved language is read from the chosen data folder, so each profile keeps its own.
  const auto kayitli = kayitliDil(ayarDosyasi);
  const QStringList etkin = etkinArgumanlar(argumanlar, Klasorler::paylasilanVeriKoku());

  auto dilDegeri = _deger(etkin, "dil");
  // The command line's value comes first; the file is read only without one.
  std::optional<QString> parola = _deger(etkin, "parola");
  if (!parola) parola = dosyadanParola(etkin, QStringLiteral("parola"));
  // A language given on the command line overrides the saved one.
  auto a = std::make_unique<Ayarlar>(_deger(etkin, "sunucu").value_or(varsayilanSunucu()), dilDegeri ? dilDegeri : kayitli,
                                     parola, etkin.contains(QStringLiteral("--otomatik-kabul")),
                                     _deger(etkin, "durum-dosyasi"), veri, etkin.contains(QStringLiteral("--girdi-kuru")), etkin);
  // Same precedence as the password: the file is read only when no "--uzak-parola=" was given. The
  // constructor has already taken that value, or an empty string when the argument is absent.
  if (!_deger(etkin, "uzak-parola"))
    if (const std::optional<QString> p = dosyadanParola(etkin, QStringLiteral("uzak-parola"))) a->uzakParola = *p;
  co_return a;
}

QCoro::Task<void> Ayarlar::kaydet() const {
  // Only the server and the language are written. A missing language leaves out the "dil" key, so
  // kayitliDil later returns none.
  nlohmann::ordered_json j = nlohmann::ordered_json::object();
  j["sunucu"] = sunucu.toStdString();
  if (dil) j["dil"] = dil->toStdString();
  // Failures propagate: the caller's failure hook reports them.
  JsonDosya::yaz(ayarDosyasi, j);
  co_return;
}
