/*
 * Candidates wait until the remote description is set, then are released once, oldest first.
 */
#include "sinyal/AdayKuyrugu.h"

std::optional<HubSozlesmesi::Aday> AdayKuyrugu::geldi(HubSozlesmesi::Aday aday) {
  if (_tanimVar) return aday;
  _bekleyen.push_back(std::move(aday));
  return std::nullopt;
}

std::vector<HubSozlesmesi::Aday> AdayKuyrugu::tanimGeldi() {
  _tanimVar = true;
  std::vector<HubSozlesmesi::Aday> hepsi = std::move(_bekleyen);
  // A moved-from vector's state is unspecified, so clearing it makes sure a later call returns
  // nothing.
  _bekleyen.clear();
  return hepsi;
}
