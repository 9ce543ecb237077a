#pragma once
// The consent notices around the host's start: which ones the user still has
// to answer before the device goes online, and sending the answers to the hub.
#include "cekirdek/KvkkDeposu.h"

#include <QCoroTask>
#include <QList>
#include <optional>

class Ayarlar;
namespace signalr {
class HubConnection;
}

namespace RizaAkisi {
// The notices the user must answer now; empty when there are none, when the
// server cannot be reached (asked again at the next start), in system mode,
// or when --kvkk-otomatik answered them all with yes.
QCoro::Task<QList<KvkkMetni>> bekleyenler(const Ayarlar& ayarlar, KvkkDeposu& depo);
// Sends the answers not sent yet, in order; stops at the first failure (the
// rest go after the next confirmation). `depo` may be reset meanwhile.
QCoro::Task<void> gonder(std::optional<KvkkDeposu>& depo, signalr::HubConnection* hub);
}  // namespace RizaAkisi
