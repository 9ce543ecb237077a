#pragma once
// Local admin channel of a running server: a Unix socket "yonetim.soket" in
// the data folder (mode 0600). One JSON request per line, one JSON reply per line.

#include <nlohmann/json.hpp>

#include <QObject>
#include <QString>

class QLocalServer;
class SinyalHub;
class Depo;

class YonetimKanali final : public QObject
{
    Q_OBJECT
public:
    YonetimKanali(SinyalHub& hub, Depo& depo, QObject* ust = nullptr);
    ~YonetimKanali() override;
    bool baslat(const QString& veriKlasoru);
    static QString soketYolu(const QString& veriKlasoru);

    nlohmann::ordered_json isle(const nlohmann::ordered_json& istek);

private:
    SinyalHub& _hub;
    Depo& _depo;
    QLocalServer* _sunucu = nullptr;
};
