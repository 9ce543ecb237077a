#pragma once
// The other side's ICE candidates of one peer connection. webrtcbin drops a
// candidate added before the remote description, so those wait here and are
// handed out once, in arrival order, when the description is set.
#include "protokol/HubSozlesmesi.h"

#include <optional>
#include <vector>

class AdayKuyrugu {
 public:
  // A candidate arrived: returned when it can be applied now, kept otherwise.
  std::optional<HubSozlesmesi::Aday> geldi(HubSozlesmesi::Aday aday);
  // The remote description is set: what waited, oldest first. Later
  // candidates are returned by geldi() at once; a second call returns nothing.
  std::vector<HubSozlesmesi::Aday> tanimGeldi();

  bool tanimVar() const { return _tanimVar; }
  std::size_t bekleyen() const { return _bekleyen.size(); }

 private:
  std::vector<HubSozlesmesi::Aday> _bekleyen;
  bool _tanimVar = false;
};
