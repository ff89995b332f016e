/*
 * RAII wrappers over the SQLite C API. SqliteDatabase owns one sqlite3 connection and hands out
 * SqliteStatement objects from prepare(); each statement finalizes its sqlite3_stmt when
 * destroyed. A statement keeps the connection's raw pointer only to build error messages, so it
 * must not outlive the database it came from. Failures become Error values carrying SQLite's
 * extended code and message.
 */
#include "platform/SqliteDatabase.h"

#include <QStringList>
#include <QUrl>

#include <sqlite3.h>

#include <utility>

namespace {

Error sqliteError(sqlite3 *db, const QString &what) {
    // `db` is null only when sqlite3_open_v2 could not allocate a handle, hence the out-of-memory
    // text.
    const int code = db ? sqlite3_extended_errcode(db) : SQLITE_ERROR;
    const QString detail = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory");
    return Error{what + QStringLiteral(": ") + detail, code, QStringLiteral("SQLite")};
}

} // namespace

// --- SqliteStatement ----------------------------------------------------------------

SqliteStatement::SqliteStatement(SqliteStatement &&other) noexcept
    : m_statement(std::exchange(other.m_statement, nullptr))
    , m_db(other.m_db)
    , m_error(std::move(other.m_error)) {}

SqliteStatement &SqliteStatement::operator=(SqliteStatement &&other) noexcept {
    if (this != &other) {
        // The statement this object held is finalized before it takes the other one's.
        sqlite3_finalize(m_statement);
        m_statement = std::exchange(other.m_statement, nullptr);
        m_db = other.m_db;
        m_error = std::move(other.m_error);
    }
    return *this;
}

SqliteStatement::~SqliteStatement() {
    sqlite3_finalize(m_statement);
}

bool SqliteStatement::step() {
    const int rc = sqlite3_step(m_statement);
    if (rc == SQLITE_ROW)
        return true;
    // SQLITE_DONE ends a walk normally; any other code is kept in m_error and, like the end of the
    // rows, gives false.
    if (rc != SQLITE_DONE)
        m_error = sqliteError(m_db, QStringLiteral("Database query failed"));
    return false;
}

Status SqliteStatement::run() {
    step();
    // reset() also clears the bindings, so each run() needs its parameters bound again.
    reset();
    // The error is handed over and cleared, so the next run() starts without it.
    if (m_error)
        return *std::exchange(m_error, std::nullopt);
    return {};
}

void SqliteStatement::reset() {
    sqlite3_reset(m_statement);
    sqlite3_clear_bindings(m_statement);
}

bool SqliteStatement::isNull(int column) const {
    return sqlite3_column_type(m_statement, column) == SQLITE_NULL;
}

bool SqliteStatement::isInteger(int column) const {
    return sqlite3_column_type(m_statement, column) == SQLITE_INTEGER;
}

bool SqliteStatement::isReal(int column) const {
    return sqlite3_column_type(m_statement, column) == SQLITE_FLOAT;
}

qint64 SqliteStatement::int64(int column) const {
    return sqlite3_column_int64(m_statement, column);
}

double SqliteStatement::real(int column) const {
    return sqlite3_column_double(m_statement, column);
}

std::optional<qint64> SqliteStatement::optionalInt64(int column) const {
    if (isNull(column))
        return std::nullopt;
    return int64(column);
}

QString SqliteStatement::text(int column) const {
    const QByteArrayView bytes = utf8(column);
    // A NULL column gives a null QString, which isNull() tells apart from an empty text.
    return bytes.isNull() ? QString() : QString::fromUtf8(bytes);
}

QByteArrayView SqliteStatement::utf8(int column) const {
    // The text is fetched before its byte count, the order SQLite needs for the count to match the
    // converted text.
    const auto *data = reinterpret_cast<const char *>(sqlite3_column_text(m_statement, column));
    if (!data)
        return {};
    return QByteArrayView(data, sqlite3_column_bytes(m_statement, column));
}

QByteArray SqliteStatement::blob(int column) const {
    const void *data = sqlite3_column_blob(m_statement, column);
    // For NULL or empty blobs `data` is null and the size 0, which gives an empty QByteArray.
    return QByteArray(static_cast<const char *>(data), sqlite3_column_bytes(m_statement, column));
}

void SqliteStatement::bind(int parameter, qint64 value) {
    sqlite3_bind_int64(m_statement, parameter, value);
}

void SqliteStatement::bind(int parameter, double value) {
    sqlite3_bind_double(m_statement, parameter, value);
}

void SqliteStatement::bind(int parameter, QStringView value) {
    const QByteArray bytes = value.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, since `bytes` is freed when this returns.
    sqlite3_bind_text(m_statement, parameter, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
}

void SqliteStatement::bind(int parameter, const QByteArray &blob) {
    sqlite3_bind_blob(m_statement, parameter, blob.constData(), int(blob.size()), SQLITE_TRANSIENT);
}

void SqliteStatement::bindNull(int parameter) {
    sqlite3_bind_null(m_statement, parameter);
}

// --- SqliteDatabase -----------------------------------------------------------------

SqliteDatabase::SqliteDatabase(SqliteDatabase &&other) noexcept
    : m_db(std::exchange(other.m_db, nullptr)) {}

SqliteDatabase &SqliteDatabase::operator=(SqliteDatabase &&other) noexcept {
    if (this != &other) {
        // The connection this object held is closed before it takes the other one's.
        sqlite3_close_v2(m_db);
        m_db = std::exchange(other.m_db, nullptr);
    }
    return *this;
}

SqliteDatabase::~SqliteDatabase() {
    sqlite3_close_v2(m_db);
}

Result<SqliteDatabase> SqliteDatabase::open(const QString &uri, bool writable) {
    const int flags = SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX |
                      (writable ? SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE : SQLITE_OPEN_READONLY);
    SqliteDatabase database;
    const int rc = sqlite3_open_v2(uri.toUtf8().constData(), &database.m_db, flags, nullptr);
    // On failure SQLite may still have returned a handle; the destructor of `database` closes it
    // after the message is read.
    if (rc != SQLITE_OK)
        return sqliteError(database.m_db, QStringLiteral("Cannot open database"));
    // Extended codes make error codes tell causes apart more finely than the primary codes do.
    sqlite3_extended_result_codes(database.m_db, 1);
    return database;
}

QString SqliteDatabase::fileUri(const QString &path, const QString &query) {
    QUrl url = QUrl::fromLocalFile(path);
    if (!query.isEmpty())
        url.setQuery(query);
    return url.toString(QUrl::FullyEncoded);
}

Result<SqliteStatement> SqliteDatabase::prepare(QStringView sql) {
    const QByteArray bytes = sql.toUtf8();
    sqlite3_stmt *statement = nullptr;
    // Only the first statement in `sql` is compiled; any text after it is ignored. Use exec() for
    // scripts.
    if (sqlite3_prepare_v2(m_db, bytes.constData(), int(bytes.size()), &statement, nullptr) != SQLITE_OK)
        return sqliteError(m_db, QStringLiteral("Database query failed"));
    return SqliteStatement(statement, m_db);
}

Status SqliteDatabase::exec(QStringView sql) {
    const QByteArray bytes = sql.toUtf8();
    // sqlite3_exec runs every statement in `sql` in turn and stops at the first that fails.
    if (sqlite3_exec(m_db, bytes.constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
        return sqliteError(m_db, QStringLiteral("Database statement failed"));
    return {};
}

bool SqliteDatabase::hasTable(const QString &table) {
    Result<SqliteStatement> query =
        prepare(u"SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?1");
    if (!query)
        return false;
    query.value().bind(1, QStringView(table));
    // Any row means the table exists; a prepare failure counts as "no table".
    return query.value().step();
}

QSet<QString> SqliteDatabase::tableNames() {
    QSet<QString> names;
    Result<SqliteStatement> query = prepare(u"SELECT name FROM sqlite_master WHERE type = 'table'");
    if (!query)
        return names;
    while (query.value().step())
        names.insert(query.value().text(0));
    return names;
}

QStringList SqliteDatabase::columns(const QString &table) {
    QStringList names;
    Result<SqliteStatement> query = prepare(u"SELECT name FROM pragma_table_info(?1)");
    if (!query)
        return names;
    query.value().bind(1, QStringView(table));
    while (query.value().step())
        names.append(query.value().text(0));
    return names;
}

QString SqliteDatabase::lastErrorMessage() const {
    return QString::fromUtf8(sqlite3_errmsg(m_db));
}
