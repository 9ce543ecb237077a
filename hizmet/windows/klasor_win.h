#pragma once
// The folders of the service on disk: created with their access rights, or given them again
// when they exist; removed again without ever following a link out of them.
#include "hizmet_kurallari.h"

#include <string>
#include <vector>

namespace klasor_win {

struct Sorun {
  std::wstring yol;
  std::wstring islem;  // the call that failed
  unsigned long hata = 0;
};

// Each folder of the plan, parents first. A folder that exists gets owner and rights anew;
// a link, junction or file in a folder's place is removed first, so that the rights are never
// set on whatever it points to. Goes on after a failure; returns every failure.
std::vector<Sorun> hazirla(const std::vector<hizmet_kurallari::Klasor>& plan);

// Removes the folder and everything below it; links and junctions inside are removed
// themselves, never what they point to. True when nothing is left.
bool agaciSil(const std::wstring& yol);

// The machine's ProgramData folder as the known-folder registry names it, which is what the
// environment variable ProgramData of a signed-in user's processes holds (Wine gives services
// another value in the variable); the variable only when the known folder is not available.
std::wstring programData();

// An environment variable of this process; empty when not set.
std::wstring ortam(const wchar_t* ad);

}  // namespace klasor_win
