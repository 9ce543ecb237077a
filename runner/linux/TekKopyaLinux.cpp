// One copy per suffix on Linux, with the rules of the Windows named objects:
// the mutex is an flock() held for the life of the process, the closed event
// is a marker file, the show message is a local socket the running copy
// listens on. Everything lives in a per-user runtime folder.
#include "TekKopya.h"

#include <QByteArray>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QWidget>

#include <cerrno>
#include <chrono>
#include <optional>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr auto kYoklamaAraligi = std::chrono::milliseconds(25);
constexpr int kGondermeSuresiMs = 1000;
const QByteArray kGosterIstegi = QByteArrayLiteral("goster\n");

bool klasorHazirla(const QByteArray& yol, bool sahipDenetle) {
  if (::mkdir(yol.constData(), 0700) != 0 && errno != EEXIST) return false;
  struct stat st {};
  if (::lstat(yol.constData(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  // A shared /tmp: somebody else's folder (or one others can write to) must
  // not decide whether we run.
  if (sahipDenetle && (st.st_uid != ::getuid() || (st.st_mode & 077) != 0)) return false;
  return true;
}

// "$XDG_RUNTIME_DIR/zelvano", or "/tmp/zelvano-<uid>" without a runtime folder.
std::optional<QByteArray> calismaKlasoru() {
  const QByteArray xdg = qgetenv("XDG_RUNTIME_DIR");
  if (xdg.startsWith('/')) {
    const QByteArray yol = xdg + "/zelvano";
    if (!klasorHazirla(yol, false)) return std::nullopt;
    return yol;
  }
  const QByteArray yol = "/tmp/zelvano-" + QByteArray::number(::getuid());
  if (!klasorHazirla(yol, true)) return std::nullopt;
  return yol;
}

class TekKopyaLinux final : public TekKopya {
 public:
  explicit TekKopyaLinux(const QString& sonek) : _sonek(sonek.toUtf8()) {}
  ~TekKopyaLinux() override { birak(); }

  Karar karar(bool hizmet, unsigned long beklemeMs) override {
    const auto klasor = calismaKlasoru();
    if (!klasor) return Karar::CalisKorumasiz;
    _klasor = *klasor;

    const int fd = ::open(yol("ZelvanoIstemci-").constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
      // A copy under another identity owns the lock file.
      if (errno == EACCES || errno == EPERM) {
        if (!hizmet) gosterIstegiGonder();
        return Karar::Cik;
      }
      return Karar::CalisKorumasiz;
    }
    if (kilitle(fd)) {
      _kilit = fd;
      return Karar::Calis;
    }
    if (errno != EWOULDBLOCK) {
      ::close(fd);
      return Karar::CalisKorumasiz;
    }

    // Another copy runs. If it ends during the wait without its user closing
    // it (restart, update), this copy takes over.
    isaretiTemizle();
    if (!hizmet) gosterIstegiGonder();
    const auto son = std::chrono::steady_clock::now() + std::chrono::milliseconds(beklemeMs);
    for (;;) {
      if (kilitle(fd)) {
        if (isaretli()) {
          ::close(fd);  // the user closed it: no successor
          return Karar::Cik;
        }
        _kilit = fd;
        return Karar::Calis;
      }
      if (errno != EWOULDBLOCK && errno != EINTR) break;
      const auto simdi = std::chrono::steady_clock::now();
      if (simdi >= son) break;
      std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(kYoklamaAraligi, son - simdi));
    }
    ::close(fd);
    return Karar::Cik;
  }

  void calismayaBasla() override { isaretiTemizle(); }

  void kapatildiIsaretle() override {
    if (_klasor.isEmpty()) return;
    const int fd = ::open(yol("ZelvanoIstemciKapatildi-").constData(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd >= 0) ::close(fd);
  }

  void gosterIstekleriniDinle(QWidget* /*pencere*/, std::function<void()> goster) override {
    if (_klasor.isEmpty()) return;
    _goster = std::move(goster);
    const QString ad = QFile::decodeName(yol("ZelvanoIstemciGoster-"));
    // Only the lock holder listens, so a socket file left here belongs to a
    // copy that is gone.
    QLocalServer::removeServer(ad);
    _sunucu = std::make_unique<QLocalServer>();
    _sunucu->setSocketOptions(QLocalServer::UserAccessOption);
    QObject::connect(_sunucu.get(), &QLocalServer::newConnection, _sunucu.get(), [this] { baglantilariAl(); });
    if (!_sunucu->listen(ad)) _sunucu.reset();
  }

  void birak() override {
    // The socket goes before the lock, so a successor never finds it in use.
    if (_sunucu) {
      _sunucu->close();
      _sunucu.reset();
    }
    if (_kilit >= 0) {
      ::close(_kilit);
      _kilit = -1;
    }
  }

 private:
  QByteArray _sonek;
  QByteArray _klasor;
  int _kilit = -1;
  std::unique_ptr<QLocalServer> _sunucu;
  std::function<void()> _goster;

  QByteArray yol(const char* ad) const { return _klasor + '/' + ad + _sonek; }

  static bool kilitle(int fd) { return ::flock(fd, LOCK_EX | LOCK_NB) == 0; }

  bool isaretli() const {
    struct stat st {};
    return ::lstat(yol("ZelvanoIstemciKapatildi-").constData(), &st) == 0;
  }

  void isaretiTemizle() {
    if (!_klasor.isEmpty()) ::unlink(yol("ZelvanoIstemciKapatildi-").constData());
  }

  // Fire and forget, like a broadcast: nobody listening is not an error.
  void gosterIstegiGonder() const {
    QLocalSocket soket;
    soket.connectToServer(QFile::decodeName(yol("ZelvanoIstemciGoster-")));
    if (!soket.waitForConnected(kGondermeSuresiMs)) return;
    soket.write(kGosterIstegi);
    soket.waitForBytesWritten(kGondermeSuresiMs);
    soket.disconnectFromServer();
  }

  void baglantilariAl() {
    while (QLocalSocket* soket = _sunucu->nextPendingConnection()) {
      QPointer<QLocalSocket> s(soket);
      auto oku = [this, s] {
        if (!s) return;
        if (!s->canReadLine()) {
          if (s->bytesAvailable() > 64) s->abort();
          return;
        }
        const bool istek = s->readLine(64) == kGosterIstegi;
        s->disconnectFromServer();
        if (istek && _goster) _goster();
      };
      QObject::connect(soket, &QLocalSocket::readyRead, soket, oku);
      QObject::connect(soket, &QLocalSocket::disconnected, soket, &QObject::deleteLater);
      if (soket->bytesAvailable() > 0) oku();
    }
  }
};

}  // namespace

std::unique_ptr<TekKopya> TekKopya::platform(const QString& sonek) { return std::make_unique<TekKopyaLinux>(sonek); }
