/*
 * Runs one app process for a test with its home, XDG folders and program-data folder redirected
 * under `kok`, then appends the data folder, status file and `--kvkk-otomatik` flag to the
 * caller's arguments. The test observes the process only through the JSON status file, read afresh
 * by `durum`, `alan` and `bekle`, and through the `.iz` trace file beside it. The destructor stops
 * the process, so each object owns exactly one child for its lifetime.
 */
#pragma once
// One ZelvanoApp process for an end-to-end run: its own home, config, data and
// runtime folders under `kok`, on the X display `ekran`, with a status file the
// test reads.
#include "GeciciOrtam.h"
#include "cekirdek/JsonDosya.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <functional>

class UygulamaSureci {
 public:
  using Json = nlohmann::ordered_json;

  // `ekOrtam`: further environment variables of this process (name=value).
  UygulamaSureci(const QString& ad, const QString& ekran, const QString& kok, QStringList argumanlar,
                 const QStringList& ekOrtam = {})
      : _durum(kok + "/" + ad + "-durum.json") {
    QProcessEnvironment ortam = QProcessEnvironment::systemEnvironment();
    ortam.insert("DISPLAY", ekran);
    ortam.insert("QT_QPA_PLATFORM", "xcb");
    ortam.insert("ZELVANO_ICE_ADRESLERI", "127.0.0.1");
    ortam.insert("HOME", kok + "/" + ad + "-ev");
    ortam.insert("XDG_CONFIG_HOME", kok + "/" + ad + "-ev/.config");
    ortam.insert("XDG_DATA_HOME", kok + "/" + ad + "-ev/.local/share");
    ortam.insert("XDG_RUNTIME_DIR", kok + "/" + ad + "-calisma");
    ortam.insert("ZELVANO_PROGRAMDATA", kok + "/programdata");
    ortam.insert("ZELVANO_GIZLI_SERVIS_YOK", "1");
    ortam.insert("LANGUAGE", "tr");
    // Each entry is split at its first '=', so "A=b=c" sets A to "b=c"; these are inserted last
    // and override the defaults above.
    for (const QString& d : ekOrtam) ortam.insert(d.section(QLatin1Char('='), 0, 0), d.section(QLatin1Char('='), 1));
    QDir().mkpath(kok + "/" + ad + "-calisma");
    // Owner-only mode (0700) is what the XDG base-directory spec requires of a runtime directory.
    QFile::setPermissions(kok + "/" + ad + "-calisma", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    _surec.setProcessEnvironment(ortam);
    // Child stdout and stderr go straight to the test's own output.
    _surec.setProcessChannelMode(QProcess::ForwardedChannels);
    const QStringList tum =
        argumanlar + QStringList{"--veri=" + kok + "/" + ad, "--durum-dosyasi=" + _durum, "--kvkk-otomatik"};
    _surec.start(ZELVANO_APP_YOLU, tum);
    _surec.waitForStarted(10000);
  }
  // Asks the child to exit, gives it 5 s, then kills it and waits up to 2 s more.
  ~UygulamaSureci() {
    _surec.terminate();
    if (!_surec.waitForFinished(5000)) _surec.kill();
    _surec.waitForFinished(2000);
  }
  UygulamaSureci(const UygulamaSureci&) = delete;
  UygulamaSureci& operator=(const UygulamaSureci&) = delete;

  qint64 pid() const { return _surec.processId(); }
  void oldur() {
    _surec.kill();
    _surec.waitForFinished(5000);
  }
  // A missing or unparsable status file yields an empty object, so callers see absent fields
  // rather than an error.
  Json durum() const { return JsonDosya::oku(_durum).value_or(Json::object()); }
  QString alan(const char* k) const {
    const Json d = durum();
    // Empty string when the key is absent or its value is not a JSON string.
    return d.contains(k) && d[k].is_string() ? QString::fromStdString(d[k].get<std::string>()) : QString();
  }
  bool bekle(const std::function<bool(const Json&)>& kosul, int ms) const {
    // Rereads the status file on each poll until `kosul` holds or `ms` runs out.
    return ::bekle([&] { return kosul(durum()); }, ms);
  }
  QString yol() const { return _durum; }
  // A viewer's trace (what the host told it).
  QString iz() const {
    // The trace lives beside the status file with an ".iz" suffix; empty when it does not exist.
    QFile f(_durum + ".iz");
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
  }

 private:
  QString _durum;
  QProcess _surec;
};
