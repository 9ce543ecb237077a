#include "arayuz/DilSecici.h"

#include "arayuz/Bayrak.h"
#include "dil/Dil.h"

#include <QActionGroup>
#include <QMenu>

DilSecici::DilSecici(std::optional<QString> kayitliSecim, Secim secildi, QWidget* ust)
    : QToolButton(ust), _secim(std::move(kayitliSecim)), _secildi(std::move(secildi)), _menu(new QMenu(this)) {
  setObjectName(QStringLiteral("dilSecici"));
  const QString kod = Dil::kod();
  setIcon(QIcon(Bayrak::resim(kod, devicePixelRatioF())));
  setIconSize(QSize(20, 14));
  setText(kod.section(QLatin1Char('-'), 0, 0).toUpper());
  setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  setPopupMode(QToolButton::InstantPopup);
  setToolTip(t("Dil"));

  auto* grup = new QActionGroup(_menu);
  grup->setExclusive(true);
  const QString isaretli = isaretliDeger();
  const auto ekle = [&](const QString& deger, const QString& etiket, const QIcon& simge) {
    QAction* a = _menu->addAction(simge, etiket);
    a->setData(deger);
    a->setCheckable(true);
    a->setChecked(deger == isaretli);
    grup->addAction(a);
    connect(a, &QAction::triggered, this, [this, deger] {
      const std::optional<QString> secim = deger.isEmpty() ? std::nullopt : std::optional<QString>(deger);
      if (_secildi) _secildi(secim);
    });
  };
  ekle(QString(), t("Sistem dili ({0})", {Dil::adi(Dil::cihazDili())}),
       QIcon::fromTheme(QStringLiteral("preferences-desktop-locale")));
  _menu->addSeparator();
  for (const auto& k : Dil::diller()) ekle(k.kod, k.ad, QIcon(Bayrak::resim(k.kod, devicePixelRatioF())));
  setMenu(_menu);
}

QString DilSecici::isaretliDeger() const { return _secim.value_or(QString()); }
