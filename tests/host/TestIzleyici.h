#pragma once
// The other side of a session in host tests: a viewer's bare hub connection
// that the test drives step by step.
#include "GeciciOrtam.h"
#include "cekirdek/CihazKimligi.h"
#include "protokol/ParolaKaniti.h"
#include "signalr/HubConnection.h"

#include <QDir>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

// The other side of a session: a viewer's hub connection driven by the test.
class TestIzleyici {
 public:
  // With `belirtec` it also speaks for the account of that access token, as a
  // signed-in viewer does.
  TestIzleyici(const QString& sunucu, const QString& veri, std::optional<QString> belirtec = std::nullopt) {
    QDir().mkpath(veri);
    kimlik.emplace(bitir(CihazKimligi::hazirla(veri, sunucu, "1.0")));
    signalr::HubConnectionOptions o;
    o.url = QUrl(sunucu + "/hubs/sinyal?dil=tr");
    if (belirtec) o.accessTokenProvider = [b = *belirtec]() -> QCoro::Task<QString> { co_return b; };
    hub = std::make_unique<signalr::HubConnection>(o);
    for (const char* olay : {"DogrulamaMesaji", "BaglantiReddedildi", "BaglantiKabulEdildi", "OturumBitti"}) {
      hub->on(olay, [this, olay](const signalr::json& a) { olaylar.push_back({QString(olay), a}); });
    }
    bitir(hub->start());
    const signalr::json soru = bitir(hub->invoke("KimlikSorusuAl", signalr::json::array({kimlik->cihazNo.toStdString()})));
    const signalr::json y = bitir(hub->invoke("IstemciKimlikDogrula",
                                     signalr::json::array({kimlik->imzala(QString::fromStdString(soru)).toStdString()})));
    EXPECT_EQ(y.value("basarili", false), true) << y.dump();
  }
  QString iste(const QString& no) {
    const signalr::json y = bitir(hub->invoke("BaglantiIste", signalr::json::array({no.toStdString()})));
    EXPECT_EQ(y.value("basarili", false), true) << y.dump();
    return QString::fromStdString(y.value("oturumKimligi", std::string()));
  }
  // The same without expecting the server to pass it on: none when it refused.
  std::optional<QString> isteyebilirse(const QString& no) {
    const signalr::json y = bitir(hub->invoke("BaglantiIste", signalr::json::array({no.toStdString()})));
    if (!y.value("basarili", false)) return std::nullopt;
    return QString::fromStdString(y.value("oturumKimligi", std::string()));
  }
  // Waits for the event and returns its arguments.
  std::optional<signalr::json> olay(const QString& ad, int ms = 8000) {
    std::optional<signalr::json> bulunan;
    bekle(
        [&] {
          for (auto it = olaylar.begin(); it != olaylar.end(); ++it)
            if (it->first == ad) {
              bulunan = it->second;
              olaylar.erase(it);
              return true;
            }
          return false;
        },
        ms);
    return bulunan;
  }
  void yanitla(const QString& oturum, const QString& soruMetni, const QString& parola) {
    const signalr::json s = signalr::json::parse(soruMetni.toStdString());
    const QString kanit = bitir(ParolaKaniti::parolaYaniti(ParolaKaniti::parolaBicimi(parola), oturum,
                                                           QString::fromStdString(s["n"].get<std::string>())));
    sonKanit = kanit;
    signalr::json yanit;
    yanit["t"] = "yanit";
    yanit["h"] = kanit.toStdString();
    bitir(hub->invoke("DogrulamaMesaji", signalr::json::array({oturum.toStdString(), yanit.dump()})));
  }
  std::optional<CihazKimligi> kimlik;
  std::unique_ptr<signalr::HubConnection> hub;
  std::vector<std::pair<QString, signalr::json>> olaylar;
  QString sonKanit;
};

