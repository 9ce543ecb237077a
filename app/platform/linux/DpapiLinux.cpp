// Linux stand-in for DPAPI: XChaCha20-Poly1305 with a per-user 256-bit key.
// The key lives in the Secret Service when one runs on the session bus, else
// in a 0600 file in the user's config folder (never in the data folder). The
// entropy bytes are the associated data, so a blob protected with other
// entropy, another key or tampered with does not open.
#include "platform/Dpapi.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QStandardPaths>
#include <qt6keychain/keychain.h>
#include <sodium.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Stable codes, in the spirit of the Windows ones.
constexpr unsigned long kGecersizVeri = 13;    // blob malformed or does not authenticate
constexpr unsigned long kAnahtarYok = 1168;    // key could not be found or created
constexpr unsigned long kErisimYok = 5;        // key file unreadable

const QByteArray kSihir = QByteArrayLiteral("ZDP1");
constexpr int kAnahtarBoyu = crypto_aead_xchacha20poly1305_ietf_KEYBYTES;
constexpr int kNonceBoyu = crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;
constexpr int kEtiketBoyu = crypto_aead_xchacha20poly1305_ietf_ABYTES;

const char* kKeychainHizmeti = "Zelvano";
const char* kKeychainAnahtari = "koruma-anahtari";

QString anahtarDosyasi() {
  QString kok = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
  return QDir(kok).filePath(QStringLiteral("Zelvano/koruma-anahtari"));
}

bool gizliServisVar() {
  if (!QCoreApplication::instance()) return false;
  if (qEnvironmentVariableIsSet("ZELVANO_GIZLI_SERVIS_YOK")) return false;
  auto bus = QDBusConnection::sessionBus();
  if (!bus.isConnected() || !bus.interface()) return false;
  return bus.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.secrets")).value();
}

template <typename Is>
void bekle(Is& is) {
  QEventLoop dongu;
  QObject::connect(&is, &QKeychain::Job::finished, &dongu, &QEventLoop::quit);
  is.start();
  dongu.exec();
}

std::optional<QByteArray> keychainOku() {
  QKeychain::ReadPasswordJob is(QString::fromLatin1(kKeychainHizmeti));
  is.setAutoDelete(false);
  is.setKey(QString::fromLatin1(kKeychainAnahtari));
  bekle(is);
  if (is.error() != QKeychain::NoError) return std::nullopt;
  const QByteArray a = is.binaryData();
  if (a.size() != kAnahtarBoyu) return std::nullopt;
  return a;
}

bool keychainYaz(const QByteArray& anahtar) {
  QKeychain::WritePasswordJob is(QString::fromLatin1(kKeychainHizmeti));
  is.setAutoDelete(false);
  is.setKey(QString::fromLatin1(kKeychainAnahtari));
  is.setBinaryData(anahtar);
  bekle(is);
  return is.error() == QKeychain::NoError;
}

// Reads the key file; none when absent. Throws on an unreadable or damaged file.
std::optional<QByteArray> dosyaOku(bool sifreleme) {
  QFile f(anahtarDosyasi());
  if (!f.exists()) return std::nullopt;
  if (!f.open(QIODevice::ReadOnly)) throw DpapiHatasi(sifreleme, kErisimYok);
  const QByteArray a = f.readAll();
  if (a.size() != kAnahtarBoyu) throw DpapiHatasi(sifreleme, kAnahtarYok);
  return a;
}

QByteArray dosyayaYeniAnahtar() {
  const QString yol = anahtarDosyasi();
  const QString klasor = QFileInfo(yol).absolutePath();
  QDir().mkpath(klasor);
  ::chmod(QFile::encodeName(klasor).constData(), 0700);
  QByteArray a(kAnahtarBoyu, Qt::Uninitialized);
  randombytes_buf(a.data(), static_cast<size_t>(a.size()));
  // Written under a temporary name with 0600 from the start, then linked into
  // place so that two processes racing here end up with the same key.
  const QByteArray gecici = QFile::encodeName(yol + QStringLiteral(".%1.tmp").arg(::getpid()));
  int fd = ::open(gecici.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) throw DpapiHatasi(true, kErisimYok);
  const bool yazildi = ::write(fd, a.constData(), static_cast<size_t>(a.size())) == a.size() && ::fsync(fd) == 0;
  ::close(fd);
  if (!yazildi) {
    ::unlink(gecici.constData());
    throw DpapiHatasi(true, kErisimYok);
  }
  const int r = ::link(gecici.constData(), QFile::encodeName(yol).constData());
  const int hata = errno;
  ::unlink(gecici.constData());
  if (r != 0) {
    if (hata == EEXIST) {
      if (auto mevcut = dosyaOku(true)) return *mevcut;
    }
    throw DpapiHatasi(true, kErisimYok);
  }
  return a;
}

QByteArray& onbellek() {
  static QByteArray a;
  return a;
}

QString& onbellekYolu() {
  static QString y;
  return y;
}

// The user's key; created on first protect, never on unprotect.
QByteArray anahtar(bool olustur) {
  // The cache is keyed by the config location so tests that switch users
  // (XDG_CONFIG_HOME) see the other user's key, as a second account would.
  const QString yol = anahtarDosyasi();
  if (!onbellek().isEmpty() && onbellekYolu() == yol) return onbellek();
  std::optional<QByteArray> a;
  const bool gizli = gizliServisVar();
  if (gizli) a = keychainOku();
  if (!a) a = dosyaOku(olustur);
  if (!a) {
    if (!olustur) throw DpapiHatasi(false, kAnahtarYok);
    QByteArray yeni(kAnahtarBoyu, Qt::Uninitialized);
    randombytes_buf(yeni.data(), static_cast<size_t>(yeni.size()));
    if (gizli && keychainYaz(yeni)) {
      a = yeni;
    } else {
      a = dosyayaYeniAnahtar();
    }
  }
  onbellek() = *a;
  onbellekYolu() = yol;
  return *a;
}

void hazirla() {
  static const bool tamam = sodium_init() >= 0;
  if (!tamam) throw DpapiHatasi(true, kAnahtarYok);
}

}  // namespace

QByteArray Dpapi::koru(const QByteArray& veri) {
  hazirla();
  const QByteArray a = anahtar(true);
  const QByteArray ek = entropi();
  QByteArray blob(kSihir.size() + kNonceBoyu + veri.size() + kEtiketBoyu, Qt::Uninitialized);
  std::memcpy(blob.data(), kSihir.constData(), kSihir.size());
  auto* nonce = reinterpret_cast<unsigned char*>(blob.data() + kSihir.size());
  randombytes_buf(nonce, kNonceBoyu);
  unsigned long long uzunluk = 0;
  crypto_aead_xchacha20poly1305_ietf_encrypt(
      nonce + kNonceBoyu, &uzunluk, reinterpret_cast<const unsigned char*>(veri.constData()),
      static_cast<unsigned long long>(veri.size()), reinterpret_cast<const unsigned char*>(ek.constData()),
      static_cast<unsigned long long>(ek.size()), nullptr, nonce, reinterpret_cast<const unsigned char*>(a.constData()));
  return blob;
}

QByteArray Dpapi::coz(const QByteArray& blob) {
  hazirla();
  if (blob.size() < kSihir.size() + kNonceBoyu + kEtiketBoyu || !blob.startsWith(kSihir))
    throw DpapiHatasi(false, kGecersizVeri);
  const QByteArray a = anahtar(false);
  const QByteArray ek = entropi();
  const auto* nonce = reinterpret_cast<const unsigned char*>(blob.constData() + kSihir.size());
  const auto* sifreli = nonce + kNonceBoyu;
  const auto sifreliBoy = static_cast<unsigned long long>(blob.size() - kSihir.size() - kNonceBoyu);
  QByteArray acik(static_cast<qsizetype>(sifreliBoy - kEtiketBoyu), Qt::Uninitialized);
  unsigned long long uzunluk = 0;
  if (crypto_aead_xchacha20poly1305_ietf_decrypt(
          reinterpret_cast<unsigned char*>(acik.data()), &uzunluk, nullptr, sifreli, sifreliBoy,
          reinterpret_cast<const unsigned char*>(ek.constData()), static_cast<unsigned long long>(ek.size()), nonce,
          reinterpret_cast<const unsigned char*>(a.constData())) != 0) {
    throw DpapiHatasi(false, kGecersizVeri);
  }
  acik.resize(static_cast<qsizetype>(uzunluk));
  return acik;
}
