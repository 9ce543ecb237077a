#pragma once
// SignalR JSON hub protocol: records end with 0x1E; each is one JSON object.

#include <nlohmann/json.hpp>

#include <QByteArray>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace HubKodlayici {

using json = nlohmann::ordered_json;

inline constexpr char ayirici = '\x1e';

enum MesajTuru : int {
    Cagri = 1,
    AkisOgesi = 2,
    Tamamlama = 3,
    AkisCagrisi = 4,
    CagriIptali = 5,
    Ping = 6,
    Kapat = 7,
};

// Collects incoming text into whole records; a record longer than the limit
// is an error (the connection is then closed).
class Okuyucu
{
public:
    explicit Okuyucu(qint64 sinir) : _sinir(sinir) {}
    // false: the limit was passed.
    bool ekle(const QByteArray& veri, std::vector<std::string>& kayitlar);
    bool bos() const { return _tampon.isEmpty(); }

private:
    qint64 _sinir;
    QByteArray _tampon;
};

struct Mesaj
{
    int tur = 0;
    std::optional<std::string> cagriKimligi;
    std::string hedef;
    json argumanlar = json::array();
    bool akisKimlikleriVar = false;
};

// Whether the JSON text nests arrays/objects no deeper than `sinir` (checked
// before parsing: deep nesting would exhaust the stack when copied or printed).
bool derinlikUygun(std::string_view metin, int sinir = 32);

// Parses one record; on failure returns the reason (then `m` is not to be used).
std::optional<std::string> coz(const std::string& kayit, Mesaj& m);

// Handshake request: {"protocol":"json","version":1}. Returns the error text, or none.
std::optional<std::string> elSikismaCoz(const std::string& kayit);

QByteArray elSikismaYaniti(const std::optional<std::string>& hata = std::nullopt);
QByteArray cagri(const std::string& hedef, const json& argumanlar);
QByteArray sonuc(const std::string& cagriKimligi, const json& deger);
QByteArray bosSonuc(const std::string& cagriKimligi);
QByteArray hata(const std::string& cagriKimligi, const std::string& metin);
QByteArray ping();
QByteArray kapat(const std::optional<std::string>& hata, bool yenidenBaglanabilir);

}  // namespace HubKodlayici
