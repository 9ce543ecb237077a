/*
 * Loads or creates this installation's Ed25519 key, registers its public half with the server and
 * keeps the nine-digit number the server assigns. The seed is stored only in DPAPI-protected form
 * in kimlik.json. The number is cached in cihaz-no.txt, so a later start can go on while the
 * server is unreachable or overloaded. hazirla ties these steps together, and imzala then signs
 * challenges with the resulting key.
 */
#include "cekirdek/CihazKimligi.h"

#include "protokol/KimlikImzasi.h"
#include "platform/Dpapi.h"
#include "cekirdek/Http.h"
#include "cekirdek/JsonDosya.h"
#include "cekirdek/KullaniciHatasi.h"
#include "cekirdek/SunucuYaniti.h"
#include "dil/Dil.h"
#include "platform/Platform.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <sodium.h>
#include <stdexcept>

// The default registration time limit is 20 seconds; it is static so that a test can change it.
std::chrono::milliseconds CihazKimligi::kayitSuresi{20000};
// While this is null, hazirla uses the shared Http::ag().
QNetworkAccessManager* CihazKimligi::ag = nullptr;

namespace {

// Only the 32-byte seed is stored. The 32-byte public key and 64-byte secret key are derived from
// it deterministically, so the same seed always yields the same key pair.
std::shared_ptr<CihazKimligi::AnahtarCifti> tohumdan(const QByteArray& tohum) {
  if (tohum.size() != 32) throw std::runtime_error("kimlik.json: tohum 32 bayt değil");
  auto a = std::make_shared<CihazKimligi::AnahtarCifti>();
  std::memcpy(a->tohum.data(), tohum.constData(), 32);
  crypto_sign_seed_keypair(a->acik.data(), a->gizli.data(), a->tohum.data());
  return a;
}

QByteArray base64Coz(const std::string& metin) {
  // Aborting on decoding errors makes malformed text throw instead of yielding partial bytes.
  const auto r = QByteArray::fromBase64Encoding(QByteArray::fromStdString(metin), QByteArray::AbortOnBase64DecodingErrors);
  if (!r) throw std::runtime_error("kimlik.json: geçersiz base64");
  return *r;
}

void kimlikYaz(const QString& yol, const CihazKimligi::AnahtarCifti& a) {
  // The public and secret keys are not written; tohumdan recreates them from the seed on the next
  // load.
  const QByteArray tohum(reinterpret_cast<const char*>(a.tohum.data()), 32);
  nlohmann::ordered_json j;
  j["tohumDpapi"] = Dpapi::koru(tohum).toBase64().toStdString();
  JsonDosya::yaz(yol, j);
}

// Kept out of the coroutine: GCC 12 mishandles braced lists in coroutine bodies.
KullaniciHatasi kayitHatasi(int durum) { return KullaniciHatasi(t("Cihaz kaydı başarısız ({0}).", {durum})); }

}  // namespace

bool CihazKimligi::dokuzRakamMi(const QString& s) {
  // Accepts exactly nine ASCII digits: "012345678" passes, while eight or ten digits, spaces or
  // signs fail.
  static const QRegularExpression r(QStringLiteral("^[0-9]{9}$"));
  return r.match(s).hasMatch();
}

std::shared_ptr<const CihazKimligi::AnahtarCifti> CihazKimligi::_windowsAnahtari(const QString& veriKlasoru) {
  // A negative result means failure. Both 0 and 1 (already initialised) continue, so repeated
  // calls are harmless.
  if (sodium_init() < 0) throw std::runtime_error("libsodium başlatılamadı");
  const QString yol = QDir(veriKlasoru).filePath(QStringLiteral("kimlik.json"));
  QFile f(yol);
  if (f.exists()) {
    // Any failure here is not caught: a damaged or foreign file must never be
    // replaced by a new key, which would give this device another number.
    if (!f.open(QIODevice::ReadOnly)) throw std::runtime_error(("kimlik.json okunamadı: " + f.errorString()).toStdString());
    const QByteArray veri = f.readAll();
    f.close();
    const auto j = nlohmann::ordered_json::parse(veri.begin(), veri.end(), nullptr, false);
    if (j.is_discarded() || !j.is_object()) throw std::runtime_error("kimlik.json geçerli bir JSON nesnesi değil");
    // The protected form takes precedence: a file holding both keys never reaches the plain-seed
    // branch.
    if (auto d = j.find("tohumDpapi"); d != j.end()) {
      if (!d->is_string()) throw std::runtime_error("kimlik.json: tohumDpapi metin değil");
      return tohumdan(Dpapi::coz(base64Coz(d->get<std::string>())));
    }
    const auto d = j.find("tohum");
    if (d == j.end() || !d->is_string()) throw std::runtime_error("kimlik.json: tohum bulunamadı");
    // A plain-seed file is accepted once and rewritten at once in protected form with the same
    // key, so the device keeps its number.
    auto a = tohumdan(base64Coz(d->get<std::string>()));
    kimlikYaz(yol, *a);  // the plain seed leaves the disk
    return a;
  }
  QByteArray tohum(32, Qt::Uninitialized);
  // This branch runs only when no kimlik.json exists.
  randombytes_buf(tohum.data(), 32);
  auto a = tohumdan(tohum);
  // Clears the temporary buffer; the copy of the seed inside the key pair stays for storage and
  // later use.
  sodium_memzero(tohum.data(), 32);
  kimlikYaz(yol, *a);
  return a;
}

std::optional<QString> CihazKimligi::kayitliNumara(const QString& veriKlasoru) {
  QFile f(QDir(veriKlasoru).filePath(QStringLiteral("cihaz-no.txt")));
  // A missing, unreadable or malformed file all yield none, which leaves the server response as
  // the only source of a number.
  if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
  const QString s = QString::fromUtf8(f.readAll()).trimmed();
  if (!dokuzRakamMi(s)) return std::nullopt;
  return s;
}

QString CihazKimligi::acikAnahtarBase64() const {
  // The 32-byte key encodes to 44 base64 characters.
  return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(anahtarCifti->acik.data()), 32).toBase64());
}

QCoro::Task<CihazKimligi> CihazKimligi::hazirla(QString veriKlasoru, QString sunucuKoku, QString surum) {
  auto anahtar = _windowsAnahtari(veriKlasoru);
  // Uses the same encoding as acikAnahtarBase64, computed here because no identity object exists
  // yet.
  const QString acik = QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(anahtar->acik.data()), 32).toBase64());
  const auto kayitli = kayitliNumara(veriKlasoru);

  QString isletim = Platform::isletimSistemiSurumu();
  // The operating system text sent to the server is capped at 100 characters.
  if (isletim.size() > 100) isletim = isletim.left(100);
  nlohmann::ordered_json govde;
  govde["acikAnahtar"] = acik.toStdString();
  govde["ad"] = Platform::bilgisayarAdi().toStdString();
  govde["platform"] = Platform::numara();
  govde["isletimSistemi"] = isletim.toStdString();
  govde["istemciSurumu"] = surum.toStdString();

  Http::Basliklar basliklar;
  basliklar.append(qMakePair(QByteArray("Accept-Language"), Dil::kod().toUtf8()));
  HttpYanit yanit;
  try {
    yanit = co_await Http::jsonGonder(ag ? *ag : Http::ag(), QUrl(sunucuKoku + QStringLiteral("/api/cihaz/kayit")), govde,
                                      basliklar, kayitSuresi);
  } catch (const HttpHatasi&) {
    // With a cached number, a network failure still yields an identity. Without one, the error
    // propagates and preparation fails.
    if (kayitli) co_return CihazKimligi(anahtar, *kayitli);
    throw;
  }
  // Rate limiting (429) and server errors (500 and above) are also tolerated when a number is
  // cached. For example, a 503 with a cached number returns it, while a 503 on a first start falls
  // through to the error paths below.
  if (kayitli && (yanit.durum == 429 || yanit.durum >= 500)) co_return CihazKimligi(anahtar, *kayitli);

  const auto zarf = apiGovdesi(yanit.durum, yanit.govde);
  const auto basari = zarf.find("success");
  if (basari != zarf.end() && JsonDosya::dogruMu(*basari)) {
    const auto veri = zarf.find("data");
    std::optional<QString> no;
    if (veri != zarf.end() && veri->is_object()) {
      if (auto c = veri->find("cihazNo"); c != veri->end() && c->is_string()) no = QString::fromStdString(c->get<std::string>());
    }
    // A success reply without a valid nine-digit number is reported as a failed registration with
    // the HTTP status.
    if (!no || !dokuzRakamMi(*no))
      throw kayitHatasi(yanit.durum);
    // The file is written only when the number is new or changed; when nothing is cached, the
    // numbers always differ.
    if (no != kayitli) {
      try {
        JsonDosya::baytYaz(QDir(veriKlasoru).filePath(QStringLiteral("cihaz-no.txt")), no->toUtf8());
      } catch (...) {
        // The number is known for this run; it is written again at the next start.
      }
    }
    co_return CihazKimligi(anahtar, *no);
  }
  // A text message from the server is shown as it is; otherwise a generic text carries the status
  // code.
  if (auto m = zarf.find("message"); m != zarf.end() && m->is_string())
    throw KullaniciHatasi(QString::fromStdString(m->get<std::string>()));
  throw kayitHatasi(yanit.durum);
}

QString CihazKimligi::imzala(const QString& soru) const {
  // The signed text includes this device's number as well as the challenge.
  const std::string metin = KimlikImzasi::imzaliMetin(cihazNo.toStdString(), soru.toStdString());
  // The detached Ed25519 signature is 64 bytes and is returned as 88 base64 characters.
  unsigned char imza[crypto_sign_BYTES];
  crypto_sign_detached(imza, nullptr, reinterpret_cast<const unsigned char*>(metin.data()), metin.size(),
                       anahtarCifti->gizli.data());
  return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(imza), crypto_sign_BYTES).toBase64());
}

// Signs synchronously; the task only lets callers await the result.
QCoro::Task<QString> CihazKimligi::soruyuImzala(QString soru) const { co_return imzala(soru); }
