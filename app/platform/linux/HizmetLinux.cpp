// The unattended-access service on Linux: the systemd unit zelvano-hizmet.service,
// whose program zelvano-hizmet lies next to the application together with its
// install script. The state and the unit's command line come from
// "systemctl show"; the repair runs the install script with administrator
// rights through pkexec.
#include "dil/Dil.h"
#include "platform/Hizmet.h"

#include <QDir>
#include <QFileInfo>
#include <QCoreApplication>
#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QCoroProcess>
#include <QCoroTimer>

#include <unistd.h>

namespace {

constexpr const char* birimAdi = "zelvano-hizmet.service";
constexpr const char* hizmetProgrami = "zelvano-hizmet";
constexpr const char* kurulumBetigi = "hizmet-kur.sh";
constexpr const char* hostOneki = "--host=";
// pkexec: the user dismissed the dialog (126) or was not authorized (127).
constexpr int pkexecReddedildi = 126;
constexpr int pkexecYetkisiz = 127;
// Time the user has to answer the password dialog, plus the installation.
constexpr std::chrono::minutes kurulumSuresi{5};

struct Cikti {
  enum class Son { baslamadi, zamanAsimi, coktu, bitti };
  Son son = Son::baslamadi;
  int kod = -1;
  QString metin;
};

// Runs a tool without a shell and collects its exit code and standard output.
QCoro::Task<Cikti> calistir(QString program, QStringList argumanlar, std::chrono::milliseconds sure) {
  Cikti c;
  if (!program.contains(QLatin1Char('/')) && QStandardPaths::findExecutable(program).isEmpty()) co_return c;
  QProcess p;
  p.setProcessChannelMode(QProcess::SeparateChannels);
  p.setStandardInputFile(QProcess::nullDevice());
  auto ortam = QProcessEnvironment::systemEnvironment();
  // Untranslated output; never a pager waiting for a key.
  ortam.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
  ortam.insert(QStringLiteral("SYSTEMD_PAGER"), QString());
  p.setProcessEnvironment(ortam);
  if (!co_await qCoro(p).start(program, argumanlar, QIODevice::ReadOnly, sure)) co_return c;
  const bool bitti = p.state() == QProcess::NotRunning || co_await qCoro(p).waitForFinished(sure);
  if (!bitti) {
    p.kill();
    p.waitForFinished(1000);
    c.son = Cikti::Son::zamanAsimi;
    co_return c;
  }
  if (p.exitStatus() != QProcess::NormalExit) {
    c.son = Cikti::Son::coktu;
    co_return c;
  }
  c.son = Cikti::Son::bitti;
  c.kod = p.exitCode();
  c.metin = QString::fromUtf8(p.readAllStandardOutput());
  co_return c;
}

QMap<QString, QString> ozellikler(const QString& metin) {
  QMap<QString, QString> m;
  for (const QString& satir : metin.split(QLatin1Char('\n'))) {
    const qsizetype esit = satir.indexOf(QLatin1Char('='));
    if (esit > 0) m.insert(satir.left(esit).trimmed(), satir.mid(esit + 1).trimmed());
  }
  return m;
}

// LoadState and ActiveState of "systemctl show".
HizmetDurumu durumCozumle(const QString& metin) {
  const auto m = ozellikler(metin);
  const QString yuk = m.value(QStringLiteral("LoadState"));
  const QString etkin = m.value(QStringLiteral("ActiveState"));
  if (yuk.isEmpty() || etkin.isEmpty()) return HizmetDurumu::bilinmiyor;
  if (etkin == QLatin1String("active") || etkin == QLatin1String("reloading")) return HizmetDurumu::calisiyor;
  if (yuk == QLatin1String("not-found")) return HizmetDurumu::yok;
  if (etkin == QLatin1String("inactive") || etkin == QLatin1String("failed") ||
      etkin == QLatin1String("activating") || etkin == QLatin1String("deactivating") ||
      etkin == QLatin1String("maintenance"))
    return HizmetDurumu::durdu;
  return HizmetDurumu::bilinmiyor;
}

// An absolute path in one spelling: no "." or "..", no doubled or trailing slash.
// Linux paths differ by letter case, so the case stays.
QString normalYol(const QString& yol) {
  const QString y = yol.trimmed();
  if (!QDir::isAbsolutePath(y)) return {};
  return QDir::cleanPath(y);
}

QString cozulmus(const QString& yol) {
  const QString c = QFileInfo(yol).canonicalFilePath();
  return c.isEmpty() ? QFileInfo(yol).absoluteFilePath() : c;
}

bool calistirilabilir(const QString& yol) {
  const QFileInfo f(yol);
  return f.isFile() && f.isExecutable();
}

class HizmetLinux : public Hizmet {
 public:
  explicit HizmetLinux(HizmetSecenekleri s) : _s(std::move(s)) {
    if (_s.uygulamaYolu.isEmpty()) _s.uygulamaYolu = QCoreApplication::applicationFilePath();
    _uygulama = cozulmus(_s.uygulamaYolu);
    if (!_s.bekleyici) _s.bekleyici = [](std::chrono::milliseconds ms) { return QCoro::sleepFor(ms); };
  }

  QCoro::Task<HizmetDurumu> durum() override {
    // Built before the co_await: GCC 12 miscompiles braced lists inside one.
    const QStringList argumanlar{QStringLiteral("show"), QStringLiteral("--property=LoadState"),
                                 QStringLiteral("--property=ActiveState"), QString::fromLatin1(birimAdi)};
    const Cikti c = co_await calistir(QStringLiteral("systemctl"), argumanlar, _s.sorguSuresi);
    if (c.son != Cikti::Son::bitti || c.kod != 0) co_return HizmetDurumu::bilinmiyor;
    co_return durumCozumle(c.metin);
  }

  QCoro::Task<bool> buKurulumun() override {
    const QStringList argumanlar{QStringLiteral("show"), QStringLiteral("--property=ExecStart"),
                                 QString::fromLatin1(birimAdi)};
    const Cikti c = co_await calistir(QStringLiteral("systemctl"), argumanlar, _s.sorguSuresi);
    if (c.son != Cikti::Son::bitti || c.kod != 0) co_return false;
    // The unit may name the executable through a link (/usr/bin/ZelvanoApp): either spelling counts.
    co_return hizmetEslesir(c.metin, _uygulama) ||
        hizmetEslesir(c.metin, QFileInfo(_s.uygulamaYolu).absoluteFilePath());
  }

  QString exeYolu() const override { return _yaninda(QString::fromLatin1(hizmetProgrami)); }

  bool paketteVar() const override {
    return calistirilabilir(exeYolu()) && calistirilabilir(_yaninda(QString::fromLatin1(kurulumBetigi)));
  }

  QCoro::Task<std::optional<QString>> onar() override {
    const QString betik = _yaninda(QString::fromLatin1(kurulumBetigi));
    const QStringList gerekenler{exeYolu(), betik};
    for (const QString& dosya : gerekenler)
      if (!calistirilabilir(dosya))
        co_return t("Hizmet dosyası ({0}) uygulamanın yanında bulunamadı.",
                    {QFileInfo(dosya).fileName()});

    QStringList betikArgumanlari{QString::fromLatin1(hostOneki) + _uygulama};
    if (!_s.sunucu.isEmpty()) betikArgumanlari << QStringLiteral("--sunucu=") + _s.sunucu;
    QString program;
    QStringList argumanlar;
    const QString pkexec = QStandardPaths::findExecutable(QStringLiteral("pkexec"));
    if (!pkexec.isEmpty()) {
      program = pkexec;
      argumanlar = QStringList{betik} + betikArgumanlari;
    } else if (::geteuid() == 0) {
      // Already the administrator, and no polkit on the machine.
      program = betik;
      argumanlar = betikArgumanlari;
    } else {
      co_return t("Yönetici izni verilmedi.");
    }

    const Cikti c = co_await calistir(program, argumanlar, kurulumSuresi);
    const bool reddedildi = c.son == Cikti::Son::baslamadi || c.son == Cikti::Son::zamanAsimi ||
                            (program == pkexec && (c.kod == pkexecReddedildi || c.kod == pkexecYetkisiz));
    if (reddedildi) co_return t("Yönetici izni verilmedi.");
    if (c.son != Cikti::Son::bitti || c.kod != 0) co_return _kurulamadi();

    for (int i = 0; i < onarDenemeSayisi; ++i) {
      if (co_await durum() == HizmetDurumu::calisiyor) co_return std::nullopt;
      if (i + 1 < onarDenemeSayisi) co_await _s.bekleyici(onarAraligi);
    }
    co_return _kurulamadi();
  }

 private:
  HizmetSecenekleri _s;
  QString _uygulama;

  QString _yaninda(const QString& ad) const { return QDir(QFileInfo(_uygulama).absolutePath()).filePath(ad); }

  static QString _kurulamadi() {
    return t("Hizmet kurulamadı. Ayrıntı: journalctl -u zelvano-hizmet");
  }
};

}  // namespace

bool Hizmet::hizmetEslesir(const QString& tanim, const QString& exeYolu) {
  const QString hedef = normalYol(exeYolu);
  if (hedef.isEmpty()) return false;
  const QString onek = QString::fromLatin1(hostOneki);
  // The first "--host=" that begins an argument: at the start, after white
  // space, or after the quote that opens the whole argument.
  for (qsizetype i = tanim.indexOf(onek); i >= 0; i = tanim.indexOf(onek, i + 1)) {
    const QChar once = i > 0 ? tanim[i - 1] : QLatin1Char(' ');
    const qsizetype bas = i + onek.size();
    QString yol;
    if (once == QLatin1Char('"') || once == QLatin1Char('\'')) {
      if (i > 1 && !tanim[i - 2].isSpace()) continue;
      const qsizetype son = tanim.indexOf(once, bas);
      if (son < 0) continue;
      yol = tanim.mid(bas, son - bas);
    } else if (!once.isSpace()) {
      continue;
    } else if (bas < tanim.size() && (tanim[bas] == QLatin1Char('"') || tanim[bas] == QLatin1Char('\''))) {
      const qsizetype son = tanim.indexOf(tanim[bas], bas + 1);
      if (son < 0) continue;
      yol = tanim.mid(bas + 1, son - bas - 1);
    } else {
      qsizetype son = bas;
      while (son < tanim.size() && !tanim[son].isSpace()) ++son;
      yol = tanim.mid(bas, son - bas);
    }
    const QString bulunan = normalYol(yol);
    return !bulunan.isEmpty() && bulunan == hedef;
  }
  return false;
}

std::unique_ptr<Hizmet> Hizmet::platform(HizmetSecenekleri secenekler) {
  return std::make_unique<HizmetLinux>(std::move(secenekler));
}
