#pragma once
// Reporting a viewer's abuse to the service ("KotuyeKullanimBildir").
#include <QCoroTask>
#include <QString>
#include <utility>

namespace signalr {
class HubConnection;
}

namespace KotuyeKullanim {
// Sends the report over `hub` (null: not connected) and gives whether it was
// taken and the text for the user.
QCoro::Task<std::pair<bool, QString>> bildir(signalr::HubConnection* hub, QString oturumKimligi, int kategori,
                                             QString aciklama);
}  // namespace KotuyeKullanim
