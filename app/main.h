#pragma once
// Entry of the application library. The runner owns the process, the
// QApplication and the top-level window; the library owns everything else.
#include "ZelvanoApi.h"

#include <QApplication>
#include <QCoroTask>
#include <QStringList>

class QWidget;

namespace zelvano {

// The QApplication the runner must create: unexpected failures thrown from
// event handlers are reported instead of ending the process.
class ZELVANO_API QtUygulamasi : public QApplication {
 public:
  QtUygulamasi(int& argc, char** argv);
  bool notify(QObject* alici, QEvent* olay) override;
};

// Builds the settings, loads the language, installs the failure hooks and
// puts the application's view into `pencere` (the runner's top-level window).
// Completes once everything is started; it does not wait for the host to go
// online. Throws when the settings cannot be built.
ZELVANO_API QCoro::Task<void> main(QStringList argumanlar, QWidget* pencere);

}  // namespace zelvano
