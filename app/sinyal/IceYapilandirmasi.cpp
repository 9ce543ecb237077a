/*
 * Turns the ICE server list into a peer connection configuration, with one IceServer for each
 * entry.
 */
#include "sinyal/IceYapilandirmasi.h"

#include "protokol/HubSozlesmesi.h"

namespace HubSozlesmesi {

webrtc::Configuration iceYapilandirmasi(const json& liste) {
  webrtc::Configuration c;
  for (const json& m : iceSunuculari(liste)) {
    webrtc::IceServer s;
    // `urls` may be a single string or an array. Non-string items and any other type are skipped,
    // which leaves that server with no URLs.
    const json urls = m.value("urls", json());
    if (urls.is_string()) s.urls << QString::fromStdString(urls.get<std::string>());
    if (urls.is_array())
      for (const json& u : urls)
        if (u.is_string()) s.urls << QString::fromStdString(u.get<std::string>());
    if (auto u = metin(m.value("username", json()))) s.username = *u;
    if (auto k = metin(m.value("credential", json()))) s.credential = *k;
    c.iceServers.push_back(s);
  }
  return c;
}

}  // namespace HubSozlesmesi
