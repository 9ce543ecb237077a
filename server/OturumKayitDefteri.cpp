/*
 * Owns each live session through a unique_ptr in a map keyed by its lower-case hex id, so returned
 * pointers and references stay valid until sil erases that entry. Lookups by id lower-case the
 * input first; the other queries scan every session.
 */
#include "OturumKayitDefteri.h"

#include "HubBaglantisi.h"

#include <sodium.h>

Oturum& OturumKayitDefteri::olustur(const QString& hostNo, const QString& istemciNo)
{
    QString kimlik;
    // Sixteen random bytes become a 32-character lower-case hex id, redrawn if it collides with a
    // live session's id.
    do {
        unsigned char b[16];
        randombytes_buf(b, sizeof b);
        kimlik = QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(b), sizeof b).toHex());
    } while (_oturumlar.count(kimlik));
    auto o = std::make_unique<Oturum>();
    o->kimlik = kimlik;
    o->hostNo = hostNo;
    o->istemciNo = istemciNo;
    Oturum& ref = *o;
    _oturumlar.emplace(kimlik, std::move(o));
    return ref;
}

Oturum* OturumKayitDefteri::bul(const QString& kimlik)
{
    // toLower matches the lower-case hex that olustur produces, so an id in capitals still finds
    // its session.
    const auto it = _oturumlar.find(kimlik.toLower());
    return it == _oturumlar.end() ? nullptr : it->second.get();
}

std::vector<Oturum*> OturumKayitDefteri::hepsi()
{
    std::vector<Oturum*> v;
    for (auto& [k, o] : _oturumlar)
        v.push_back(o.get());
    return v;
}

std::vector<Oturum*> OturumKayitDefteri::baglantininOturumlari(const HubBaglantisi* b)
{
    std::vector<Oturum*> v;
    for (auto& [k, o] : _oturumlar) {
        // Compares addresses only; b is never dereferenced.
        if (o->host.data() == b || o->istemci.data() == b)
            v.push_back(o.get());
    }
    return v;
}

std::vector<Oturum*> OturumKayitDefteri::cihazinOturumlari(const QString& cihazNo)
{
    std::vector<Oturum*> v;
    for (auto& [k, o] : _oturumlar) {
        if (o->hostNo == cihazNo || o->istemciNo == cihazNo)
            v.push_back(o.get());
    }
    return v;
}

void OturumKayitDefteri::sil(const QString& kimlik) { _oturumlar.erase(kimlik.toLower()); }
