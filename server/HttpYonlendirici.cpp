/*
 * Routes requests by exact path or by parent prefix to a handler per method, and builds JSON
 * responses.
 */
#include "HttpYonlendirici.h"

#include "Gunluk.h"

// The fixed envelope: success, data, and message (null when empty).
HttpYanit HttpYanit::zarf(int durum, bool basarili, const nlohmann::ordered_json& veri, const QString& mesaj)
{
    nlohmann::ordered_json j;
    j["success"] = basarili;
    j["data"] = veri;
    if (mesaj.isEmpty())
        j["message"] = nullptr;
    else
        j["message"] = mesaj.toStdString();
    return json(durum, j);
}

HttpYanit HttpYanit::json(int durum, const nlohmann::ordered_json& govde)
{
    HttpYanit y;
    y.durum = durum;
    // Compact JSON; invalid UTF-8 is replaced instead of throwing.
    y.govde = QByteArray::fromStdString(govde.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
    return y;
}

void HttpYonlendirici::ekle(const QByteArray& yontem, const QString& yol, Isleyici isleyici)
{
    _yollar[yol][yontem] = std::move(isleyici);
}

void HttpYonlendirici::onekEkle(const QByteArray& yontem, const QString& onek, Isleyici isleyici)
{
    _onekler[onek][yontem] = std::move(isleyici);
}

// Trailing slashes are dropped, and an exact path wins over a prefix. E.g. "/api/x/42/" becomes
// "/api/x/42", then falls back to prefix "/api/x". A one-level path like "/x" has no prefix to
// try.
HttpYanit HttpYonlendirici::yonlendir(const HttpIstek& istek) const
{
    QString yol = istek.yol;
    while (yol.size() > 1 && yol.endsWith(u'/'))
        yol.chop(1);
    auto it = _yollar.find(yol);
    if (it == _yollar.end()) {
        const int bolu = static_cast<int>(yol.lastIndexOf(u'/'));
        it = bolu > 0 ? _onekler.find(yol.left(bolu)) : _onekler.end();
        if (it == _onekler.end())
            return HttpYanit::hata(404, Metinler::metin(Metin::BulunamadiYol, istek.dil));
    }
    const auto is = it->second.find(istek.yontem);
    // A known path with an unsupported method gets 405, with an Allow header listing the path's
    // registered methods.
    if (is == it->second.end()) {
        HttpYanit y = HttpYanit::hata(405, Metinler::metin(Metin::YontemYok, istek.dil));
        QByteArray izinli;
        for (const auto& [y2, _] : it->second)
            izinli += (izinli.isEmpty() ? "" : ", ") + y2;
        y.basliklar.emplace_back("Allow", izinli);
        return y;
    }
    // A handler's exception is logged with method and path, and the client gets 500.
    try {
        return is->second(istek);
    } catch (const std::exception& e) {
        gunluk(QStringLiteral("http %1 %2: %3").arg(QString::fromLatin1(istek.yontem), yol, QString::fromUtf8(e.what())));
        return HttpYanit::hata(500, Metinler::metin(Metin::SunucuHatasi, istek.dil));
    }
}
