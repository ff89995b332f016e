#include "export/ExportStateLookup.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QUrl>
#include <QUuid>
#include <QVariant>

#include <utility>

ExportStateLookup::ExportStateLookup(const QString &databasePath)
    : m_connection(QStringLiteral("export-state-") + QUuid::createUuid().toString(QUuid::WithoutBraces)) {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_OPEN_URI"));
    QUrl uri = QUrl::fromLocalFile(databasePath);
    uri.setQuery(QStringLiteral("mode=ro"));
    // Fully encoded, so that a "#" or "?" in the path cannot point elsewhere.
    db.setDatabaseName(uri.toString(QUrl::FullyEncoded));
    db.open();
}

ExportStateLookup::~ExportStateLookup() {
    QSqlDatabase::database(m_connection, false).close();
    QSqlDatabase::removeDatabase(m_connection);
}

std::optional<QString> ExportStateLookup::assetFor(const QString &relativePath) const {
    const QString normalized = relativePath.normalized(QString::NormalizationForm_C).toLower();
    const QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    for (const auto &[sql, key] :
         {std::pair{QStringLiteral("SELECT uuid FROM export_data WHERE filepath = ?"), relativePath},
          std::pair{QStringLiteral("SELECT uuid FROM export_data WHERE filepath_normalized = ?"),
                    normalized}}) {
        QSqlQuery query(db);
        query.prepare(sql);
        query.addBindValue(key);
        if (query.exec() && query.next() && !query.value(0).toString().isEmpty())
            return query.value(0).toString();
    }
    return std::nullopt;
}
