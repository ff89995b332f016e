#pragma once

#include "platform/Error.h"

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QStringView>

#include <optional>

struct sqlite3;
struct sqlite3_stmt;

class SqliteDatabase;

// One prepared statement. step() returns true while rows come; after the loop,
// error() tells a finished walk from a failed one.
class SqliteStatement {
public:
    SqliteStatement() = default;
    SqliteStatement(SqliteStatement &&other) noexcept;
    SqliteStatement &operator=(SqliteStatement &&other) noexcept;
    SqliteStatement(const SqliteStatement &) = delete;
    SqliteStatement &operator=(const SqliteStatement &) = delete;
    ~SqliteStatement();

    bool step();
    // Runs a statement that returns no rows (after binding) and resets it for reuse.
    Status run();
    void reset();
    const std::optional<Error> &error() const { return m_error; }

    bool isNull(int column) const;
    bool isInteger(int column) const;
    bool isReal(int column) const;
    qint64 int64(int column) const;
    double real(int column) const;
    std::optional<qint64> optionalInt64(int column) const;
    QString text(int column) const;
    // The column's UTF-8 bytes, valid until the next step.
    QByteArrayView utf8(int column) const;
    QByteArray blob(int column) const;

    void bind(int parameter, qint64 value);
    void bind(int parameter, int value) { bind(parameter, qint64(value)); }
    void bind(int parameter, double value);
    void bind(int parameter, QStringView value);
    void bind(int parameter, const QByteArray &blob);
    void bindNull(int parameter);

private:
    friend class SqliteDatabase;
    SqliteStatement(sqlite3_stmt *statement, sqlite3 *db)
        : m_statement(statement)
        , m_db(db) {}

    sqlite3_stmt *m_statement = nullptr;
    sqlite3 *m_db = nullptr;
    std::optional<Error> m_error;
};

// An open SQLite connection, used only by the thread that opened it.
class SqliteDatabase {
public:
    SqliteDatabase() = default;
    SqliteDatabase(SqliteDatabase &&other) noexcept;
    SqliteDatabase &operator=(SqliteDatabase &&other) noexcept;
    SqliteDatabase(const SqliteDatabase &) = delete;
    SqliteDatabase &operator=(const SqliteDatabase &) = delete;
    ~SqliteDatabase();

    // `uri` is a "file:" URI; the connection is read-only unless `writable`.
    static Result<SqliteDatabase> open(const QString &uri, bool writable);
    // "file:" URI of a local path with the given query ("mode=ro", "immutable=1"),
    // with every character of the path that means something in a URI escaped.
    static QString fileUri(const QString &path, const QString &query = {});

    Result<SqliteStatement> prepare(QStringView sql);
    Status exec(QStringView sql);

    bool hasTable(const QString &table);
    QSet<QString> tableNames();
    // Column names of a table, in order; empty when the table does not exist.
    QStringList columns(const QString &table);

    QString lastErrorMessage() const;

private:
    sqlite3 *m_db = nullptr;
};
