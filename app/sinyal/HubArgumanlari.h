#pragma once
// The argument array of a hub call from texts, numbers, booleans and JSON
// values, in order. (Coroutine bodies use this instead of braced lists: GCC 12
// miscompiles those there.)
#include <QString>
#include <nlohmann/json.hpp>

namespace HubSozlesmesi {

inline nlohmann::ordered_json argumanDegeri(const QString& metin) { return metin.toStdString(); }
template <class T>
nlohmann::ordered_json argumanDegeri(const T& deger) {
  return nlohmann::ordered_json(deger);
}

template <class... T>
nlohmann::ordered_json argumanlar(const T&... degerler) {
  nlohmann::ordered_json dizi = nlohmann::ordered_json::array();
  (dizi.push_back(argumanDegeri(degerler)), ...);
  return dizi;
}

}  // namespace HubSozlesmesi
