/*
 * Both calistir overloads end in one prepare, bind, exec sequence in hazirlaCalistir, where a
 * callback binds the values. They return the executed query positioned before its first row. Any
 * failed execution becomes a DepoHatasi carrying the driver's text and the statement. Without
 * values, the statement skips prepare and goes straight to exec(sql).
 */
#include "SqlSorgu.h"

#include <QSqlError>

namespace SqlSorgu {

namespace {

[[noreturn]] void hata(const QSqlQuery& q, const QString& sql)
{
    throw DepoHatasi(q.lastError().text().toStdString() + " [" + sql.toStdString() + "]");
}

template <class Bagla>
QSqlQuery hazirlaCalistir(const QSqlDatabase& db, const QString& sql, Bagla bagla)
{
    QSqlQuery q(db);
    q.prepare(sql);
    bagla(q);
    // The error quotes q.lastQuery(), which is the text the driver was given to prepare.
    if (!q.exec())
        hata(q, q.lastQuery());
    return q;
}

}  // namespace

QSqlQuery calistir(const QSqlDatabase& db, const QString& sql, const QVariantList& degerler)
{
    if (degerler.isEmpty()) {
        QSqlQuery q(db);
        if (!q.exec(sql))
            hata(q, sql);
        return q;
    }
    return hazirlaCalistir(db, sql, [&](QSqlQuery& q) {
        for (const QVariant& d : degerler)
            q.addBindValue(d);
    });
}

QSqlQuery calistir(const QSqlDatabase& db, const QString& sql, const QVariantMap& adlar)
{
    if (adlar.isEmpty())
        return calistir(db, sql);
    return hazirlaCalistir(db, sql, [&](QSqlQuery& q) {
        for (auto it = adlar.cbegin(); it != adlar.cend(); ++it)
            q.bindValue(it.key(), it.value());
    });
}

}  // namespace SqlSorgu
