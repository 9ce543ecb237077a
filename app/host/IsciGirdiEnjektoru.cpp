#include "host/IsciGirdiEnjektoru.h"

#include <QObject>
#include <QThread>

#include <exception>

using nlohmann::json;

namespace {

json mesaj(const char* tur) {
  json m = json::array();
  m.push_back(tur);
  return m;
}

// Posts `is` to run on the thread of `hedef`, after everything posted to it before.
template <typename F>
void gonder(QObject* hedef, F&& is) {
  QMetaObject::invokeMethod(hedef, std::forward<F>(is), Qt::QueuedConnection);
}

// The worker's receive side: what is posted to it runs on the worker's thread, in order.
class Port final : public QObject {
 public:
  explicit Port(GirdiEnjektoru& e) : enjektor(e) {}
  GirdiEnjektoru& enjektor;
};

class Isci final : public QThread {
 public:
  explicit Isci(std::function<void()> ana) : _ana(std::move(ana)) { setObjectName(QStringLiteral("girdi")); }
  // The worker's message loop; returns after quit().
  static void dongu() { static_cast<Isci*>(QThread::currentThread())->exec(); }

 protected:
  void run() override { _ana(); }

 private:
  std::function<void()> _ana;
};

}  // namespace

IsciGirdiEnjektoru::IsciGirdiEnjektoru(const GirdiSecenekleri& secenekler)
    : IsciGirdiEnjektoru(secenekler, [secenekler] {
        GirdiSecenekleri s = secenekler;
        s.masaustuIzle = true;
        return GirdiEnjektoru::platform(s);
      }) {}

IsciGirdiEnjektoru::IsciGirdiEnjektoru(const GirdiSecenekleri& secenekler, Olusturucu olustur)
    : _secenekler(secenekler), _anaUc(std::make_unique<QObject>()) {
  QObject* anaUc = _anaUc.get();
  _isci = std::make_unique<Isci>([olustur = std::move(olustur), anaUc, this] { _isciAna(olustur, anaUc, this); });
  _isci->start();
}

IsciGirdiEnjektoru::~IsciGirdiEnjektoru() {
  // The worker finishes what was sent before it stops; nothing it posts back arrives after
  // _anaUc is gone.
  if (isciPortu)
    gonder(isciPortu, [] { QThread::currentThread()->quit(); });
  else
    _isci->quit();
  _isci->wait();
  _isci.reset();
  _anaUc.reset();
}

void IsciGirdiEnjektoru::_isciAna(const Olusturucu& olustur, QObject* anaUc, IsciGirdiEnjektoru* ana) {
  std::unique_ptr<GirdiEnjektoru> enjektor;
  try {
    enjektor = olustur();
  } catch (const std::exception&) {
  }
  if (!enjektor) return;  // nothing to inject with: messages stay queued on the main side
  // `ana` is only touched on the main side, by events that die with anaUc.
  enjektor->engelBildirimi = [anaUc, ana] {
    gonder(anaUc, [ana] {
      if (ana->engelBildirimi) ana->engelBildirimi();
    });
  };
  Port port(*enjektor);
  gonder(anaUc, [ana, p = &port] { ana->_portGeldi(p); });
  Isci::dongu();
}

void IsciGirdiEnjektoru::_isciMesaji(GirdiEnjektoru& e, const json& m) {
  const std::string tur = m.at(0).get<std::string>();
  if (tur == "f")
    e.fareTasi(m.at(1).get<double>(), m.at(2).get<double>());
  else if (tur == "d")
    e.dugme(m.at(1).get<int>(), m.at(2).get<bool>());
  else if (tur == "t")
    e.tekerlek(m.at(1).get<int>(), m.at(2).get<int>());
  else if (tur == "k")
    e.tus(QString::fromStdString(m.at(1).get<std::string>()), m.at(2).get<bool>());  // result unused here
  else if (tur == "m")
    e.metinYaz(QString::fromStdString(m.at(1).get<std::string>()));
  else if (tur == "b")
    e.hepsiniBirak();
}

void IsciGirdiEnjektoru::_portGeldi(QObject* port) {
  isciPortu = port;
  while (!bekleyenler.empty()) {
    _gonder(std::move(bekleyenler.front()));
    bekleyenler.pop_front();
  }
}

void IsciGirdiEnjektoru::_gonder(json m) {
  if (!isciPortu) {
    if (static_cast<int>(bekleyenler.size()) < bekleyenSiniri) bekleyenler.push_back(std::move(m));
    return;
  }
  auto* port = static_cast<Port*>(isciPortu);
  gonder(port, [port, m = std::move(m)] {
    try {
      _isciMesaji(port->enjektor, m);
    } catch (const std::exception&) {
      // a failed injection is counted by the worker's injector; a malformed one is dropped
    }
  });
}

void IsciGirdiEnjektoru::fareTasi(double x, double y) {
  json m = mesaj("f");
  m.push_back(x);
  m.push_back(y);
  _gonder(std::move(m));
}

void IsciGirdiEnjektoru::dugme(int b, bool basili) {
  json m = mesaj("d");
  m.push_back(b);
  m.push_back(basili);
  _gonder(std::move(m));
}

void IsciGirdiEnjektoru::tekerlek(int dx, int dy) {
  json m = mesaj("t");
  m.push_back(dx);
  m.push_back(dy);
  _gonder(std::move(m));
}

bool IsciGirdiEnjektoru::tus(const QString& kod, bool basili) {
  if (!tusTaninir(kod)) return false;
  json m = mesaj("k");
  m.push_back(kod.toStdString());
  m.push_back(basili);
  _gonder(std::move(m));
  return true;
}

void IsciGirdiEnjektoru::metinYaz(const QString& metin) {
  json m = mesaj("m");
  m.push_back(metin.toStdString());
  _gonder(std::move(m));
}

void IsciGirdiEnjektoru::hepsiniBirak() {
  GirdiEnjektoru::hepsiniBirak();
  _gonder(mesaj("b"));
}

std::pair<int, int> IsciGirdiEnjektoru::_birincilEkranBoyutu() const {
  return GirdiEnjektoru::birincilEkranBoyutu(_secenekler);
}
