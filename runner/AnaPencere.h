#pragma once
#include <QWidget>

#include <functional>

#include "RunnerKurallari.h"

// The runner's top-level window. The library puts its view inside it and may
// turn it into a tool window (strip mode); the rules here respect that.
class AnaPencere : public QWidget {
  Q_OBJECT
 public:
  // `kapatildi` runs when the user closes the window (not in strip mode).
  explicit AnaPencere(std::function<void()> kapatildi, QWidget* ust = nullptr);

  // Creates the native window at `geometri` (logical pixels, frame included
  // where the platform knows its frame). False when it cannot be created.
  bool olustur(const RunnerKurallari::Dikdortgen& geometri);

  // Another copy asked this one to show itself.
  void gosterIstegi();

  // Strip mode: the window is a tool window and must not be closed or
  // minimised by the user.
  bool aracPenceresi() const;

 protected:
  void closeEvent(QCloseEvent* olay) override;
  void changeEvent(QEvent* olay) override;

 private:
  std::function<void()> _kapatildi;
  QWidget* gorunum() const;
};

// Logical geometry of the main window on the primary screen.
RunnerKurallari::Dikdortgen anaPencereGeometrisi();
