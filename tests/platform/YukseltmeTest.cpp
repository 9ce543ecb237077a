// Administrator rights on this platform: the elevation state, the capability
// that follows pkexec, the restart of our own executable through a stand-in
// pkexec (a list, never a shell), and the password hand-over file: protected,
// taken once, short-lived, refused when tampered with.
#include "GeciciOrtam.h"
#include "SahtePkexec.h"
#include "platform/Dpapi.h"
#include "platform/Yetenekler.h"
#include "platform/Yukseltme.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <unistd.h>

namespace {

const QDateTime kAn = QDateTime(QDate(2026, 3, 1), QTime(9, 30, 0, 250), Qt::UTC);

QString devirDosyasi(const QString& veri) { return QDir(veri).filePath(QStringLiteral("parola-devri.bin")); }

QByteArray oku(const QString& yol) {
  QFile f(yol);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void yaz(const QString& yol, const QByteArray& veri) {
  QFile f(yol);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(veri);
}

std::optional<QString> al(const QString& veri, const QDateTime& an) { return bitir(Yukseltme::devredilenParola(veri, an)); }

TEST(Yukseltme, YukseltilmisKesinEtkinKullaniciya) {
  const auto y = Yukseltme::platform()->yukseltilmisKesin();
  ASSERT_TRUE(y.has_value());
  EXPECT_EQ(*y, ::geteuid() == 0);
}

TEST(Yukseltme, YetenekPkexecIleGelir) {
  {
    SahtePkexec yok(SahtePkexec::Davranis::yok);
    EXPECT_FALSE(Yukseltme::platform()->yukseltebilir());
    EXPECT_FALSE(Yetenekler::platformKaydi().yukseltme);
    EXPECT_FALSE(bitir(Yukseltme::platform()->yoneticiOlarakBaslat({QStringLiteral("--x")})));
  }
  SahtePkexec var(SahtePkexec::Davranis::reddet);
  EXPECT_TRUE(Yukseltme::platform()->yukseltebilir());
  EXPECT_TRUE(Yetenekler::platformKaydi().yukseltme);
  EXPECT_TRUE(Yetenekler::platformKaydi().toJson()["yukseltme"].get<bool>());
  // System mode never offers it.
  EXPECT_FALSE(Yetenekler::platformKaydi().sistemModu().yukseltme);
}

TEST(Yukseltme, KendiniPkexecIleListeyleBaslatir) {
  GeciciOrtam ortam;
  SahtePkexec pkexec(SahtePkexec::Davranis::devret, 300);
  const QString isaret = ortam.yol(QStringLiteral("kabuk-calisti"));
  const QStringList argumanlar = {QStringLiteral("--veri=") + ortam.yol(QStringLiteral("veri dizini")),
                                  QStringLiteral("; touch %1 | & echo").arg(isaret),
                                  QStringLiteral("$(touch %1)").arg(isaret), QString(), QString::fromUtf8("ğüş")};
  // True once pkexec has turned into our program (as it does after the user said yes).
  EXPECT_TRUE(bitir(Yukseltme::platform()->yoneticiOlarakBaslat(argumanlar)));
  ASSERT_TRUE(pkexec.devredilenPid().has_value());
  const auto verilen = pkexec.argumanlar();
  ASSERT_TRUE(verilen.has_value());
  EXPECT_TRUE(verilen->front().endsWith(QStringLiteral("/env")));
  const qsizetype program = verilen->indexOf(QCoreApplication::applicationFilePath());
  ASSERT_GT(program, 0);
  for (qsizetype i = 1; i < program; ++i) EXPECT_TRUE(verilen->at(i).contains(QLatin1Char('='))) << i;
  EXPECT_TRUE(verilen->mid(1, program - 1).contains(QStringLiteral("HOME=") + qEnvironmentVariable("HOME")));
  EXPECT_EQ(verilen->mid(program + 1), argumanlar);
  EXPECT_FALSE(QFile::exists(isaret));
  EXPECT_EQ(pkexec.cagriSayisi(), 1);
}

TEST(Yukseltme, ReddedilinceYanlis) {
  for (const auto d : {SahtePkexec::Davranis::reddet, SahtePkexec::Davranis::yetkisiz}) {
    SahtePkexec pkexec(d, 300);
    EXPECT_FALSE(bitir(Yukseltme::platform()->yoneticiOlarakBaslat({QStringLiteral("--a")})));
    EXPECT_EQ(pkexec.cagriSayisi(), 1);
  }
}

// ---------------------------------------------------------------- hand-over

TEST(ParolaDevri, KorunurBirKezAlinirVeSilinir) {
  GeciciOrtam ortam;
  const QString veri = ortam.yol(QStringLiteral("veri"));
  ASSERT_TRUE(QDir().mkpath(veri));
  bitir(Yukseltme::parolayiDevret(veri, QStringLiteral("K7PX2M"), kAn));
  const QString dosya = devirDosyasi(veri);
  ASSERT_TRUE(QFile::exists(dosya));
  // Only its user can read it, and the password is not in it in the clear.
  EXPECT_EQ(QFileInfo(dosya).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
            QFile::Permissions());
  const QByteArray icerik = oku(dosya);
  EXPECT_FALSE(icerik.contains("K7PX2M"));
  EXPECT_FALSE(icerik.contains("parola"));
  // What is inside is the JSON of the hand-over, time in UTC.
  const auto j = nlohmann::json::parse(Dpapi::coz(icerik).toStdString());
  EXPECT_EQ(j["parola"], "K7PX2M");
  EXPECT_EQ(j["zaman"], "2026-03-01T09:30:00.250Z");

  EXPECT_EQ(al(veri, kAn.addSecs(30)), QStringLiteral("K7PX2M"));
  EXPECT_FALSE(QFile::exists(dosya));
  EXPECT_EQ(al(veri, kAn.addSecs(31)), std::nullopt);
  // Nothing of it is left in the folder.
  EXPECT_EQ(QDir(veri).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
}

TEST(ParolaDevri, IkiDakikaGecerli) {
  GeciciOrtam ortam;
  const QString veri = ortam.yol();
  const struct {
    qint64 ms;
    bool gecerli;
  } durumlar[] = {{0, true}, {120000, true}, {120001, false}, {180000, false}, {-1000, true}, {-120001, false}};
  for (const auto& d : durumlar) {
    bitir(Yukseltme::parolayiDevret(veri, QStringLiteral("ABC234"), kAn));
    EXPECT_EQ(al(veri, kAn.addMSecs(d.ms)).has_value(), d.gecerli) << d.ms;
    // Taken or refused, the file is gone.
    EXPECT_FALSE(QFile::exists(devirDosyasi(veri))) << d.ms;
  }
}

TEST(ParolaDevri, YenisiEskisininYerineGecer) {
  GeciciOrtam ortam;
  const QString veri = ortam.yol();
  bitir(Yukseltme::parolayiDevret(veri, QStringLiteral("ESKI23"), kAn));
  bitir(Yukseltme::parolayiDevret(veri, QStringLiteral("YENI45"), kAn.addSecs(5)));
  EXPECT_EQ(al(veri, kAn.addSecs(10)), QStringLiteral("YENI45"));
}

TEST(ParolaDevri, BozukYabanciVeYanlisIcerikReddedilirVeSilinir) {
  GeciciOrtam ortam;
  const QString veri = ortam.yol();
  const QString dosya = devirDosyasi(veri);
  bitir(Yukseltme::parolayiDevret(veri, QStringLiteral("K7PX2M"), kAn));
  const QByteArray saglam = oku(dosya);
  QByteArray oynanmis = saglam;
  oynanmis[oynanmis.size() / 2] = char(oynanmis[oynanmis.size() / 2] ^ 0x01);
  const auto korunmus = [](const char* json) { return Dpapi::koru(QByteArray(json)); };
  const struct {
    const char* ad;
    QByteArray icerik;
  } durumlar[] = {
      {"oynanmis", oynanmis},
      {"kesik", saglam.left(saglam.size() - 1)},
      {"bos", QByteArray()},
      {"acik metin", QByteArray(R"({"parola":"K7PX2M","zaman":"2026-03-01T09:30:00.250Z"})")},
      {"json degil", korunmus("K7PX2M")},
      {"zamansiz", korunmus(R"({"parola":"K7PX2M"})")},
      {"zaman bozuk", korunmus(R"({"parola":"K7PX2M","zaman":"dun"})")},
      {"parola sayi", korunmus(R"({"parola":123456,"zaman":"2026-03-01T09:30:00.250Z"})")},
      {"dizi", korunmus(R"(["K7PX2M"])")},
  };
  for (const auto& d : durumlar) {
    yaz(dosya, d.icerik);
    EXPECT_EQ(al(veri, kAn.addSecs(1)), std::nullopt) << d.ad;
    EXPECT_FALSE(QFile::exists(dosya)) << d.ad;
  }
  // Protected for another user: it does not open here, and it is removed.
  yaz(dosya, saglam);
  ortam.configDegistir(QStringLiteral("baska-kullanici"));
  EXPECT_EQ(al(veri, kAn.addSecs(1)), std::nullopt);
  EXPECT_FALSE(QFile::exists(dosya));
}

TEST(ParolaDevri, BaglantiIzlenmezVeYazmaHatasiYukariCikar) {
  GeciciOrtam ortam;
  const QString veri = ortam.yol(QStringLiteral("veri"));
  ASSERT_TRUE(QDir().mkpath(veri));
  // A link of that name is replaced, not written through.
  const QString baska = ortam.yol(QStringLiteral("baska.txt"));
  yaz(baska, "dokunulmaz");
  ASSERT_TRUE(QFile::link(baska, devirDosyasi(veri)));
  bitir(Yukseltme::parolayiDevret(veri, QStringLiteral("K7PX2M"), kAn));
  EXPECT_EQ(oku(baska), QByteArray("dokunulmaz"));
  EXPECT_FALSE(QFileInfo(devirDosyasi(veri)).isSymLink());
  EXPECT_EQ(al(veri, kAn), QStringLiteral("K7PX2M"));
  // A link left there is not read through either; it is removed.
  ASSERT_TRUE(QFile::link(baska, devirDosyasi(veri)));
  EXPECT_EQ(al(veri, kAn), std::nullopt);
  EXPECT_FALSE(QFileInfo(devirDosyasi(veri)).isSymLink());
  EXPECT_EQ(oku(baska), QByteArray("dokunulmaz"));

  // No data folder: the writer's caller learns it.
  EXPECT_THROW(bitir(Yukseltme::parolayiDevret(ortam.yol(QStringLiteral("yok")), QStringLiteral("K7PX2M"), kAn)),
               std::runtime_error);
  // No file: none, and nothing happens.
  EXPECT_EQ(al(ortam.yol(QStringLiteral("yok")), kAn), std::nullopt);
}

TEST(ParolaDevri, DevriSilKaldirir) {
  GeciciOrtam ortam;
  const QString veri = ortam.yol();
  bitir(Yukseltme::parolayiDevret(veri, QStringLiteral("K7PX2M"), kAn));
  Yukseltme::devriSil(veri);
  EXPECT_FALSE(QFile::exists(devirDosyasi(veri)));
  EXPECT_EQ(al(veri, kAn), std::nullopt);
  Yukseltme::devriSil(veri);  // nothing there: nothing to do
}

}  // namespace
