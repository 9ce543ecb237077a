#include "ZelvanoUygulamasi.h"

#include "arayuz/AnaEkran.h"
#include "arayuz/ZelvanoTema.h"
#include "cekirdek/Ayarlar.h"
#include "dil/Dil.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <QVBoxLayout>

ZelvanoUygulamasi::ZelvanoUygulamasi(Servisler servisler, QWidget* ust) : QWidget(ust), _servisler(servisler) {
  setObjectName(QStringLiteral("zelvanoUygulamasi"));
  setWindowTitle(QStringLiteral("Zelvano"));
  if (auto* uyg = qobject_cast<QApplication*>(QCoreApplication::instance())) ZelvanoTema::uygula(*uyg);
  auto* duzen = new QVBoxLayout(this);
  duzen->setContentsMargins(0, 0, 0, 0);
  connect(&Dil::ornek(), &Dil::degistiSinyali, this, [this] { yenidenKur(); });
  yenidenKur();
}

void ZelvanoUygulamasi::yenidenKur() {
  const QString kod = Dil::kod();
  const QLocale yerel = Dil::locale();
  QLocale::setDefault(yerel);
  QGuiApplication::setLayoutDirection(yerel.textDirection());
  setLayoutDirection(yerel.textDirection());

  // Qt's own texts (standard buttons, context menus) in the same language.
  if (_qtCevirmeni) {
    QCoreApplication::removeTranslator(_qtCevirmeni);
    delete _qtCevirmeni;
    _qtCevirmeni = nullptr;
  }
  auto* cevirmen = new QTranslator(this);
  if (cevirmen->load(yerel, QStringLiteral("qtbase"), QStringLiteral("_"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    QCoreApplication::installTranslator(cevirmen);
    _qtCevirmeni = cevirmen;
  } else {
    delete cevirmen;
  }

  // The old view may be the sender of this change (the language picker):
  // it goes at the next turn of the event loop, the new one is built now.
  if (_kok) {
    _kok->hide();
    layout()->removeWidget(_kok);
    _kok->deleteLater();
  }
  auto* kok = new QWidget(this);
  kok->setObjectName(QStringLiteral("kok"));
  kok->setAttribute(Qt::WA_StyledBackground, true);
  kok->setProperty("dil", kod);
  auto* duzen = new QVBoxLayout(kok);
  duzen->setContentsMargins(0, 0, 0, 0);
  duzen->addWidget(new AnaEkran(_servisler, kok));
  layout()->addWidget(kok);
  _kok = kok;
  _anahtar = kod;
}
