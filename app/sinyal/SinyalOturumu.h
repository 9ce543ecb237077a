#pragma once
// One peer connection and its signalling over the hub, the same for both
// ends: the offering side (the host) sends its offer and takes the answer, the
// answering side (the viewer) takes the offer and sends its answer, and the
// candidates go both ways. Every message is "Sinyal" [session, kind, text]
// with kind "offer", "answer" or "ice".
#include "sinyal/AdayKuyrugu.h"
#include "webrtc/PeerConnection.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <nlohmann/json.hpp>

namespace signalr {
class HubConnection;
}

class SinyalOturumu : public QObject {
  Q_OBJECT
 public:
  // The hub as it is when something is sent: its owner may replace it while the session runs.
  using HubKaynagi = std::function<signalr::HubConnection*()>;

  // Creates the peer connection with the ICE servers of "BaglantiKabulEdildi":
  // Sender offers, Receiver answers. Throws webrtc::Error when it cannot be made.
  SinyalOturumu(const nlohmann::ordered_json& iceListesi, webrtc::PeerConnection::Role rol, QString oturum,
                HubKaynagi hub, QObject* ust = nullptr);
  ~SinyalOturumu() override;

  // The peer connection; null once closed.
  webrtc::PeerConnection* esBaglantisi() const;
  const QString& oturum() const { return _oturum; }
  const AdayKuyrugu& adaylar() const { return _adaylar; }

  // Offering side: the offer becomes the local description and goes to the
  // hub. A failure of the hub reaches the caller.
  QCoro::Task<void> teklifGonder();
  // The arguments of a "Sinyal" event: the other side's description (the
  // answering side answers it) or one of its candidates.
  QCoro::Task<void> sinyalAl(nlohmann::ordered_json argumanlar);
  // Closes the peer connection; whatever it still reports is ignored. Idempotent.
  void kapat();

 signals:
  // The connection state of the peer connection while it is open.
  void baglantiDurumu(webrtc::PeerConnection::State durum);

 private:
  bool _suruyor(const QPointer<webrtc::PeerConnection>& pc) const;
  void _yerelAday(const QString& aday, const QString& mid, int index);
  void _adayUygula(const HubSozlesmesi::Aday& aday);
  QCoro::Task<void> _gonder(QString tur, QString metin);

  QPointer<webrtc::PeerConnection> _pc;
  QString _oturum;
  HubKaynagi _hub;
  AdayKuyrugu _adaylar;
  bool _kapandi = false;
};
