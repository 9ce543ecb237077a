#include "arayuz/GoruntuleyiciEkrani.h"

#include "goruntuleyici/SonBaglanilanlar.h"
#include "cekirdek/HataKancalari.h"
#include "dil/Dil.h"
#include "goruntuleyici/GoruntuleyiciServisi.h"
#include "goruntuleyici/TusKodlari.h"
#include "host/HostServisi.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

using Json = nlohmann::ordered_json;

namespace {
double dortHane(double v) { return std::round(v * 10000.0) / 10000.0; }
}  // namespace

GoruntuleyiciEkrani::GoruntuleyiciEkrani(HostServisi& host, GoruntuleyiciServisi& servis, QWidget* ust)
    : QWidget(ust), _host(host), _servis(&servis) {
  setObjectName(QStringLiteral("goruntuleyici"));
  setAttribute(Qt::WA_OpaquePaintEvent, false);
  setFocusPolicy(Qt::StrongFocus);
  setMouseTracking(true);
  setMinimumSize(480, 320);
  _numaraMetni = numaraBicimi(servis.cihazNo);

  auto* dis = new QVBoxLayout(this);
  dis->addStretch(1);
  _kart = new QFrame(this);
  _kart->setProperty("rol", "kart");
  _kart->setFixedWidth(400);
  auto* k = new QVBoxLayout(_kart);
  k->setContentsMargins(24, 20, 24, 20);
  k->setSpacing(8);
  _baslik = new QLabel(_kart);
  _baslik->setProperty("rol", "baslik");
  _baslik->setAlignment(Qt::AlignCenter);
  _numara = new QLabel(_kart);
  _numara->setAlignment(Qt::AlignCenter);
  _numara->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: 600;"));
  _metin = new QLabel(_kart);
  _metin->setWordWrap(true);
  _metin->setAlignment(Qt::AlignCenter);
  _parola = new QLineEdit(_kart);
  _parola->setEchoMode(QLineEdit::Password);
  _parola->setPlaceholderText(t("Parola"));
  auto* dugmeler = new QHBoxLayout();
  _birinci = new QPushButton(_kart);
  _ikinci = new QPushButton(_kart);
  _ikinci->setProperty("rol", "dolu");
  dugmeler->addStretch(1);
  dugmeler->addWidget(_birinci);
  dugmeler->addWidget(_ikinci);
  k->addWidget(_baslik);
  k->addWidget(_numara);
  k->addWidget(_metin);
  k->addWidget(_parola);
  k->addLayout(dugmeler);
  dis->addWidget(_kart, 0, Qt::AlignHCenter);
  dis->addStretch(1);

  const auto parolaGonder = [this] {
    if (_servis) HataKancalari::arkaplanda(_servis->parolaGonder(_parola->text()));
  };
  connect(_parola, &QLineEdit::returnPressed, this, parolaGonder);
  connect(_birinci, &QPushButton::clicked, this, [this] { HataKancalari::arkaplanda(_host.goruntuleyiciKapat()); });
  connect(_ikinci, &QPushButton::clicked, this, [this, parolaGonder] {
    if (!_servis) return;
    if (_servis->durum == GoruntuleyiciDurum::parolaGerekli) {
      parolaGonder();
      return;
    }
    // "Tekrar dene": a new viewer for the same number with an empty password.
    const QString no = _servis->cihazNo;
    HataKancalari::arkaplanda([](HostServisi& h, QString no) -> QCoro::Task<void> {
      co_await h.goruntuleyiciKapat();
      co_await h.uzakBaglan(no, QString());
    }(_host, no));
  });

  _hareketZamanlayici.setSingleShot(true);
  _hareketZamanlayici.setInterval(16);  // at most one move per display frame, always the latest
  connect(&_hareketZamanlayici, &QTimer::timeout, this, [this] {
    if (!_servis || !_bekleyenHareket) return;
    Json m;
    m["t"] = "fare";
    m["x"] = dortHane(_bekleyenHareket->x());
    m["y"] = dortHane(_bekleyenHareket->y());
    _bekleyenHareket.reset();
    _servis->girdi(m);
  });
  connect(&servis, &GoruntuleyiciServisi::degisti, this, &GoruntuleyiciEkrani::yenile);
  connect(&servis, &GoruntuleyiciServisi::kareGeldi, this, qOverload<>(&QWidget::update));
  yenile();
}

GoruntuleyiciEkrani::~GoruntuleyiciEkrani() = default;

void GoruntuleyiciEkrani::yenile() {
  if (!_servis) return;
  const GoruntuleyiciDurum d = _servis->durum;
  const bool bagli = d == GoruntuleyiciDurum::bagli;
  _kart->setVisible(!bagli);
  setCursor(bagli && _servis->_girdiAcik() ? Qt::CrossCursor : Qt::ArrowCursor);
  if (!bagli) {
    tuslariBirak();
    QString baslik;
    QString birinci = t("Vazgeç");
    QString ikinci;
    switch (d) {
      case GoruntuleyiciDurum::parolaGerekli:
        baslik = t("Parola gerekiyor");
        ikinci = t("Bağlan");
        break;
      case GoruntuleyiciDurum::hata:
        baslik = t("Bağlanılamadı");
        birinci = t("Kapat");
        ikinci = t("Tekrar dene");
        break;
      case GoruntuleyiciDurum::bitti:
        baslik = t("Oturum sona erdi");
        birinci = t("Kapat");
        ikinci = t("Tekrar dene");
        break;
      case GoruntuleyiciDurum::onayBekleniyor:
        baslik = t("Onay bekleniyor");
        break;
      default:
        baslik = _servis->yenidenBaglanmaSonu ? t("Yeniden bağlanılıyor…") : t("Bağlanılıyor…");
        break;
    }
    _baslik->setText(baslik);
    _numara->setText(_numaraMetni);
    const QString metin = d == GoruntuleyiciDurum::parolaGerekli
                              ? t("Karşı taraf parola istiyor. Ekranındaki parolayı girin.")
                              : _servis->mesaj.value_or(QString());
    _metin->setText(metin);
    _metin->setVisible(!metin.isEmpty());
    _parola->setVisible(d == GoruntuleyiciDurum::parolaGerekli);
    if (d == GoruntuleyiciDurum::parolaGerekli) _parola->setFocus();
    _birinci->setText(birinci);
    _ikinci->setText(ikinci);
    _ikinci->setVisible(!ikinci.isEmpty());
  } else if (!hasFocus()) {
    setFocus();
  }
  update();
}

QRectF GoruntuleyiciEkrani::resimAlani() const {
  if (!_servis || _servis->sonKare.isNull()) return {};
  const double w = _servis->sonKare.width(), h = _servis->sonKare.height();
  if (w <= 0 || h <= 0 || width() <= 0 || height() <= 0) return {};
  const double s = std::min(width() / w, height() / h);
  return QRectF((width() - w * s) / 2, (height() - h * s) / 2, w * s, h * s);
}

std::optional<QPointF> GoruntuleyiciEkrani::normalize(const QPointF& p) const {
  const QRectF r = resimAlani();
  if (r.isEmpty()) return std::nullopt;
  const double x = (p.x() - r.left()) / r.width(), y = (p.y() - r.top()) / r.height();
  if (x < 0 || x > 1 || y < 0 || y > 1) return std::nullopt;
  return QPointF(x, y);
}

void GoruntuleyiciEkrani::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const bool bagli = _servis && _servis->durum == GoruntuleyiciDurum::bagli;
  if (!bagli) {
    p.fillRect(rect(), palette().window());
    return;
  }
  p.fillRect(rect(), Qt::black);
  const QRectF r = resimAlani();
  if (!r.isEmpty()) {
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    p.drawImage(r, _servis->sonKare);
  }
}

void GoruntuleyiciEkrani::mouseMoveEvent(QMouseEvent* e) {
  dugmeGuncelle(e);
  const auto n = normalize(e->position());
  if (n && _servis && _servis->_girdiAcik()) {
    _bekleyenHareket = n;
    if (!_hareketZamanlayici.isActive()) _hareketZamanlayici.start();
  }
}

void GoruntuleyiciEkrani::mousePressEvent(QMouseEvent* e) {
  setFocus();
  dugmeGuncelle(e);
}

void GoruntuleyiciEkrani::mouseReleaseEvent(QMouseEvent* e) { dugmeGuncelle(e); }

void GoruntuleyiciEkrani::dugmeGuncelle(const QMouseEvent* e) {
  if (!_servis || e->buttons() == _dugmeler) return;
  if (const auto n = normalize(e->position())) {
    Json m;
    m["t"] = "fare";
    m["x"] = dortHane(n->x());
    m["y"] = dortHane(n->y());
    _servis->girdi(m);
  }
  const std::pair<Qt::MouseButton, int> sira[] = {{Qt::LeftButton, 0}, {Qt::MiddleButton, 1}, {Qt::RightButton, 2}};
  for (const auto& [dugme, no] : sira) {
    const bool once = _dugmeler.testFlag(dugme), simdi = e->buttons().testFlag(dugme);
    if (once == simdi) continue;
    Json m;
    m["t"] = "dugme";
    m["d"] = simdi ? "bas" : "birak";
    m["b"] = no;
    _servis->girdi(m);
  }
  _dugmeler = e->buttons();
}

void GoruntuleyiciEkrani::wheelEvent(QWheelEvent* e) {
  if (!_servis) return;
  // Qt reports 120 per notch with positive y away from the user; the wire wants
  // positive dy towards the user (scrolling down).
  Json m;
  m["t"] = "tekerlek";
  m["dx"] = -e->angleDelta().x();
  m["dy"] = -e->angleDelta().y();
  _servis->girdi(m);
  e->accept();
}

void GoruntuleyiciEkrani::tusGonder(QKeyEvent* e, bool basili) {
  e->accept();
  if (!_servis || e->isAutoRepeat() && !basili) return;
  const auto kod = TusKodlari::olaydan(*e);
  if (!kod) return;
  if (basili)
    _basiliTuslar.insert(*kod);
  else
    _basiliTuslar.remove(*kod);
  Json m;
  m["t"] = "tus";
  m["d"] = basili ? "bas" : "birak";
  m["k"] = kod->toStdString();
  _servis->girdi(m);
}

void GoruntuleyiciEkrani::keyPressEvent(QKeyEvent* e) { tusGonder(e, true); }
void GoruntuleyiciEkrani::keyReleaseEvent(QKeyEvent* e) { tusGonder(e, false); }

void GoruntuleyiciEkrani::tuslariBirak() {
  if (!_servis) return;
  for (const QString& k : std::as_const(_basiliTuslar)) {
    Json m;
    m["t"] = "tus";
    m["d"] = "birak";
    m["k"] = k.toStdString();
    _servis->girdi(m);
  }
  _basiliTuslar.clear();
}

void GoruntuleyiciEkrani::focusOutEvent(QFocusEvent* e) {
  tuslariBirak();
  QWidget::focusOutEvent(e);
}
