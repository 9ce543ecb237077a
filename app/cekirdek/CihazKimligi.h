#pragma once
#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <array>
#include <chrono>
#include <memory>
#include <optional>

class QNetworkAccessManager;

// This installation's Ed25519 key and the nine-digit number the server gave it.
class CihazKimligi {
 public:
  struct AnahtarCifti {
    std::array<unsigned char, 32> tohum{};
    std::array<unsigned char, 32> acik{};
    std::array<unsigned char, 64> gizli{};
  };

  CihazKimligi(std::shared_ptr<const AnahtarCifti> anahtarCifti, QString cihazNo)
      : anahtarCifti(std::move(anahtarCifti)), cihazNo(std::move(cihazNo)) {}

  const std::shared_ptr<const AnahtarCifti> anahtarCifti;
  const QString cihazNo;

  // Loads or creates the key, registers it and returns the identity; fails
  // with a readable text when that is not possible.
  static QCoro::Task<CihazKimligi> hazirla(QString veriKlasoru, QString sunucuKoku, QString surum);

  // Base64 Ed25519 signature of label + number + "|" + challenge.
  QCoro::Task<QString> soruyuImzala(QString soru) const;
  QString imzala(const QString& soru) const;

  QString acikAnahtarBase64() const;

  // Loads the key from kimlik.json, or creates and stores a new one.
  static std::shared_ptr<const AnahtarCifti> _windowsAnahtari(const QString& veriKlasoru);
  // The stored number when cihaz-no.txt holds exactly nine digits.
  static std::optional<QString> kayitliNumara(const QString& veriKlasoru);
  static bool dokuzRakamMi(const QString& s);

  // Time limit of the registration request.
  static std::chrono::milliseconds kayitSuresi;
  // Network used for registration; the process's shared one unless a test replaces it.
  static QNetworkAccessManager* ag;
};
