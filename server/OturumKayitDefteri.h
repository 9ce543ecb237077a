#pragma once
// Live sessions: who the two parties are, their connections (none while a
// party is within its grace period) and the session's timers.

#include "Saat.h"

#include <nlohmann/json.hpp>

#include <QPointer>
#include <QString>

#include <map>
#include <memory>
#include <optional>
#include <vector>

class HubBaglantisi;

struct Oturum
{
    QString kimlik;          // lower case
    QString hostNo;
    QString istemciNo;
    QString istemciAdres;
    QString istemciAdresAnahtari;           // the key of per-address lockouts
    std::optional<qint64> istemciHesapId;   // viewer signed in with an account
    QPointer<HubBaglantisi> host;
    QPointer<HubBaglantisi> istemci;
    bool kabulEdildi = false;
    // The host asked its password question; the viewer answered it. A request
    // asked and left unanswered counts against the asker like a wrong password.
    bool soruSoruldu = false;
    bool yanitlandi = false;
    qint64 baslangicMs = 0;
    Zamanlayici istekSuresi;
    Zamanlayici hostDonus;
    Zamanlayici istemciDonus;
    // Relayed messages for a party within its grace period, delivered when it returns.
    struct Bekleyen
    {
        std::string hedef;
        nlohmann::ordered_json argumanlar;
        qint64 bayt = 0;
    };
    std::vector<Bekleyen> hostKuyrugu;
    std::vector<Bekleyen> istemciKuyrugu;
    qint64 hostKuyrukBayti = 0;
    qint64 istemciKuyrukBayti = 0;
};

class OturumKayitDefteri
{
public:
    Oturum& olustur(const QString& hostNo, const QString& istemciNo);
    // Ids are compared without regard to letter case.
    Oturum* bul(const QString& kimlik);
    std::vector<Oturum*> hepsi();
    std::vector<Oturum*> baglantininOturumlari(const HubBaglantisi* b);
    std::vector<Oturum*> cihazinOturumlari(const QString& cihazNo);
    void sil(const QString& kimlik);
    std::size_t sayi() const { return _oturumlar.size(); }

private:
    std::map<QString, std::unique_ptr<Oturum>> _oturumlar;
};
