/*
 * Opens a Photos library's SQLite database for reading, after checking that the folder is a
 * library of Photos 5 or later and that its write-ahead log holds every frame the shared-memory
 * index counts as committed. `open` runs its checks in a fixed order: the folder, the database
 * file (an older library is recognised by its Masters folder), then log completeness. It then
 * picks how to open. A non-empty log means the database and log are copied into a temporary folder
 * and opened read-only there; otherwise the original is opened with immutable=1. A final probe
 * query makes sure the file reads as a database.
 */
#include "platform/PhotosDatabaseFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

namespace PhotosDatabaseFiles {

namespace {

// The shared-memory index of a database in WAL mode records how many frames of the
// log are committed. A log holding fewer frames than that lost commits on the way.
struct WalIndexHeader {
    bool initialised = false;
    qint64 pageSize = 0;
    qint64 committedFrames = 0;
};

// Returns nullopt when the -shm file is missing, unreadable or shorter than 20 bytes, which the
// caller treats as nothing to check; the fields are read as little-endian.
std::optional<WalIndexHeader> readWalIndexHeader(const QString &shmPath) {
    QFile file(shmPath);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray header = file.read(20);
    if (header.size() < 20)
        return std::nullopt;
    const auto *bytes = reinterpret_cast<const uchar *>(header.constData());
    WalIndexHeader result;
    result.initialised = bytes[12] != 0;
    const quint16 pageSize = qFromLittleEndian<quint16>(bytes + 14);
    // The page size field is 16 bits wide, so SQLite stores 65536 as 1.
    result.pageSize = pageSize == 1 ? 65536 : pageSize;
    result.committedFrames = qFromLittleEndian<quint32>(bytes + 16);
    return result;
}

// Byte sizes of the log's file header and of the header in front of each frame's page.
constexpr qint64 walHeaderSize = 32;
constexpr qint64 walFrameHeaderSize = 24;

// Succeeds whenever the index cannot tell (no -shm, uninitialised, zero page size, no committed
// frames), so only a provable shortfall fails.
Status checkWalComplete(const QString &bundlePath, const QString &database) {
    const std::optional<WalIndexHeader> index = readWalIndexHeader(database + QStringLiteral("-shm"));
    if (!index || !index->initialised || index->pageSize <= 0 || index->committedFrames == 0)
        return {};
    const QFileInfo wal(database + QStringLiteral("-wal"));
    const qint64 walSize = wal.exists() ? wal.size() : 0;
    // Each frame is a frame header plus one page; e.g. page size 4096 and a 12392-byte log give
    // (12392 − 32) / 4120 = 3 frames. A partial trailing frame is rounded down, and a log shorter
    // than its header counts as 0.
    const qint64 frames =
        walSize >= walHeaderSize ? (walSize - walHeaderSize) / (index->pageSize + walFrameHeaderSize) : 0;
    // Extra frames beyond the committed count are accepted; only fewer fail.
    if (frames >= index->committedFrames)
        return {};
    return Error{
        QStringLiteral("%1 is an incomplete copy: database/Photos.sqlite-shm records %2 committed changes "
                       "but database/Photos.sqlite-wal holds %3. Copy the library again, with every file of "
                       "its database folder.")
            .arg(bundlePath)
            .arg(index->committedFrames)
            .arg(frames)};
}

Status copyFile(const QString &from, const QString &to) {
    QFile source(from);
    if (!source.copy(to))
        return Error{QStringLiteral("Cannot copy %1 to %2: %3").arg(from, to, source.errorString())};
    return {};
}

// Runs one query so that a file that is no database fails here, not later.
Status probe(SqliteDatabase &database, const QString &bundlePath) {
    Result<SqliteStatement> query = database.prepare(u"SELECT count(*) FROM sqlite_master");
    // A failed prepare and a step that returns false are both refused; the detail comes from
    // whichever side failed, empty when the statement reports no error.
    if (!query || !query.value().step()) {
        const QString detail =
            query ? query.value().error().value_or(Error{}).message : query.error().message;
        return Error{QStringLiteral("%1 is not a Photos library: database/Photos.sqlite cannot be read (%2)")
                         .arg(bundlePath, detail)};
    }
    return {};
}

} // namespace

QString databasePath(const QString &bundlePath) {
    return bundlePath + QStringLiteral("/database/Photos.sqlite");
}

Result<OpenDatabase> open(const QString &bundlePath) {
    const QString database = databasePath(bundlePath);
    const QFileInfo bundle(bundlePath);
    // Tells an existing non-folder apart from a path that does not exist at all.
    if (bundle.exists() && !bundle.isDir())
        return Error{QStringLiteral("%1 is a file, not a Photos library").arg(bundlePath)};
    if (!bundle.isDir())
        return Error{QStringLiteral("%1 is not a Photos library: no such folder").arg(bundlePath)};
    if (!QFileInfo(database).isFile()) {
        // A Masters folder without database/Photos.sqlite marks a library of Photos 4 or older.
        if (QFileInfo(bundlePath + QStringLiteral("/Masters")).isDir())
            return Error{
                QStringLiteral("%1 was made by Photos 4 or older, which is not supported").arg(bundlePath)};
        return Error{QStringLiteral("%1 is not a Photos library: no database/Photos.sqlite").arg(bundlePath)};
    }
    // Runs before anything is copied or opened, so a copy missing commits is refused instead of
    // being read without them.
    if (const Status complete = checkWalComplete(bundlePath, database); !complete)
        return complete.error();

    OpenDatabase opened;
    QString uri;
    const QFileInfo wal(database + QStringLiteral("-wal"));
    // An absent or empty log has nothing to replay, so the original can be read directly.
    if (wal.exists() && wal.size() > 0) {
        // Opening the original with the log would rewrite its -shm; a private copy
        // of the database and its log (never the foreign -shm) reads the same data.
        opened.copy =
            std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/orvane-photos-XXXXXX"));
        if (!opened.copy->isValid())
            return Error{QStringLiteral("Cannot create a temporary folder for a copy of %1: %2")
                             .arg(database, opened.copy->errorString())};
        const QString copy = opened.copy->filePath(QStringLiteral("Photos.sqlite"));
        if (const Status copied = copyFile(database, copy); !copied)
            return copied.error();
        if (const Status copied = copyFile(wal.filePath(), copy + QStringLiteral("-wal")); !copied)
            return copied.error();
        // The copy sits in the temporary folder, so whatever SQLite creates beside it while
        // reading the log stays out of the library.
        uri = SqliteDatabase::fileUri(copy, QStringLiteral("mode=ro"));
    } else {
        // immutable=1 tells SQLite the file cannot change, so it takes no locks and creates no
        // -shm or journal beside the original.
        uri = SqliteDatabase::fileUri(database, QStringLiteral("immutable=1"));
    }

    Result<SqliteDatabase> connection = SqliteDatabase::open(uri, false);
    if (!connection)
        return Error{QStringLiteral("%1: cannot open database/Photos.sqlite (%2)")
                         .arg(bundlePath, connection.error().message)};
    // The connection moves into `opened`, whose temporary folder member is destroyed after it.
    opened.connection = std::move(connection.value());
    if (const Status readable = probe(opened.connection, bundlePath); !readable)
        return readable.error();
    return opened;
}

} // namespace PhotosDatabaseFiles
