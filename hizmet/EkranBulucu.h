#pragma once
// Finds the X display of the active graphical session, which the system-mode
// application serves (the login screen's display included), and the
// authority file its X server checks clients against.
//
// Order: an explicit display; the active local X11 session of logind
// ("loginctl"); a local display listed by "who"; the lowest X socket that
// accepts a connection. Wayland sessions have no X display to capture and are
// skipped. The pieces are separate functions over plain text so they can be
// tested without logind.
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

struct XEkrani {
  QString ad;                            // ":N"
  std::optional<QString> yetkiDosyasi;   // for XAUTHORITY
};

namespace EkranBulucu {

// Session ids from "loginctl list-sessions --no-legend".
QStringList loginctlOturumlari(const QString& listeCiktisi);
// "Key=Value" lines of "loginctl show-session ID -p ...".
QMap<QString, QString> ozellikler(const QString& gosterCiktisi);
// The display of the active local X11 session; seat0 is preferred.
std::optional<QString> loginctlEkrani(const QList<QMap<QString, QString>>& oturumlar);
// The first local display (":N") in the output of "who".
std::optional<QString> whoEkrani(const QString& whoCiktisi);

// Numbers of the X sockets "X<N>" in `soketKlasoru` that accept a connection
// (a server crashed without removing its socket does not), ascending.
QList<int> canliXEkranlari(const QString& soketKlasoru);
bool canliMi(const QString& soketKlasoru, const QString& ekran);

// "-auth FILE" of an X server's argument list.
std::optional<QString> yetkiArgumani(const QStringList& xArgumanlari);
// Inodes of the listening unix sockets bound to one of `yollar` (abstract ones
// written with a leading "@"), from the text of /proc/net/unix.
QList<quint64> dinleyenSoketler(const QString& procNetUnix, const QStringList& yollar);
// The authority file of the X server that listens on `ekran`'s socket: the
// process holding that socket is found through /proc, and its "-auth" read.
std::optional<QString> yetkiDosyasiBul(const QString& ekran, const QString& soketKlasoru,
                                       const QString& procKoku = QStringLiteral("/proc"));

// The whole choice. Runs "loginctl" and "who" (found on PATH, a few seconds at most).
std::optional<XEkrani> bul(const std::optional<QString>& acikEkran, const QString& soketKlasoru);

}  // namespace EkranBulucu
