#pragma once
// Starting other programs the platform's way: the update script, installers,
// the service program, and this program itself with administrator rights.
// Every argument reaches the program as it is: never through a command
// interpreter. One backend per OS.
#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

// How `Kabuk::baslat` starts a program.
struct BaslatmaSecenekleri {
  std::optional<QString> calismaDizini = std::nullopt;  // the program's working folder; none: this process's
  QString fiil = QStringLiteral("open");  // "open", or "runas" for administrator rights
  bool gizli = false;                      // no window (Windows), no inherited output (Linux)
};

class Kabuk {
 public:
  virtual ~Kabuk() = default;

  // This OS's backend.
  static std::unique_ptr<Kabuk> platform();

  // Starts `dosya` with `argumanlar`. True when the program started; false
  // when it could not be started or the user refused administrator rights.
  // Waits on the calling thread until that is known.
  virtual bool baslat(const QString& dosya, const QStringList& argumanlar,
                      const BaslatmaSecenekleri& secenekler = BaslatmaSecenekleri()) = 0;

  // The same start with administrator rights ("runas") without holding up the
  // caller's thread: the answer comes when the user has answered the prompt.
  virtual QCoro::Task<bool> baslatAyriIs(QString dosya, QStringList argumanlar, bool gizli = false) = 0;

  // One argument quoted for a Windows command line: unchanged when it is not
  // empty and has no blank, tab or double quote; otherwise in double quotes,
  // with the backslashes before a quote (or before the closing quote) doubled.
  static QString tirnakla(const QString& arguman);
};
