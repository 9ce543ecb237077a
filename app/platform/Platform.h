#pragma once
#include <QString>

// Facts about the machine that go to the server with registration and reports.
namespace Platform {

int numara();                  // 1 Windows, 5 Linux
QString adi();                 // "Windows", "Linux"
QString bilgisayarAdi();       // host name as the OS reports it
QString isletimSistemiSurumu();

}  // namespace Platform
