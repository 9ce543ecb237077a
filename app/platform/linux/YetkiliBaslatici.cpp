#include "platform/linux/YetkiliBaslatici.h"

#include <QCoroProcess>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <chrono>
#include <memory>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

using namespace std::chrono_literals;

namespace {

constexpr auto kYoklama = 50ms;
constexpr int kBaslamaSuresiMs = 5000;
// The user may take a while to answer the prompt, but not forever.
constexpr auto kCevapSuresi = std::chrono::minutes(5);
// pkexec's own answers: the user dismissed the prompt (126); not authorized,
// no authentication agent or another failure (127). env answers the same for a
// program it cannot run.
constexpr int kVazgecildi = 126;
constexpr int kYetkisiz = 127;

// What the program needs of this session as root; pkexec drops everything else.
constexpr const char* kTasinanlar[] = {
    "DISPLAY",         "XAUTHORITY",    "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR",     "HOME",
    "XDG_CONFIG_HOME", "XDG_DATA_HOME", "LANG",            "LC_ALL",              "QT_QPA_PLATFORM",
    "ZELVANO_PROGRAMDATA", "ZELVANO_ICE_ADRESLERI", "ZELVANO_TEKKOPYA_BEKLEME_MS"};

QString pkexecYolu() { return QStandardPaths::findExecutable(QStringLiteral("pkexec")); }

QString envYolu() {
  const QString e = QStandardPaths::findExecutable(QStringLiteral("env"));
  if (!e.isEmpty()) return e;
  const QString sabit = QStringLiteral("/usr/bin/env");
  return QFileInfo(sabit).isExecutable() ? sabit : QString();
}

struct Hazirlik {
  QString pkexec;
  QStringList argumanlar;
  QString hedef;  // the program, as its own first argument will read once it runs
};

std::optional<Hazirlik> hazirla(const QString& program, const QStringList& argumanlar,
                                const std::optional<QString>& calismaDizini) {
  const QString pkexec = pkexecYolu();
  const QString env = envYolu();
  if (pkexec.isEmpty() || env.isEmpty()) return std::nullopt;
  const QString hedef = program.contains(QLatin1Char('/')) ? QFileInfo(program).absoluteFilePath()
                                                           : QStandardPaths::findExecutable(program);
  // env would take a path with "=" for a variable.
  if (hedef.isEmpty() || hedef.contains(QLatin1Char('=')) || !QFileInfo(hedef).isExecutable()) return std::nullopt;
  QStringList liste{env};
  if (calismaDizini) liste << QStringLiteral("--chdir=") + *calismaDizini;
  for (const char* ad : kTasinanlar)
    if (qEnvironmentVariableIsSet(ad)) liste << QString::fromLatin1(ad) + QLatin1Char('=') + qEnvironmentVariable(ad);
  liste << hedef << argumanlar;
  return Hazirlik{pkexec, liste, hedef};
}

std::unique_ptr<QProcess> surecBaslat(const Hazirlik& h, bool gizli) {
  auto p = std::make_unique<QProcess>();
  p->setProgram(h.pkexec);
  p->setArguments(h.argumanlar);
  if (gizli) {
    p->setStandardInputFile(QProcess::nullDevice());
    p->setStandardOutputFile(QProcess::nullDevice());
    p->setStandardErrorFile(QProcess::nullDevice());
  } else {
    // Never pipes: the program outlives us, and a closed pipe would end it on its next line of output.
    p->setProcessChannelMode(QProcess::ForwardedChannels);
    p->setInputChannelMode(QProcess::ForwardedInputChannel);
  }
  p->start();
  return p;
}

// None while pkexec still asks; true once the program runs or ran; false when refused or failed.
std::optional<bool> durum(QProcess& p, const QString& hedef) {
  if (p.state() == QProcess::NotRunning) {
    if (p.error() == QProcess::FailedToStart || p.exitStatus() != QProcess::NormalExit) return false;
    return p.exitCode() != kVazgecildi && p.exitCode() != kYetkisiz;
  }
  // pkexec (then env) replaces itself by the program in the same process.
  QFile komut(QStringLiteral("/proc/%1/cmdline").arg(p.processId()));
  if (!komut.open(QIODevice::ReadOnly)) return std::nullopt;
  const QByteArray satir = komut.read(4096);
  const qsizetype son = satir.indexOf('\0');
  if (son > 0 && satir.left(son) == QFile::encodeName(hedef)) return true;
  return std::nullopt;
}

// The program runs on after the answer: its QProcess must not kill it, so it
// is let go and deletes itself once the program ends (or never, if we end first).
bool birak(std::unique_ptr<QProcess> p, bool sonuc) {
  if (p->state() != QProcess::NotRunning) {
    QProcess* serbest = p.release();
    QObject::connect(serbest, &QProcess::finished, serbest, &QObject::deleteLater);
#if defined(__SANITIZE_ADDRESS__)
    __lsan_ignore_object(serbest);  // outliving us is what it is for: not a leak
#endif
  }
  return sonuc;
}

bool vazgec(std::unique_ptr<QProcess> p) {
  // Still pkexec (its real user is ours), so it may be ended.
  p->kill();
  p->waitForFinished(1000);
  return false;
}

}  // namespace

bool YetkiliBaslatici::varMi() { return !pkexecYolu().isEmpty() && !envYolu().isEmpty(); }

bool YetkiliBaslatici::baslatBekle(const QString& program, const QStringList& argumanlar,
                                   const std::optional<QString>& calismaDizini, bool gizli) {
  const auto h = hazirla(program, argumanlar, calismaDizini);
  if (!h) return false;
  auto p = surecBaslat(*h, gizli);
  if (!p->waitForStarted(kBaslamaSuresiMs)) return false;
  const QDeadlineTimer son(kCevapSuresi);
  for (;;) {
    p->waitForFinished(static_cast<int>(kYoklama.count()));
    if (const auto d = durum(*p, h->hedef)) return birak(std::move(p), *d);
    if (son.hasExpired()) return vazgec(std::move(p));
  }
}

QCoro::Task<bool> YetkiliBaslatici::baslat(QString program, QStringList argumanlar,
                                           std::optional<QString> calismaDizini, bool gizli) {
  const auto h = hazirla(program, argumanlar, calismaDizini);
  if (!h) co_return false;
  auto p = surecBaslat(*h, gizli);
  if (p->state() != QProcess::Running && !co_await qCoro(p.get()).waitForStarted(kBaslamaSuresiMs)) co_return false;
  const QDeadlineTimer son(kCevapSuresi);
  for (;;) {
    if (p->state() != QProcess::NotRunning) co_await qCoro(p.get()).waitForFinished(kYoklama);
    if (const auto d = durum(*p, h->hedef)) co_return birak(std::move(p), *d);
    if (son.hasExpired()) co_return vazgec(std::move(p));
  }
}
