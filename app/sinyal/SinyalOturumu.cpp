#include "sinyal/SinyalOturumu.h"

#include "protokol/HubSozlesmesi.h"
#include "signalr/HubConnection.h"
#include "sinyal/HubArgumanlari.h"
#include "sinyal/IceYapilandirmasi.h"

#include <exception>

using nlohmann::ordered_json;
using webrtc::PeerConnection;

// No braced initialiser lists inside the coroutine bodies below: GCC 12
// miscompiles them. The helpers build the values instead.
namespace {

webrtc::SessionDescription tanim(const QString& tur, const QString& sdp) {
  webrtc::SessionDescription d;
  d.type = tur;
  d.sdp = sdp;
  return d;
}

// webrtcbin names only the m-line index; the mid comes from our own offer, and
// a peer that needs it (libwebrtc) rejects a candidate without one.
QString adayMetni(const QString& aday, const QString& mid, int index) {
  return HubSozlesmesi::adayMetni(aday, mid.isEmpty() ? std::nullopt : std::optional<QString>(mid),
                                  index >= 0 ? std::optional<int>(index) : std::nullopt)
      .value_or(QString());
}

}  // namespace

SinyalOturumu::SinyalOturumu(const ordered_json& iceListesi, PeerConnection::Role rol, QString oturum, HubKaynagi hub,
                             QObject* ust)
    : QObject(ust), _oturum(std::move(oturum)), _hub(std::move(hub)) {
  auto* pc = new PeerConnection(HubSozlesmesi::iceYapilandirmasi(iceListesi), rol, this);
  _pc = pc;
  connect(pc, &PeerConnection::localIceCandidate, this, [this, pc](const QString& aday, const QString& mid, int index) {
    if (_suruyor(pc)) _yerelAday(aday, mid, index);
  });
  connect(pc, &PeerConnection::connectionStateChanged, this, [this, pc](PeerConnection::State durum) {
    if (_suruyor(pc)) emit baglantiDurumu(durum);
  });
}

SinyalOturumu::~SinyalOturumu() = default;

webrtc::PeerConnection* SinyalOturumu::esBaglantisi() const { return _kapandi ? nullptr : _pc.data(); }

bool SinyalOturumu::_suruyor(const QPointer<PeerConnection>& pc) const { return !_kapandi && pc && pc == _pc; }

void SinyalOturumu::kapat() {
  if (_kapandi) return;
  _kapandi = true;
  if (!_pc) return;
  try {
    _pc->close();
  } catch (...) {
    // Closing is best effort: the connection goes with this object anyway.
  }
}

QCoro::Task<void> SinyalOturumu::teklifGonder() {
  const QPointer<SinyalOturumu> ben(this);
  const QPointer<PeerConnection> pc = _pc;
  if (!_suruyor(pc)) co_return;
  std::exception_ptr hata;  // awaits are not allowed inside catch
  try {
    const webrtc::SessionDescription teklif = co_await pc->createOffer();
    if (!ben || !_suruyor(pc)) co_return;
    co_await pc->setLocalDescription(teklif);
    if (!ben || !_suruyor(pc)) co_return;
    co_await _gonder(QStringLiteral("offer"), teklif.sdp);
  } catch (...) {
    hata = std::current_exception();
  }
  // A session closed meanwhile takes its unfinished exchange with it: no failure.
  if (hata && ben && _suruyor(pc)) std::rethrow_exception(hata);
}

QCoro::Task<void> SinyalOturumu::sinyalAl(ordered_json a) {
  const QPointer<SinyalOturumu> ben(this);
  const QPointer<PeerConnection> pc = _pc;
  if (!_suruyor(pc) || a.size() < 3 || !a[1].is_string() || !a[2].is_string()) co_return;
  const QString tur = QString::fromStdString(a[1].get<std::string>());
  const QString veri = QString::fromStdString(a[2].get<std::string>());
  const bool teklifEden = pc->role() == PeerConnection::Role::Sender;
  if (tur == (teklifEden ? QLatin1String("answer") : QLatin1String("offer"))) {
    std::exception_ptr hata;  // awaits are not allowed inside catch
    try {
      co_await pc->setRemoteDescription(tanim(tur, veri));
      if (!ben || !_suruyor(pc)) co_return;
      for (const HubSozlesmesi::Aday& c : _adaylar.tanimGeldi()) _adayUygula(c);
      if (teklifEden) co_return;
      const webrtc::SessionDescription yanit = co_await pc->createAnswer();
      if (!ben || !_suruyor(pc)) co_return;
      co_await pc->setLocalDescription(yanit);
      if (!ben || !_suruyor(pc)) co_return;
      co_await _gonder(QStringLiteral("answer"), yanit.sdp);
    } catch (...) {
      hata = std::current_exception();
    }
    // Closed meanwhile (the session ended during the exchange): nothing failed.
    if (hata && ben && _suruyor(pc)) std::rethrow_exception(hata);
  } else if (tur == QLatin1String("ice")) {
    const std::optional<HubSozlesmesi::Aday> aday = HubSozlesmesi::adayCoz(veri);
    if (!aday) co_return;
    if (const auto simdi = _adaylar.geldi(*aday)) _adayUygula(*simdi);
  }
}

void SinyalOturumu::_adayUygula(const HubSozlesmesi::Aday& c) {
  try {
    _pc->addIceCandidate(c.candidate, c.sdpMid, c.sdpMLineIndex);
  } catch (...) {
    // One unusable candidate must not keep the others from being tried.
  }
}

QCoro::Task<void> SinyalOturumu::_gonder(QString tur, QString metin) {
  signalr::HubConnection* h = _hub ? _hub() : nullptr;
  // Without a session id the hub could route the message to nobody.
  if (!h || _oturum.isEmpty()) co_return;
  co_await h->invoke(HubSozlesmesi::Yontem::Sinyal, HubSozlesmesi::argumanlar(_oturum, tur, metin));
}

void SinyalOturumu::_yerelAday(const QString& aday, const QString& mid, int index) {
  signalr::HubConnection* h = _hub ? _hub() : nullptr;
  if (aday.isEmpty() || _oturum.isEmpty() || !h || h->state() != signalr::HubConnection::State::Connected) return;
  // Started and left to run: a candidate that does not arrive is no failure,
  // ICE gets on with the others.
  [](signalr::HubConnection* h, ordered_json a) -> QCoro::Task<void> {
    try {
      co_await h->invoke(HubSozlesmesi::Yontem::Sinyal, a);
    } catch (...) {
    }
  }(h, HubSozlesmesi::argumanlar(_oturum, QStringLiteral("ice"), adayMetni(aday, mid, index)));
}
