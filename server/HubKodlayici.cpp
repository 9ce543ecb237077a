/*
 * Encodes and decodes the hub's JSON records, each a JSON object followed by the separator byte.
 * Okuyucu splits incoming text into records. coz and elSikismaCoz check a client's record and
 * return an error text or nothing, and the builders each produce one finished record ready to
 * send. Parsing never throws: every failure becomes a returned reason.
 */
#include "HubKodlayici.h"

namespace HubKodlayici {

// Scans for separators from bas, copies out the records this data completes in order, and keeps
// only the unfinished tail. Example with limit 4: "ab", separator, "cd" gives record "ab" and
// keeps "cd". A following "efg" makes the tail 5 bytes, which returns false although no separator
// came.
bool Okuyucu::ekle(const QByteArray& veri, std::vector<std::string>& kayitlar)
{
    _tampon.append(veri);
    qsizetype bas = 0;
    for (;;) {
        const qsizetype son = _tampon.indexOf(ayirici, bas);
        if (son < 0)
            break;
        // A finished record longer than the limit fails at once; the records found before it stay
        // in kayitlar.
        if (son - bas > _sinir)
            return false;
        kayitlar.emplace_back(_tampon.constData() + bas, static_cast<size_t>(son - bas));
        bas = son + 1;
    }
    // Everything consumed in this call is removed at once rather than one record at a time.
    _tampon.remove(0, bas);
    // The unfinished tail counts against the limit too, so a client cannot grow the buffer by
    // never sending a separator.
    return _tampon.size() <= _sinir;
}

namespace {
QByteArray kayit(const json& j)
{
    // The replace handler turns invalid UTF-8 in strings into replacement characters instead of
    // throwing, so a bad string cannot stop a send.
    QByteArray b = QByteArray::fromStdString(j.dump(-1, ' ', false, json::error_handler_t::replace));
    b.append(ayirici);
    return b;
}
}  // namespace

// Counts bracket depth outside string literals only. Escapes are tracked so a backslash-quote
// inside a string does not end it. Example with limit 2: [[1]] passes, and [[[1]]] fails at the
// third bracket.
bool derinlikUygun(std::string_view metin, int sinir)
{
    int derinlik = 0;
    bool dizgide = false;
    bool kacis = false;
    for (const char c : metin) {
        if (dizgide) {
            if (kacis)
                kacis = false;
            else if (c == '\\')
                kacis = true;
            else if (c == '"')
                dizgide = false;
            continue;
        }
        if (c == '"') {
            dizgide = true;
        } else if (c == '[' || c == '{') {
            if (++derinlik > sinir)
                return false;
        } else if (c == ']' || c == '}') {
            --derinlik;
        }
    }
    return true;
}

std::optional<std::string> coz(const std::string& metin, Mesaj& m)
{
    // Depth is checked on the raw text before parsing, so a deeply nested record never reaches the
    // parser.
    if (!derinlikUygun(metin))
        return std::string("iç içe geçme çok derin");
    const json j = json::parse(metin, nullptr, false);
    if (j.is_discarded())
        return std::string("geçersiz JSON");
    if (!j.is_object())
        return std::string("mesaj bir JSON nesnesi değil");
    const auto tur = j.find("type");
    if (tur == j.end() || !tur->is_number_integer())
        return std::string("\"type\" eksik");
    // m is reset only once the type is known to be an integer; it may still be left half-filled by
    // a later failure.
    m = Mesaj{};
    m.tur = tur->get<int>();
    // A null invocationId counts as absent; any other non-string value is an error.
    if (const auto id = j.find("invocationId"); id != j.end() && !id->is_null()) {
        if (!id->is_string())
            return std::string("\"invocationId\" bir metin olmalı");
        m.cagriKimligi = id->get<std::string>();
    }
    // target, arguments and streamIds are read only for the two invocation types. Missing
    // arguments leave the default empty array.
    if (m.tur == Cagri || m.tur == AkisCagrisi) {
        const auto hedef = j.find("target");
        if (hedef == j.end() || !hedef->is_string())
            return std::string("\"target\" eksik");
        m.hedef = hedef->get<std::string>();
        if (const auto a = j.find("arguments"); a != j.end()) {
            if (!a->is_array())
                return std::string("\"arguments\" bir dizi olmalı");
            m.argumanlar = *a;
        }
        // An empty streamIds array counts as none; any other value, even a non-array, marks the
        // call as streaming.
        if (const auto s = j.find("streamIds"); s != j.end() && !(s->is_array() && s->empty()))
            m.akisKimlikleriVar = true;
    }
    return std::nullopt;
}

std::optional<std::string> elSikismaCoz(const std::string& metin)
{
    // Only protocol "json" at version 1 passes. The version number may be echoed in the error text
    // because it is an integer and not free text.
    const json j = json::parse(metin, nullptr, false);
    if (j.is_discarded() || !j.is_object())
        return std::string("Handshake was not a JSON object.");
    const auto p = j.find("protocol");
    const auto v = j.find("version");
    if (p == j.end() || !p->is_string() || v == j.end() || !v->is_number_integer())
        return std::string("Handshake lacks protocol or version.");
    if (p->get<std::string>() != "json")
        return std::string("The requested protocol is not supported.");  // not echoed: it is the client's text
    if (v->get<int>() != 1)
        return "The protocol version " + std::to_string(v->get<int>()) + " is not supported.";
    return std::nullopt;
}

QByteArray elSikismaYaniti(const std::optional<std::string>& hata)
{
    // Success is an empty object {} followed by the separator.
    json j = json::object();
    if (hata)
        j["error"] = *hata;
    return kayit(j);
}

QByteArray cagri(const std::string& hedef, const json& argumanlar)
{
    json j;
    j["type"] = Cagri;
    j["target"] = hedef;
    j["arguments"] = argumanlar;
    return kayit(j);
}

QByteArray sonuc(const std::string& cagriKimligi, const json& deger)
{
    json j;
    j["type"] = Tamamlama;
    j["invocationId"] = cagriKimligi;
    j["result"] = deger;
    return kayit(j);
}

QByteArray bosSonuc(const std::string& cagriKimligi)
{
    json j;
    j["type"] = Tamamlama;
    j["invocationId"] = cagriKimligi;
    return kayit(j);
}

QByteArray hata(const std::string& cagriKimligi, const std::string& metin)
{
    json j;
    j["type"] = Tamamlama;
    j["invocationId"] = cagriKimligi;
    j["error"] = metin;
    return kayit(j);
}

QByteArray ping()
{
    json j;
    j["type"] = Ping;
    return kayit(j);
}

QByteArray kapat(const std::optional<std::string>& hata, bool yenidenBaglanabilir)
{
    json j;
    j["type"] = Kapat;
    if (hata)
        j["error"] = *hata;
    // allowReconnect is written only when true, and error only when given, so a plain close
    // carries just its type.
    if (yenidenBaglanabilir)
        j["allowReconnect"] = true;
    return kayit(j);
}

}  // namespace HubKodlayici
