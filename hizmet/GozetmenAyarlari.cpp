/*
 * Turns the service's command line into a GozetmenAyarlari and derives the folders and argument
 * list handed to the application. ayristir first fills the defaults from the program folder and
 * ZELVANO_PROGRAMDATA, then walks the arguments left to right, so a repeated option keeps its last
 * value; it returns the first error text it meets, otherwise the settings. kanalKlasoru,
 * sistemVeriKlasoru and uygulamaArgumanlari read only the finished struct, so they follow whatever
 * veriKoku and sunucu the parse settled on.
 */
#include "GozetmenAyarlari.h"

#include <QDir>
#include <QRegularExpression>

namespace {

// Options that carry a value; everything else is a flag or an error.
const QStringList degerliSecenekler = {
    QStringLiteral("veri-koku"),    QStringLiteral("host"),           QStringLiteral("sunucu"),
    QStringLiteral("grup"),         QStringLiteral("ekran"),          QStringLiteral("gunluk"),
    QStringLiteral("x-soket-klasoru"), QStringLiteral("bekleme-ilk"), QStringLiteral("bekleme-ust"),
    QStringLiteral("kararli-sure"), QStringLiteral("kapanma-suresi")};

// Accepts only a whole decimal number: "1500" gives 1500 ms, while "1.5", "", "0", "-5" or a
// number too large for qlonglong give nullopt.
std::optional<std::chrono::milliseconds> sure(const QString& metin) {
  bool tamam = false;
  const qlonglong ms = metin.toLongLong(&tamam);
  // A day is more than any wait here needs; zero would make a crashing app spin.
  if (!tamam || ms < 1 || ms > 24LL * 3600 * 1000) return std::nullopt;
  return std::chrono::milliseconds(ms);
}

}  // namespace

// With veriKoku "/var/lib/Zelvano" this is "/var/lib/Zelvano/oturum".
QString GozetmenAyarlari::kanalKlasoru() const { return QDir(veriKoku).filePath(QString::fromLatin1(kanalAdi)); }

QString GozetmenAyarlari::sistemVeriKlasoru() const {
  return QDir(veriKoku).filePath(QString::fromLatin1(sistemVeriAdi));
}

// The mode flags come first and the extras after "--" last. With sunucu set to URL and extras
// {"-v"} this gives {"--sistem", "--hizmet", "--veri=/var/lib/Zelvano/sistem", "--sunucu=URL",
// "-v"}.
QStringList GozetmenAyarlari::uygulamaArgumanlari() const {
  QStringList a{QStringLiteral("--sistem"), QStringLiteral("--hizmet"),
                QStringLiteral("--veri=") + sistemVeriKlasoru()};
  if (sunucu) a << QStringLiteral("--sunucu=") + *sunucu;
  return a + uygulamaEkleri;
}

bool GozetmenAyarlari::ekranAdiGecerli(const QString& ad) {
  // Built once and anchored at both ends: ":0" and ":1.0" match, while "host:0", ":" and ":123456"
  // do not.
  static const QRegularExpression desen(QStringLiteral(R"(^:\d{1,5}(\.\d{1,3})?$)"));
  return desen.match(ad).hasMatch();
}

std::variant<GozetmenAyarlari, QString> GozetmenAyarlari::ayristir(const QStringList& argumanlar,
                                                                   const QString& programKlasoru,
                                                                   const QString& programDataOrtami) {
  GozetmenAyarlari a;
  // An empty ZELVANO_PROGRAMDATA gives the fixed default; otherwise "Zelvano" is placed below it.
  // --veri-koku may still replace either.
  a.veriKoku = programDataOrtami.isEmpty() ? QStringLiteral("/var/lib/Zelvano")
                                           : QDir(programDataOrtami).filePath(QStringLiteral("Zelvano"));
  a.uygulama = QDir(programKlasoru).filePath(QString::fromLatin1(uygulamaAdi));

  for (int i = 0; i < argumanlar.size(); ++i) {
    const QString& arg = argumanlar[i];
    // Everything after "--" goes to the application unread, even words that look like this
    // program's options.
    if (arg == QLatin1String("--")) {
      a.uygulamaEkleri = argumanlar.mid(i + 1);
      break;
    }
    // Help only sets a flag and parsing goes on, so a later bad argument still returns an error
    // rather than the help text.
    if (arg == QLatin1String("--yardim") || arg == QLatin1String("--help") || arg == QLatin1String("-h")) {
      a.yardim = true;
      continue;
    }
    // A lone "-x" other than "-h" ends up here too.
    if (!arg.startsWith(QLatin1String("--"))) return QStringLiteral("unexpected argument: %1").arg(arg);
    const qsizetype esit = arg.indexOf(QLatin1Char('='));
    // For "--ekran=:1" the '=' is at index 7, so mid(2, 5) gives "ekran"; without '=' mid(2, -1)
    // takes the rest of the word.
    const QString ad = arg.mid(2, esit < 0 ? -1 : esit - 2);
    // Help words written with a value, such as "--help=1", are not in the list and are rejected
    // here.
    if (!degerliSecenekler.contains(ad)) return QStringLiteral("unknown option: %1").arg(arg);
    QString deger;
    if (esit >= 0) {
      deger = arg.mid(esit + 1);
    } else {
      if (i + 1 >= argumanlar.size()) return QStringLiteral("option needs a value: %1").arg(arg);
      // The next word is taken whatever it is: "--grup --ekran" makes "--ekran" the group name.
      deger = argumanlar[++i];
    }

    if (ad == QLatin1String("veri-koku") || ad == QLatin1String("host") || ad == QLatin1String("gunluk") ||
        ad == QLatin1String("x-soket-klasoru")) {
      // Paths of a service: relative ones would depend on where it happened to start.
      if (!QDir::isAbsolutePath(deger)) return QStringLiteral("--%1 needs an absolute path").arg(ad);
      // cleanPath resolves "..", so "/var/.." becomes "/" and is caught by the root check below.
      deger = QDir::cleanPath(deger);
      if (ad == QLatin1String("veri-koku") && deger == QLatin1String("/"))
        return QStringLiteral("--veri-koku cannot be the root folder");
      if (ad == QLatin1String("veri-koku")) a.veriKoku = deger;
      else if (ad == QLatin1String("host")) a.uygulama = deger;
      else if (ad == QLatin1String("gunluk")) a.gunluk = deger;
      else a.xSoketKlasoru = deger;
    } else if (ad == QLatin1String("sunucu")) {
      // "--sunucu=" passes the value step with an empty text, hence this check.
      if (deger.isEmpty()) return QStringLiteral("--sunucu needs a value");
      a.sunucu = deger;
    } else if (ad == QLatin1String("grup")) {
      if (deger.isEmpty()) return QStringLiteral("--grup needs a value");
      a.grup = deger;
    } else if (ad == QLatin1String("ekran")) {
      if (!ekranAdiGecerli(deger)) return QStringLiteral("--ekran takes a display such as :0, not %1").arg(deger);
      a.ekran = deger;
    } else {
      // Only the four duration options reach this branch, because unknown names were rejected
      // above.
      const auto s = sure(deger);
      if (!s) return QStringLiteral("--%1 takes milliseconds (1 to 86400000)").arg(ad);
      if (ad == QLatin1String("bekleme-ilk")) a.ilkBekleme = *s;
      else if (ad == QLatin1String("bekleme-ust")) a.enUzunBekleme = *s;
      else if (ad == QLatin1String("kararli-sure")) a.kararliSure = *s;
      else a.kapanmaSuresi = *s;
    }
  }
  // Checked after the loop, so the order of the two options does not matter: --bekleme-ilk=5000
  // with --bekleme-ust=2000 leaves both at 5000.
  if (a.enUzunBekleme < a.ilkBekleme) a.enUzunBekleme = a.ilkBekleme;
  return a;
}

QString GozetmenAyarlari::kullanim() {
  return QStringLiteral(
      "usage: zelvano-hizmet [options] [-- app arguments]\n"
      "Keeps ZelvanoApp running in system mode (--sistem --hizmet) on the active graphical\n"
      "display and provides the session channel folder for the desktop users' copies.\n"
      "\n"
      "  --veri-koku=DIR       data root (default /var/lib/Zelvano); channel: DIR/oturum\n"
      "  --host=PATH           the application (default: ZelvanoApp next to this program)\n"
      "  --sunucu=URL          server base URL for the application\n"
      "  --grup=NAME           group allowed to use the channel (default zelvano)\n"
      "  --ekran=:N            X display (default: the active graphical session's)\n"
      "  --gunluk=FILE         log file (default: standard error)\n"
      "  --x-soket-klasoru=DIR X socket folder (default /tmp/.X11-unix)\n"
      "  --bekleme-ilk=MS      first wait before a restart (1000)\n"
      "  --bekleme-ust=MS      longest wait before a restart (30000)\n"
      "  --kararli-sure=MS     a run this long resets the waits (60000)\n"
      "  --kapanma-suresi=MS   grace period after SIGTERM before SIGKILL (5000)\n");
}
