#pragma once
// Starting a program as the administrator (root) on Linux, through pkexec.
// pkexec must be a child of a live process (it refuses orphans), so it runs as
// our child; it has said yes once it replaced itself by the program. It clears
// the environment, so env carries the session's display and the user's
// folders across: the program then finds the same data folder and
// protection key. Arguments travel as a list; no command interpreter runs.
#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <optional>

class YetkiliBaslatici {
 public:
  // Whether pkexec is on PATH (and env is there to carry the environment).
  static bool varMi();

  // Starts `program` (looked up on PATH unless it is a path) with `argumanlar`
  // as root, in `calismaDizini` when given. True once the program runs (or ran);
  // false when the user refused, authentication failed or it could not start.
  // Waits on the event loop while the user answers.
  static QCoro::Task<bool> baslat(QString program, QStringList argumanlar, std::optional<QString> calismaDizini,
                                  bool gizli);
  // The same, waiting on the calling thread.
  static bool baslatBekle(const QString& program, const QStringList& argumanlar,
                          const std::optional<QString>& calismaDizini, bool gizli);
};
