#pragma once
// Plain HTTP routing: exact paths, one handler per method, and the API
// envelope {"success","data","message"} for every reply of ours.

#include "Metinler.h"

#include <nlohmann/json.hpp>

#include <QByteArray>
#include <QHostAddress>
#include <QString>
#include <QUrlQuery>

#include <functional>
#include <map>
#include <vector>

struct HttpYanit;

struct HttpIstek
{
    QByteArray yontem;       // "GET", "POST", …
    QString yol;
    QUrlQuery sorgu;
    QByteArray govde;
    Dil dil = Dil::tr;
    QHostAddress adres;
    QByteArray yetki;        // Authorization header
    // Sends an answer later, for a handler that returned HttpYanit::sonra();
    // set by the server for every request. Call it once, on the main thread.
    std::function<void(const HttpYanit&)> sonraYanitla;
};

struct HttpYanit
{
    int durum = 200;
    QByteArray govde;
    QByteArray tur = "application/json; charset=utf-8";
    std::vector<std::pair<QByteArray, QByteArray>> basliklar;
    bool ertelendi = false;  // the answer follows through HttpIstek::sonraYanitla

    // "Nothing now": the handler answers through HttpIstek::sonraYanitla.
    static HttpYanit sonra()
    {
        HttpYanit y;
        y.ertelendi = true;
        return y;
    }

    static HttpYanit zarf(int durum, bool basarili, const nlohmann::ordered_json& veri, const QString& mesaj);
    static HttpYanit basari(const nlohmann::ordered_json& veri) { return zarf(200, true, veri, {}); }
    static HttpYanit hata(int durum, const QString& mesaj) { return zarf(durum, false, nullptr, mesaj); }
    static HttpYanit json(int durum, const nlohmann::ordered_json& govde);
};

class HttpYonlendirici
{
public:
    using Isleyici = std::function<HttpYanit(const HttpIstek&)>;

    void ekle(const QByteArray& yontem, const QString& yol, Isleyici isleyici);
    // Paths below `onek` + "/" (for ids in the path); exact paths win.
    void onekEkle(const QByteArray& yontem, const QString& onek, Isleyici isleyici);
    HttpYanit yonlendir(const HttpIstek& istek) const;

private:
    std::map<QString, std::map<QByteArray, Isleyici>> _yollar;
    std::map<QString, std::map<QByteArray, Isleyici>> _onekler;
};
