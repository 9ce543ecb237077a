/*
 * Serves admin requests from a running server over a local socket in the data folder. baslat
 * removes any leftover socket file and listens with owner-only access. For each client it reads
 * newline-terminated JSON requests and writes one JSON line back per request. isle picks the
 * action from the request's "komut" field, turns the signal hub's result into a reply with
 * "basarili" and, where present, "veri" or "mesaj", and logs the command. A parse error or an
 * exception thrown while handling becomes a failure reply, and the connection stays open.
 */
#include "YonetimKanali.h"

#include "Depo.h"
#include "Gunluk.h"
#include "SinyalHub.h"
#include "protokol/HubSozlesmesi.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>

using json = nlohmann::ordered_json;

YonetimKanali::YonetimKanali(SinyalHub& hub, Depo& depo, QObject* ust) : QObject(ust), _hub(hub), _depo(depo) {}

YonetimKanali::~YonetimKanali()
{
    if (_sunucu)
        _sunucu->close();
}

QString YonetimKanali::soketYolu(const QString& veriKlasoru)
{
    return QDir(veriKlasoru).absoluteFilePath(QStringLiteral("yonetim.soket"));
}

bool YonetimKanali::baslat(const QString& veriKlasoru)
{
    const QString yol = soketYolu(veriKlasoru);
    // Clears a socket file left by a server that stopped without closing it; otherwise listen
    // fails because the path is taken.
    QLocalServer::removeServer(yol);
    _sunucu = new QLocalServer(this);
    _sunucu->setSocketOptions(QLocalServer::UserAccessOption);
    if (!_sunucu->listen(yol)) {
        gunluk(QStringLiteral("yönetim kanalı açılamadı: %1").arg(_sunucu->errorString()));
        return false;
    }
    connect(_sunucu, &QLocalServer::newConnection, this, [this]() {
        while (QLocalSocket* s = _sunucu->nextPendingConnection()) {
            connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
            connect(s, &QLocalSocket::readyRead, this, [this, s]() {
                // A client that has buffered more than 64 KiB without a newline is cut off, so one
                // endless line cannot grow the buffer; if a full line is waiting, the loop below
                // still drains it.
                if (s->bytesAvailable() > 64 * 1024 && !s->canReadLine()) {
                    s->abort();
                    return;
                }
                while (s->canReadLine()) {
                    const QByteArray satir = s->readLine();
                    // Non-throwing parse: a malformed line gives a discarded value, not an
                    // exception.
                    const json istek = json::parse(satir.constBegin(), satir.constEnd(), nullptr, false);
                    json yanit;
                    if (istek.is_discarded() || !istek.is_object()) {
                        yanit["basarili"] = false;
                        yanit["mesaj"] = "geçersiz istek";
                    } else {
                        try {
                            yanit = isle(istek);
                        } catch (const std::exception& e) {
                            yanit = json{{"basarili", false}, {"mesaj", e.what()}};
                        }
                    }
                    // One reply line per request line, in the same order, so the client can pair
                    // them.
                    s->write(QByteArray::fromStdString(yanit.dump()) + '\n');
                }
            });
        }
    });
    return true;
}

json YonetimKanali::isle(const json& istek)
{
    // A missing field becomes an empty string; an empty command matches nothing and gets
    // "bilinmeyen komut".
    const std::string komut = istek.value("komut", "");
    const QString arg = QString::fromStdString(istek.value("arguman", ""));
    json y;
    y["basarili"] = true;
    if (komut == "cevrimici") {
        y["veri"] = _hub.cevrimiciCihazlar();
    } else if (komut == "oturumlar") {
        y["veri"] = _hub.oturumListesi();
    } else if (komut == "oturum-bitir") {
        // The hub returns false when no session has this id, and that becomes the reply's
        // "basarili".
        y["basarili"] = _hub.oturumuSonlandir(arg, HubSozlesmesi::Kod::YoneticiSonlandirdi);
        if (!y["basarili"].get<bool>())
            y["mesaj"] = "oturum yok";
    } else if (komut == "engelle") {
        // The database is already updated by the command; apply it to live connections.
        _hub.cihazEngellendi(arg);
    } else {
        y["basarili"] = false;
        y["mesaj"] = "bilinmeyen komut";
    }
    // Runs for unknown commands too, once the reply is built.
    gunluk(QStringLiteral("yönetim: %1 %2").arg(QString::fromStdString(komut), arg));
    return y;
}
