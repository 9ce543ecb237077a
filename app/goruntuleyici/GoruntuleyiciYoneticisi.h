#pragma once
// Owns the one outgoing connection of this copy: opens a viewer for a number,
// closes it, remembers connected devices and keeps their previews.
// What it needs from the host and the account arrives as functions wired by
// the application root, so this folder never sees theirs.
#include "cekirdek/CihazKimligi.h"
#include "goruntuleyici/GoruntuleyiciServisi.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class Ayarlar;
class Onizlemeler;
class Saat;

class GoruntuleyiciYoneticisi : public QObject {
  Q_OBJECT
 public:
  explicit GoruntuleyiciYoneticisi(Ayarlar& ayarlar, QObject* ust = nullptr);
  ~GoruntuleyiciYoneticisi() override;

  Ayarlar& ayarlar;
  QString surum;
  // The open viewer, if any (also one that has ended and is still shown).
  std::unique_ptr<GoruntuleyiciServisi> goruntuleyici;
  // Counts closings after a connected session (the recents list reloads).
  int sonlarDegisti = 0;

  // --- wiring by the application root
  // This device's identity while the host may open an outgoing connection
  // (online, no incoming session or request); none otherwise.
  std::function<std::optional<CihazKimligi>()> baglanmaKimligi = [] { return std::nullopt; };
  // The account token source while an account is signed in; empty otherwise.
  std::function<std::function<QCoro::Task<std::optional<QString>>()>()> belirtecKaynagi = [] {
    return std::function<QCoro::Task<std::optional<QString>>()>();
  };
  // Called after a session that was connected has been closed.
  std::function<void()> bagliOturumKapandi;
  // Called when a viewer is created, so that the window can show it.
  std::function<void(GoruntuleyiciServisi&)> acildi;

  // A viewer is open and has not ended or failed.
  bool acikMi() const;
  // Opens a viewer for `numara`; one that has ended or failed is closed first.
  QCoro::Task<void> uzakBaglan(QString numara, QString parola);
  QCoro::Task<void> kapat();
  Onizlemeler& onizlemeler();
  void saatAyarla(Saat* saat) { _saat = saat; }

 signals:
  void degisti();

 private:
  std::unique_ptr<Onizlemeler> _onizlemeler;
  Saat* _saat;
};
