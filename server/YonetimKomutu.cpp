/*
 * Implements the command-line admin tool. calistir reads the data folder from --veri and the
 * command from the first positional argument. Live-state commands (cevrimici, oturumlar,
 * oturum-bitir) go to the running server through sunucuyaSor, which writes one JSON line and waits
 * for one reply line; the other commands open the SQLite store directly. engelle writes the
 * database first and then asks the server, if one is running, to act on live connections. Results
 * go to standard output as JSON or ids and errors to standard error; the exit code is 0 on
 * success, 1 on failure and 2 on usage errors.
 */
#include "YonetimKomutu.h"

#include "HesapHizmeti.h"
#include "SqliteDepo.h"
#include "YonetimKanali.h"

#include <nlohmann/json.hpp>

#include <QDateTime>
#include <QFile>
#include <QLocalSocket>

#include <sodium.h>

#include <cstdio>
#include <iostream>

using json = nlohmann::ordered_json;

namespace YonetimKomutu {

namespace {

void yaz(const QString& s) { std::cout << s.toStdString() << std::endl; }
void hata(const QString& s) { std::cerr << s.toStdString() << std::endl; }

// Returns the value after the first occurrence of the option, or an empty string when the option
// is absent or is the last argument; e.g. ["engelle","X","--veri","/d"] with "--veri" gives "/d".
QString secenek(const QStringList& a, const QString& ad)
{
    const int i = a.indexOf(ad);
    return i >= 0 && i + 1 < a.size() ? a[i + 1] : QString();
}

// Positional arguments: everything that is neither an option nor an option's value.
QStringList konumlu(const QStringList& a)
{
    QStringList sonuc;
    for (int i = 0; i < a.size(); ++i) {
        // Each "--" argument is taken to own the next one as its value, so
        // ["--veri","/d","engelle","X"] gives ["engelle","X"].
        if (a[i].startsWith(QLatin1String("--"))) {
            ++i;
            continue;
        }
        sonuc << a[i];
    }
    return sonuc;
}

// Asks the running server; nullopt when none runs on this data folder.
std::optional<json> sunucuyaSor(const QString& veri, const std::string& komut, const QString& arguman)
{
    QLocalSocket s;
    s.connectToServer(YonetimKanali::soketYolu(veri));
    // Two seconds to connect; failing that, no server is listening on this folder's socket.
    if (!s.waitForConnected(2000))
        return std::nullopt;
    json istek;
    istek["komut"] = komut;
    istek["arguman"] = arguman.toStdString();
    s.write(QByteArray::fromStdString(istek.dump()) + '\n');
    s.flush();
    QByteArray satir;
    // Reads until the buffer ends in a newline; each wait lasts up to five seconds, and a timeout
    // or closed connection gives nullopt.
    while (!satir.endsWith('\n')) {
        if (!s.waitForReadyRead(5000))
            return std::nullopt;
        satir += s.readAll();
    }
    // A reply that does not parse is treated the same as no server.
    const json y = json::parse(satir.constBegin(), satir.constEnd(), nullptr, false);
    if (y.is_discarded())
        return std::nullopt;
    return y;
}

void kullanim()
{
    hata(QStringLiteral(
        "kullanım: zelvano-sunucu yonet <komut> --veri <klasör>\n"
        "  kvkk-yayinla --tur <1|2> --baslik <metin> --icerik-dosyasi <dosya> [--yerine <id>]\n"
        "  kvkk-geri-cek <id>\n"
        "  kvkk-liste\n"
        "  engelle <cihazNo> | engeli-kaldir <cihazNo>\n"
        "  oturum-bitir <oturumKimligi>\n"
        "  cevrimici | oturumlar\n"
        "  hesap-ekle --eposta <e-posta> [--ad <ad soyad>] [--plan <plan>]   (parola standart girdiden, tek satır)\n"
        "  plan-ata --eposta <e-posta> --plan <plan>\n"
        "  cihaz-bagla --eposta <e-posta> --numara <cihazNo>\n"
        "  hesaplar"));
}

}  // namespace

int calistir(const QStringList& a)
{
    const QString veri = secenek(a, QStringLiteral("--veri"));
    const QStringList konum = konumlu(a);
    // Both a data folder and a command are required; exit code 2 marks a usage error.
    if (veri.isEmpty() || konum.isEmpty()) {
        kullanim();
        return 2;
    }
    const QString komut = konum[0];
    // Empty when there is no second positional argument.
    const QString arg = konum.value(1);
    try {
        if (komut == QLatin1String("cevrimici") || komut == QLatin1String("oturumlar")
            || komut == QLatin1String("oturum-bitir")) {
            // Only oturum-bitir needs an argument, the session id.
            if (komut == QLatin1String("oturum-bitir") && arg.isEmpty()) {
                kullanim();
                return 2;
            }
            const auto y = sunucuyaSor(veri, komut.toStdString(), arg);
            if (!y) {
                hata(QStringLiteral("bu veri klasöründe çalışan bir sunucu yok"));
                return 1;
            }
            yaz(QString::fromStdString(y->dump(2)));
            // The reply is printed either way; the exit code follows its "basarili" field.
            return y->value("basarili", false) ? 0 : 1;
        }

        // Every command below works on the database directly, so it runs whether or not a server
        // is up.
        SqliteDepo depo(veri);
        if (komut == QLatin1String("kvkk-yayinla")) {
            bool turTamam = false;
            const int tur = secenek(a, QStringLiteral("--tur")).toInt(&turTamam);
            const QString baslik = secenek(a, QStringLiteral("--baslik"));
            QFile f(secenek(a, QStringLiteral("--icerik-dosyasi")));
            // --tur must parse as an integer, the title must be non-empty and the content file
            // must open; otherwise usage and exit code 2.
            if (!turTamam || baslik.isEmpty() || !f.open(QIODevice::ReadOnly)) {
                kullanim();
                return 2;
            }
            std::optional<qint64> yerine;
            // --yerine is optional; a non-numeric value converts to 0.
            if (const QString y = secenek(a, QStringLiteral("--yerine")); !y.isEmpty())
                yerine = y.toLongLong();
            const qint64 id = depo.kvkkYayinla(tur, baslik, QString::fromUtf8(f.readAll()), yerine,
                                               QDateTime::currentDateTimeUtc());
            yaz(QString::number(id));
            return 0;
        }
        if (komut == QLatin1String("kvkk-geri-cek")) {
            // A missing or non-numeric id converts to 0.
            if (!depo.kvkkGeriCek(arg.toLongLong())) {
                hata(QStringLiteral("yayında böyle bir metin yok"));
                return 1;
            }
            return 0;
        }
        if (komut == QLatin1String("kvkk-liste")) {
            json liste = json::array();
            for (const KvkkMetni& m : depo.kvkkMetinleri(false))
                liste.push_back({{"id", m.id}, {"tur", m.tur}, {"baslik", m.baslik.toStdString()},
                                 {"surum", m.surum}, {"yayinda", m.yayinda}});
            yaz(QString::fromStdString(liste.dump(2)));
            return 0;
        }
        if (komut == QLatin1String("engelle") || komut == QLatin1String("engeli-kaldir")) {
            const bool engelle = komut == QLatin1String("engelle");
            if (!depo.engelDegistir(arg, engelle)) {
                hata(QStringLiteral("böyle bir cihaz yok"));
                return 1;
            }
            if (engelle)
                sunucuyaSor(veri, "engelle", arg);  // a stopped server has nothing live to end
            return 0;
        }
        if (komut == QLatin1String("hesap-ekle")) {
            // The address is normalised before both the duplicate check and the insert, so the two
            // compare the same form.
            const QString eposta = HesapHizmeti::epostaNormal(secenek(a, QStringLiteral("--eposta")));
            QString plan = secenek(a, QStringLiteral("--plan"));
            if (plan.isEmpty())
                plan = QStringLiteral("ucretsiz");
            if (eposta.isEmpty()) {
                kullanim();
                return 2;
            }
            // Plan and duplicate checks come before the password is read, so bad input fails
            // without waiting on standard input.
            if (!depo.plan(plan)) {
                hata(QStringLiteral("böyle bir plan yok: %1").arg(plan));
                return 1;
            }
            if (depo.hesapEpostayla(eposta)) {
                hata(QStringLiteral("bu e-posta adresiyle bir hesap zaten var"));
                return 1;
            }
            // One line from standard input: a password never goes on the command line.
            std::string satir;
            std::getline(std::cin, satir);
            // Drops a trailing carriage return left by CRLF input.
            if (!satir.empty() && satir.back() == '\r')
                satir.pop_back();
            QByteArray parola = QByteArray::fromStdString(satir);
            // Wipes the std::string copy as soon as the QByteArray holds the password.
            sodium_memzero(satir.data(), satir.size());
            if (!HesapHizmeti::parolaUygun(parola)) {
                hata(QStringLiteral("parola 8 ile 1024 bayt arasında olmalı"));
                return 1;
            }
            const QByteArray ozet = HesapHizmeti::parolaOzeti(parola);
            // From here only the hash is kept; the plain password is wiped before the database
            // call.
            sodium_memzero(parola.data(), static_cast<size_t>(parola.size()));
            // The name is optional: without one the address's local part stands in.
            QString ad = secenek(a, QStringLiteral("--ad")).trimmed();
            if (ad.isEmpty())
                ad = eposta.section(u'@', 0, 0);
            const qint64 id = depo.hesapEkle(eposta, ad, ozet, plan, QDateTime::currentDateTimeUtc());
            // An id of 0 means the insert failed.
            if (id == 0) {
                hata(QStringLiteral("hesap eklenemedi"));
                return 1;
            }
            yaz(QString::number(id));
            return 0;
        }
        if (komut == QLatin1String("plan-ata") || komut == QLatin1String("cihaz-bagla")) {
            // Both commands first find the account by its normalised e-mail address.
            const auto h = depo.hesapEpostayla(HesapHizmeti::epostaNormal(secenek(a, QStringLiteral("--eposta"))));
            if (!h) {
                hata(QStringLiteral("böyle bir hesap yok"));
                return 1;
            }
            if (komut == QLatin1String("plan-ata")) {
                if (!depo.planAta(h->id, secenek(a, QStringLiteral("--plan")))) {
                    hata(QStringLiteral("böyle bir plan yok: %1").arg(secenek(a, QStringLiteral("--plan"))));
                    return 1;
                }
                return 0;
            }
            // Fails with "no such device" when the store reports the number as unknown.
            if (!depo.hesabaCihazBagla(h->id, secenek(a, QStringLiteral("--numara")), QDateTime::currentDateTimeUtc())) {
                hata(QStringLiteral("böyle bir cihaz yok"));
                return 1;
            }
            return 0;
        }
        if (komut == QLatin1String("hesaplar")) {
            json liste = json::array();
            for (const HesapKaydi& h : depo.hesaplar()) {
                json cihazlar = json::array();
                // Each account's device numbers are nested in its entry.
                for (const CihazKaydi& c : depo.hesabinCihazlari(h.id))
                    cihazlar.push_back(c.cihazNo.toStdString());
                liste.push_back({{"id", h.id}, {"eposta", h.eposta.toStdString()}, {"ad", h.ad.toStdString()},
                                 {"plan", h.planKod.toStdString()}, {"cihazlar", cihazlar}});
            }
            yaz(QString::fromStdString(liste.dump(2)));
            return 0;
        }
    } catch (const std::exception& e) {
        // A database message names tables and columns: not for the admin adding an account.
        hata(komut == QLatin1String("hesap-ekle") ? QStringLiteral("hesap eklenemedi") : QString::fromUtf8(e.what()));
        return 1;
    }
    // Reached by an unknown command: usage and exit code 2.
    kullanim();
    return 2;
}

}  // namespace YonetimKomutu
