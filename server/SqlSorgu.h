#pragma once
// Running one statement for a store behind Depo, whatever the Qt SQL driver:
// prepared, its values bound, executed. A failure throws DepoHatasi with the
// driver's text and the statement.

#include "Depo.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>

namespace SqlSorgu {

// The values fill the statement's `?` placeholders in order. Without values the
// statement runs as written, so a bad one reports the driver's own reason.
QSqlQuery calistir(const QSqlDatabase& db, const QString& sql, const QVariantList& degerler = {});
// The same with `:ad` placeholders filled by name.
QSqlQuery calistir(const QSqlDatabase& db, const QString& sql, const QVariantMap& adlar);

}  // namespace SqlSorgu
