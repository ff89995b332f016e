/*
 * Answers, from the tool's export state database opened read-only, which asset identifier a
 * destination file belongs to. The constructor prepares three statements once; if opening or
 * preparing fails, that statement stays empty and its look-ups return none. assetFor tries both
 * normalised keys, then the stored path; assetOfMissing searches only the history table.
 */
#include "export/ExportStateLookup.h"

#include <QStringList>

#include <utility>

namespace {

std::optional<SqliteStatement> prepared(SqliteDatabase &db, QStringView sql) {
    Result<SqliteStatement> statement = db.prepare(sql);
    if (!statement)
        return std::nullopt;
    return std::move(statement.value());
}

std::optional<QString> firstUuid(std::optional<SqliteStatement> &statement, const QStringList &keys) {
    if (!statement)
        return std::nullopt;
    for (int i = 0; i < keys.size(); ++i)
        statement->bind(i + 1, QStringView(keys.at(i)));
    std::optional<QString> uuid;
    if (statement->step() && !statement->isNull(0))
        uuid = statement->text(0);
    // The statement is reused by every later call, so it is reset before the next bind and step.
    statement->reset();
    // A stored empty identifier counts as no match.
    if (uuid && uuid->isEmpty())
        return std::nullopt;
    return uuid;
}

} // namespace

ExportStateLookup::ExportStateLookup(const QString &databasePath) {
    Result<SqliteDatabase> opened =
        SqliteDatabase::open(SqliteDatabase::fileUri(databasePath, QStringLiteral("mode=ro")), false);
    if (!opened)
        return;
    m_db = std::move(opened.value());
    // The normalised key is the table's unique index; the stored path is not indexed.
    m_byNormalizedPath =
        prepared(m_db, u"SELECT uuid FROM export_data WHERE filepath_normalized IN (?1, ?2) LIMIT 1");
    m_byPath = prepared(m_db, u"SELECT uuid FROM export_data WHERE filepath = ?1");
    m_missingByNormalizedPath =
        prepared(m_db, u"SELECT uuid FROM history_path WHERE filepath_normalized IN (?1, ?2) LIMIT 1");
}

namespace {

// The tool composes the key on Linux and decomposes it on macOS, then lower-cases it.
QStringList normalizedKeys(const QString &relativePath) {
    // Both forms are passed, so a key stored composed or decomposed matches either way; they
    // differ only for paths with combining characters.
    return {relativePath.normalized(QString::NormalizationForm_C).toLower(),
            relativePath.normalized(QString::NormalizationForm_D).toLower()};
}

} // namespace

std::optional<QString> ExportStateLookup::assetFor(const QString &relativePath) {
    if (std::optional<QString> uuid = firstUuid(m_byNormalizedPath, normalizedKeys(relativePath)))
        return uuid;
    // The stored path is matched exactly, case and form included.
    return firstUuid(m_byPath, {relativePath});
}

std::optional<QString> ExportStateLookup::assetOfMissing(const QString &relativePath) {
    return firstUuid(m_missingByNormalizedPath, normalizedKeys(relativePath));
}
