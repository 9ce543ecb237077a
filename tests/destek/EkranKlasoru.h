#pragma once
// Where test runs save their screenshots: the folder named by
// ZELVANO_EKRAN_GORUNTULERI, else "ekran-goruntuleri" in the build tree.
#include <QString>

QString ekranKlasoru();
