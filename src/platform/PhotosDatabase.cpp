/*
 * Reads a Photos library's SQLite database into a LibrarySnapshot of assets, their resources,
 * albums, memberships and library order, with helpers that turn Core Data timestamps into clamped
 * UTC dates. load() opens the database through PhotosDatabaseFiles and hands it to a Loader, which
 * runs its steps in a fixed order and stops at the first one that fails. The order matters.
 * discoverSchema picks the table and column names the later queries use. loadAssets fills the
 * asset list before any step looks assets up by primary key. loadUniformTypes fills the type table
 * that loadResources reads. loadMemberships stores positions in the album list that loadAlbums has
 * already sorted.
 */
#include "platform/PhotosDatabase.h"

#include "platform/BinaryPlist.h"
#include "platform/PhotosDatabaseFiles.h"
#include "platform/SqliteDatabase.h"
#include "platform/UniformTypes.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace PhotosDatabase {

// Appended to an asset's UUID to form its local identifier; albums use the suffix below in the
// same way.
QString assetIdentifierSuffix() {
    return QStringLiteral("/L0/001");
}
QString albumIdentifierSuffix() {
    return QStringLiteral("/L0/040");
}

namespace {

// Seconds from the Unix epoch to Core Data's (2001-01-01T00:00:00Z).
constexpr qint64 coreDataEpoch = 978307200;
// The widest span QDateTime takes from milliseconds without overflowing.
constexpr qint64 maxMSecs = std::numeric_limits<qint64>::max() / 2;

// Clamping keeps an extreme stored value from overflowing; such a value comes out as the earliest
// or latest date allowed.
QDateTime dateFromMSecs(qint64 ms) {
    return QDateTime::fromMSecsSinceEpoch(std::clamp(ms, -maxMSecs, maxMSecs), Qt::UTC);
}

} // namespace

// Seconds are clamped first so that multiplying by 1000 and adding the epoch cannot overflow.
// limit works out to 4611685040120187, and (limit + 978307200) * 1000 stays just under maxMSecs.
// Example: 0 seconds gives 978307200000 ms, midnight UTC on 2001-01-01.
QDateTime dateFromCoreData(qint64 seconds) {
    constexpr qint64 limit = maxMSecs / 1000 - coreDataEpoch;
    return dateFromMSecs(std::clamp(seconds, -limit, limit) * 1000 + coreDataEpoch * 1000);
}

// NaN gives an invalid date. Infinities and out-of-range values are caught by the two clamping
// branches before llround, whose result for them would be unspecified. Example: 1.5 seconds gives
// (1.5 + 978307200) * 1000 = 978307201500 ms.
QDateTime dateFromCoreData(double seconds) {
    if (std::isnan(seconds))
        return {};
    const double ms = (seconds + double(coreDataEpoch)) * 1000.0;
    if (ms >= double(maxMSecs))
        return dateFromMSecs(maxMSecs);
    if (ms <= -double(maxMSecs))
        return dateFromMSecs(-maxMSecs);
    return dateFromMSecs(std::llround(ms));
}

namespace {

// Entity and table names differ between Photos versions; these are the ones found.
struct Schema {
    // Either ZASSET or ZGENERICASSET, whichever the database has.
    QString assetTable;
    // The resource column that holds each row's type: the type itself when compactUti, otherwise a
    // primary key into ZUNIFORMTYPEIDENTIFIER.
    QString utiColumn;
    bool compactUti = true;
    // Whether ZADDITIONALASSETATTRIBUTES has ZTIMEZONEOFFSET; without it, loadAttributes selects
    // NULL in its place.
    bool hasTimeZoneOffset = false;
    // Built from entity numbers in discoverSchema.
    QString membershipTable;
    QString membershipAlbumColumn;
    QString membershipAssetColumn;
};

// Resource rows the app cares about: originals (recipe 0) and edited full-size renders.
constexpr int recipeEditedPhoto = 65938;
constexpr int recipeEditedVideo = 131072;
constexpr int recipeEditedLiveMotion = 131272;

// Maps a row's ZRESOURCETYPE and ZVERSION. Version 0 rows are originals, and any other version is
// a full-size render. Types without a case give nothing, and loadResources drops those rows.
std::optional<ResourceType> resourceType(int resourceType, int version) {
    if (version == 0) {
        switch (resourceType) {
        case 0:
            return ResourceType::Photo;
        case 1:
            return ResourceType::Video;
        case 3:
            return ResourceType::PairedVideo;
        case 4:
            return ResourceType::AlternatePhoto;
        default:
            return std::nullopt;
        }
    }
    switch (resourceType) {
    case 0:
        return ResourceType::FullSizePhoto;
    case 1:
        return ResourceType::FullSizeVideo;
    case 3:
        return ResourceType::FullSizePairedVideo;
    default:
        return std::nullopt;
    }
}

// PhotoKit lists photo, video and audio first, then the other originals, then renders.
int resourceRank(ResourceType type) {
    // Any type not listed, such as AdjustmentData, ranks last.
    switch (type) {
    case ResourceType::Photo:
        return 0;
    case ResourceType::Video:
        return 1;
    case ResourceType::Audio:
        return 2;
    case ResourceType::AlternatePhoto:
        return 3;
    case ResourceType::PairedVideo:
        return 4;
    case ResourceType::FullSizePhoto:
        return 5;
    case ResourceType::FullSizeVideo:
        return 6;
    case ResourceType::FullSizePairedVideo:
        return 7;
    default:
        return 8;
    }
}

// A type as the rows carry it, shared by every row of that type.
struct KnownType {
    // The type column's bytes as read; later rows are matched on these.
    QByteArray key;
    QString uti;
    QString extension;
};

// Fills a snapshot from an open database. The database and the snapshot are held by reference and
// must outlive the loader. The steps share the Schema found by discoverSchema and the caches
// below.
class Loader {
public:
    Loader(const QString &bundlePath, SqliteDatabase &db, LibrarySnapshot &snapshot)
        : m_bundle(bundlePath)
        , m_db(db)
        , m_snapshot(snapshot) {}

    Status run() {
        using Step = Status (Loader::*)();
        // Each step relies on the ones before it, so this list must keep its order.
        for (Step step : {&Loader::readModelVersion, &Loader::discoverSchema, &Loader::loadAssets,
                          &Loader::loadAttributes, &Loader::loadUniformTypes, &Loader::loadResources,
                          &Loader::loadAlbums, &Loader::loadMemberships, &Loader::loadOrder}) {
            if (Status s = (this->*step)(); !s)
                return s;
        }
        return {};
    }

private:
    Error cannotRead(const QString &what) const {
        // Every read failure names the library's folder, followed by what was missing or what
        // SQLite reported.
        return Error{QStringLiteral("%1 cannot be read: %2").arg(m_bundle, what)};
    }

    // Turns a preparation failure into an error that names the library.
    Result<SqliteStatement> prepare(const QString &sql) {
        Result<SqliteStatement> statement = m_db.prepare(sql);
        if (!statement)
            return cannotRead(statement.error().message);
        return statement;
    }

    // step() returns false both at the end of the rows and on failure; this tells the two apart,
    // so each query loop calls it once the loop ends.
    Status finished(const SqliteStatement &statement) const {
        if (statement.error())
            return cannotRead(statement.error()->message);
        return {};
    }

    // Uses the first Z_METADATA row, in Z_VERSION order, whose plist has a PLModelVersion. Rows
    // without one are skipped, and the last error is kept to explain the failure when no row has
    // one. A version below oldestModelVersion fails the load; one above newestKnownModelVersion
    // only adds a warning.
    Status readModelVersion() {
        if (!m_db.hasTable(QStringLiteral("Z_METADATA")))
            return Error{
                QStringLiteral("%1 is not a supported Photos library: its database has no Z_METADATA "
                               "table (Photos 5 or later is needed)")
                    .arg(m_bundle)};
        Result<SqliteStatement> query =
            prepare(QStringLiteral("SELECT Z_PLIST, Z_UUID FROM Z_METADATA ORDER BY Z_VERSION"));
        if (!query)
            return query.error();
        std::optional<Error> problem;
        while (query.value().step()) {
            const Result<qint64> version =
                BinaryPlist::integerForKey(query.value().blob(0), QStringLiteral("PLModelVersion"));
            if (!version) {
                problem = version.error();
                continue;
            }
            m_snapshot.modelVersion = int(*version);
            m_snapshot.storeUuid = query.value().text(1);
            if (*version < oldestModelVersion)
                return Error{QStringLiteral("%1 was made by Photos 4 or older, which is not supported (model "
                                            "version %2)")
                                 .arg(m_bundle)
                                 .arg(*version)};
            if (*version > newestKnownModelVersion)
                m_snapshot.warnings.append(
                    QStringLiteral("%1 was made by a Photos version newer than Photos 9 "
                                   "(model version %2); reading it as Photos 9")
                        .arg(m_bundle)
                        .arg(*version));
            return {};
        }
        if (Status s = finished(query.value()); !s)
            return s;
        return Error{
            QStringLiteral("%1 is not a supported Photos library: no model version in Z_METADATA (%2)")
                .arg(m_bundle, problem ? problem->message : QStringLiteral("no rows"))};
    }

    // An empty column list is taken to mean the table is missing. When present is given, it
    // receives every column, so callers can test for optional ones afterwards.
    Status requireColumns(const QString &table, const QStringList &needed, QStringList *present = nullptr) {
        const QStringList columns = m_db.columns(table);
        if (columns.isEmpty())
            return cannotRead(QStringLiteral("its database has no table %1").arg(table));
        for (const QString &column : needed) {
            if (!columns.contains(column))
                return cannotRead(QStringLiteral("its database has no column %1.%2").arg(table, column));
        }
        if (present)
            *present = columns;
        return {};
    }

    // Gives nothing both when the statement cannot be prepared and when no entity has that name.
    std::optional<qint64> entity(const QString &name) {
        Result<SqliteStatement> query =
            prepare(QStringLiteral("SELECT Z_ENT FROM Z_PRIMARYKEY WHERE Z_NAME = ?1"));
        if (!query)
            return std::nullopt;
        query.value().bind(1, QStringView(name));
        if (!query.value().step())
            return std::nullopt;
        return query.value().int64(0);
    }

    Status discoverSchema() {
        m_snapshot.tables = m_db.tableNames();
        // ZASSET is preferred, so the check below fails only when neither table exists.
        m_schema.assetTable = m_db.hasTable(QStringLiteral("ZASSET")) ? QStringLiteral("ZASSET")
                                                                      : QStringLiteral("ZGENERICASSET");
        if (!m_db.hasTable(m_schema.assetTable))
            return cannotRead(QStringLiteral("its database has no table ZASSET (or ZGENERICASSET)"));
        const QStringList assetColumns{QStringLiteral("Z_PK"),
                                       QStringLiteral("ZUUID"),
                                       QStringLiteral("ZKIND"),
                                       QStringLiteral("ZKINDSUBTYPE"),
                                       QStringLiteral("ZDATECREATED"),
                                       QStringLiteral("ZFAVORITE"),
                                       QStringLiteral("ZHIDDEN"),
                                       QStringLiteral("ZTRASHEDSTATE"),
                                       QStringLiteral("ZVISIBILITYSTATE"),
                                       QStringLiteral("ZSAVEDASSETTYPE"),
                                       QStringLiteral("ZAVALANCHEUUID"),
                                       QStringLiteral("ZAVALANCHEPICKTYPE"),
                                       QStringLiteral("ZDIRECTORY"),
                                       QStringLiteral("ZFILENAME"),
                                       QStringLiteral("ZHASADJUSTMENTS")};
        QStringList attributeColumns;
        QStringList resourceColumns;
        const struct {
            QString table;
            QStringList columns;
            QStringList *present;
        } requirements[] = {
            {m_schema.assetTable, assetColumns, nullptr},
            {QStringLiteral("ZADDITIONALASSETATTRIBUTES"),
             {QStringLiteral("ZASSET"), QStringLiteral("ZORIGINALFILENAME"),
              QStringLiteral("ZORIGINALFILESIZE")},
             &attributeColumns},
            {QStringLiteral("ZINTERNALRESOURCE"),
             {QStringLiteral("ZASSET"), QStringLiteral("ZRESOURCETYPE"), QStringLiteral("ZVERSION"),
              QStringLiteral("ZRECIPEID"), QStringLiteral("ZDATALENGTH"),
              QStringLiteral("ZLOCALAVAILABILITY")},
             &resourceColumns},
            {QStringLiteral("ZGENERICALBUM"),
             {QStringLiteral("Z_PK"), QStringLiteral("ZUUID"), QStringLiteral("ZTITLE"),
              QStringLiteral("ZKIND"), QStringLiteral("ZTRASHEDSTATE")},
             nullptr},
            {QStringLiteral("Z_PRIMARYKEY"), {QStringLiteral("Z_ENT"), QStringLiteral("Z_NAME")}, nullptr},
        };
        // Stops at the first missing table or column and names it in the error.
        for (const auto &requirement : requirements) {
            if (Status s = requireColumns(requirement.table, requirement.columns, requirement.present); !s)
                return s;
        }
        m_schema.hasTimeZoneOffset = attributeColumns.contains(QStringLiteral("ZTIMEZONEOFFSET"));

        // Photos 7 and later keep the type in the row; older ones point into a table of types.
        if (resourceColumns.contains(QStringLiteral("ZCOMPACTUTI"))) {
            m_schema.utiColumn = QStringLiteral("ZCOMPACTUTI");
        } else if (resourceColumns.contains(QStringLiteral("ZUNIFORMTYPEIDENTIFIER"))) {
            m_schema.utiColumn = QStringLiteral("ZUNIFORMTYPEIDENTIFIER");
            // Types are then looked up by primary key, so that table's columns must be there too.
            m_schema.compactUti = false;
            if (Status s = requireColumns(QStringLiteral("ZUNIFORMTYPEIDENTIFIER"),
                                          {QStringLiteral("Z_PK"), QStringLiteral("ZIDENTIFIER")});
                !s)
                return s;
        } else {
            return cannotRead(QStringLiteral("its database has no column ZINTERNALRESOURCE.ZCOMPACTUTI"));
        }

        // Album membership is a many-to-many table named after entity numbers.
        const std::optional<qint64> album = entity(QStringLiteral("Album"));
        if (!album)
            return cannotRead(QStringLiteral("its database has no entity Album in Z_PRIMARYKEY"));
        // GenericAsset is tried before Asset.
        std::optional<qint64> asset = entity(QStringLiteral("GenericAsset"));
        if (!asset)
            asset = entity(QStringLiteral("Asset"));
        if (!asset)
            return cannotRead(QStringLiteral("its database has no entity Asset in Z_PRIMARYKEY"));
        // Example: if Album is entity 22 and the asset entity is 3, the table is Z_22ASSETS with
        // the columns Z_22ALBUMS and Z_3ASSETS.
        m_schema.membershipTable = QStringLiteral("Z_%1ASSETS").arg(*album);
        m_schema.membershipAlbumColumn = QStringLiteral("Z_%1ALBUMS").arg(*album);
        m_schema.membershipAssetColumn = QStringLiteral("Z_%1ASSETS").arg(*asset);
        return requireColumns(m_schema.membershipTable,
                              {m_schema.membershipAlbumColumn, m_schema.membershipAssetColumn});
    }

    // Names repeat across rows (the originals folders "0" to "F"); share them.
    QString directoryName(QByteArrayView bytes) {
        // Single-byte names are cached in one slot per byte value; a null slot is one not yet
        // filled.
        if (bytes.size() == 1) {
            QString &shared = m_singleCharacterNames[static_cast<uchar>(bytes.front())];
            if (shared.isNull())
                shared = QString::fromUtf8(bytes);
            return shared;
        }
        return QString::fromUtf8(bytes);
    }

    // The asset's identifier from its UUID, in one allocation.
    static QString localIdentifier(QByteArrayView uuid, const QString &suffix) {
        // A byte at or above 0x80 means the UUID is not plain ASCII, so it is decoded as UTF-8.
        // Otherwise each byte is one character and the size is exact: a 36-byte UUID plus the
        // seven-character suffix gives 43 characters.
        if (std::any_of(uuid.begin(), uuid.end(), [](char c) { return uchar(c) >= 0x80; }))
            return QString::fromUtf8(uuid) + suffix;
        QString identifier(uuid.size() + suffix.size(), Qt::Uninitialized);
        QChar *out = identifier.data();
        for (char c : uuid)
            *out++ = QLatin1Char(c);
        std::copy(suffix.cbegin(), suffix.cend(), out);
        return identifier;
    }

    // A date stored as integer or real seconds goes to the matching overload; NULL or any other
    // storage class gives an invalid date.
    static QDateTime creationDate(const SqliteStatement &row, int column) {
        if (row.isInteger(column))
            return dateFromCoreData(row.int64(column));
        if (row.isReal(column))
            return dateFromCoreData(row.real(column));
        return {};
    }

    Status loadAssets() {
        Result<SqliteStatement> query = prepare(
            QStringLiteral(
                "SELECT Z_PK, ZUUID, ZKIND, ZKINDSUBTYPE, ZDATECREATED, ZFAVORITE, ZHIDDEN, ZTRASHEDSTATE, "
                "ZVISIBILITYSTATE, ZSAVEDASSETTYPE, ZAVALANCHEUUID, ZAVALANCHEPICKTYPE, ZDIRECTORY, "
                "ZFILENAME, ZHASADJUSTMENTS FROM %1")
                .arg(m_schema.assetTable));
        if (!query)
            return query.error();
        SqliteStatement &row = query.value();
        const QString suffix = assetIdentifierSuffix();
        QList<AssetRecord> &assets = m_snapshot.assets;
        // rowCount() counts every row, including the ones skipped below, so this is an upper
        // bound; a failed count gives 0 and only skips the reservation.
        assets.reserve(rowCount());
        while (row.step()) {
            const QByteArrayView uuid = row.utf8(1);
            // Rows without a UUID get no record, so later steps that look up their primary key
            // find nothing and skip them.
            if (uuid.isEmpty())
                continue;
            AssetRecord &asset = assets.emplace_back();
            asset.pk = row.int64(0);
            asset.localIdentifier = localIdentifier(uuid, suffix);
            asset.kind = int(row.int64(2));
            asset.kindSubtype = int(row.int64(3));
            asset.creationDate = creationDate(row, 4);
            asset.favorite = row.int64(5) != 0;
            asset.hidden = row.int64(6) != 0;
            asset.trashedState = int(row.int64(7));
            asset.visibilityState = int(row.int64(8));
            asset.savedAssetType = int(row.int64(9));
            asset.burstUuid = row.text(10);
            asset.burstPickType = int(row.int64(11));
            asset.directory = directoryName(row.utf8(12));
            asset.fileName = row.text(13);
            asset.hasAdjustments = row.int64(14) != 0;
        }
        if (Status s = finished(row); !s)
            return s;
        // Called only once the list is complete; the later steps find assets by primary key
        // through the snapshot and never add to the list.
        m_snapshot.index();
        return {};
    }

    // The number of asset rows, so that the list is allocated once.
    qint64 rowCount() {
        Result<SqliteStatement> query =
            prepare(QStringLiteral("SELECT count(*) FROM %1").arg(m_schema.assetTable));
        if (!query || !query.value().step())
            return 0;
        return query.value().int64(0);
    }

    // Library order as the database sorts it; with an index of ZDATECREATED only
    // the keys are read, already in order.
    Status loadOrder() {
        Result<SqliteStatement> query = prepare(
            QStringLiteral("SELECT Z_PK FROM %1 ORDER BY ZDATECREATED, Z_PK").arg(m_schema.assetTable));
        if (!query)
            return query.error();
        // Each key is stored as the asset's position in the assets list, found by pointer
        // difference from its first element; keys of skipped rows are left out.
        QList<qint32> &order = m_snapshot.libraryOrder;
        order.reserve(m_snapshot.assets.size());
        const AssetRecord *first = m_snapshot.assets.constData();
        while (query.value().step()) {
            if (const AssetRecord *asset = m_snapshot.assetByPk(query.value().int64(0)))
                order.append(qint32(asset - first));
        }
        return finished(query.value());
    }

    // A mutable pointer to the record that the snapshot's const lookup finds, recovered from its
    // position in the list.
    AssetRecord *assetByPk(qint64 pk) {
        const AssetRecord *found = m_snapshot.assetByPk(pk);
        return found ? &m_snapshot.assets[found - m_snapshot.assets.constData()] : nullptr;
    }

    Status loadAttributes() {
        // Without a ZTIMEZONEOFFSET column, the query selects NULL, so column 3 is always null and
        // timeZoneOffset stays unset. A later row for the same asset overwrites an earlier one.
        Result<SqliteStatement> query =
            prepare(QStringLiteral("SELECT ZASSET, ZORIGINALFILENAME, ZORIGINALFILESIZE, %1 FROM "
                                   "ZADDITIONALASSETATTRIBUTES WHERE ZASSET IS NOT NULL")
                        .arg(m_schema.hasTimeZoneOffset ? QStringLiteral("ZTIMEZONEOFFSET")
                                                        : QStringLiteral("NULL")));
        if (!query)
            return query.error();
        SqliteStatement &row = query.value();
        while (row.step()) {
            AssetRecord *asset = assetByPk(row.int64(0));
            if (!asset)
                continue;
            asset->originalFilename = row.text(1);
            asset->originalFileSize = row.optionalInt64(2);
            if (!row.isNull(3))
                asset->timeZoneOffset = int(row.int64(3));
        }
        return finished(row);
    }

    Status loadUniformTypes() {
        // Needed only when resource rows point into a table of types.
        if (m_schema.compactUti)
            return {};
        Result<SqliteStatement> query =
            prepare(QStringLiteral("SELECT Z_PK, ZIDENTIFIER FROM ZUNIFORMTYPEIDENTIFIER"));
        if (!query)
            return query.error();
        while (query.value().step())
            m_utiByPk.insert(query.value().int64(0), query.value().text(1));
        return finished(query.value());
    }

    // Types are few and repeat across rows, so a linear search on the column's raw bytes finds one
    // already made. The returned reference points into m_types and may be invalidated by the next
    // miss, so the caller copies what it needs first. For non-compact schemas, the column's
    // integer is the key into m_utiByPk, and an unknown key gives an empty type.
    const KnownType &knownType(const SqliteStatement &row, int column) {
        const QByteArrayView key = row.utf8(column);
        for (const KnownType &type : m_types) {
            if (type.key == key)
                return type;
        }
        KnownType &type = m_types.emplace_back();
        type.key = key.toByteArray();
        type.uti = m_schema.compactUti ? UniformTypes::fromCompact(QString::fromUtf8(key))
                                       : m_utiByPk.value(row.int64(column));
        type.extension = UniformTypes::preferredExtension(type.uti);
        return type;
    }

    Status loadResources() {
        // The filter selects originals and the three edited-render recipes; resourceType() then
        // decides which types are kept.
        const QString sql =
            QStringLiteral("SELECT ZASSET, ZRESOURCETYPE, ZVERSION, ZDATALENGTH, ZLOCALAVAILABILITY, %1 "
                           "FROM ZINTERNALRESOURCE "
                           "WHERE (ZRECIPEID = 0 AND ZVERSION = 0 AND ZRESOURCETYPE IN (0, 1, 3, 4)) "
                           "OR (ZVERSION = 2 AND ZRECIPEID IN (%2, %3, %4) AND ZRESOURCETYPE IN (0, 1, 3))")
                .arg(m_schema.utiColumn)
                .arg(recipeEditedPhoto)
                .arg(recipeEditedVideo)
                .arg(recipeEditedLiveMotion);
        Result<SqliteStatement> query = prepare(sql);
        if (!query)
            return query.error();
        SqliteStatement &row = query.value();
        QList<AssetRecord> &assets = m_snapshot.assets;
        while (row.step()) {
            AssetRecord *owner = assetByPk(row.int64(0));
            const std::optional<ResourceType> type = resourceType(int(row.int64(1)), int(row.int64(2)));
            if (!owner || !type)
                continue;
            AssetRecord &asset = *owner;
            // Renders are kept only for assets that record adjustments.
            if (!ResourceRecord::isOriginalType(*type) && !asset.hasAdjustments)
                continue;
            const KnownType &known = knownType(row, 5);
            ResourceRecord &resource = asset.resources.emplace_back();
            resource.type = *type;
            resource.dataLength = row.optionalInt64(3);
            resource.localAvailability = int(row.int64(4));
            resource.uti = known.uti;
            resource.extension = known.extension;
        }
        if (Status s = finished(row); !s)
            return s;
        // The sort is stable, so resources of equal rank keep the database's row order. Missing
        // extensions are filled only after every row is read, and filling them may read the
        // originals folder.
        for (AssetRecord &asset : assets) {
            if (asset.resources.size() > 1)
                std::stable_sort(asset.resources.begin(), asset.resources.end(),
                                 [](const ResourceRecord &a, const ResourceRecord &b) {
                                     return resourceRank(a.type) < resourceRank(b.type);
                                 });
            for (ResourceRecord &resource : asset.resources) {
                if (resource.extension.isEmpty())
                    resource.extension = fallbackExtension(asset, resource.type);
            }
        }
        return {};
    }

    // A motion part is a QuickTime movie; a RAW alternate of an unknown type is
    // named after the file beside the original, when there is one.
    QString fallbackExtension(const AssetRecord &asset, ResourceType type) const {
        // Only an alternate photo of an asset that is not referenced is looked for on disk, as a
        // file named with the UUID, then _4 and any extension, in the asset's originals folder.
        // The first listed match gives the extension in lower case; no match gives an empty one.
        if (type == ResourceType::PairedVideo)
            return QStringLiteral("mov");
        if (type != ResourceType::AlternatePhoto || asset.isReferenced())
            return {};
        const QDir folder(m_snapshot.originalsDirectory() + QLatin1Char('/') + asset.directory);
        const QStringList matches = folder.entryList({asset.uuid() + QStringLiteral("_4.*")}, QDir::Files);
        return matches.isEmpty() ? QString() : QFileInfo(matches.constFirst()).suffix().toLower();
    }

    Status loadAlbums() {
        // Only album rows of the two listed kinds that are not trashed are read; rows without a
        // UUID are skipped below.
        Result<SqliteStatement> query =
            prepare(QStringLiteral("SELECT Z_PK, ZUUID, ZTITLE, ZKIND FROM ZGENERICALBUM WHERE ZKIND IN (2, "
                                   "1505) AND ZTRASHEDSTATE = 0"));
        if (!query)
            return query.error();
        SqliteStatement &row = query.value();
        QList<AlbumRecord> &albums = m_snapshot.albums;
        while (row.step()) {
            if (row.isNull(1))
                continue;
            AlbumRecord &album = albums.emplace_back();
            album.pk = row.int64(0);
            album.localIdentifier = row.text(1) + albumIdentifierSuffix();
            if (!row.isNull(2))
                album.title = row.text(2);
            album.kind = int(row.int64(3));
        }
        if (Status s = finished(row); !s)
            return s;
        // Titles come first and identifiers settle equal titles, so the order is the same on every
        // load.
        std::sort(albums.begin(), albums.end(), [](const AlbumRecord &a, const AlbumRecord &b) {
            if (a.title != b.title)
                return a.title < b.title; // an absent title sorts first
            return a.localIdentifier < b.localIdentifier;
        });
        return {};
    }

    Status loadMemberships() {
        // Album primary keys map to positions in the already sorted album list; each asset stores
        // those positions.
        QHash<qint64, qsizetype> albumIndex;
        for (qsizetype i = 0; i < m_snapshot.albums.size(); ++i)
            albumIndex.insert(m_snapshot.albums.at(i).pk, i);
        Result<SqliteStatement> query =
            prepare(QStringLiteral("SELECT %1, %2 FROM %3")
                        .arg(m_schema.membershipAlbumColumn, m_schema.membershipAssetColumn,
                             m_schema.membershipTable));
        if (!query)
            return query.error();
        SqliteStatement &row = query.value();
        QList<AssetRecord> &assets = m_snapshot.assets;
        while (row.step()) {
            const auto album = albumIndex.constFind(row.int64(0));
            AssetRecord *member = assetByPk(row.int64(1));
            // Memberships of albums left out by loadAlbums, or of assets without a record, are
            // dropped.
            if (album == albumIndex.cend() || !member)
                continue;
            member->albums.append(*album);
        }
        if (Status s = finished(row); !s)
            return s;
        for (AssetRecord &asset : assets) {
            // Sorting and removing duplicates lists each album once per asset, in the album list's
            // title order.
            if (asset.albums.size() > 1) {
                std::sort(asset.albums.begin(), asset.albums.end());
                asset.albums.erase(std::unique(asset.albums.begin(), asset.albums.end()), asset.albums.end());
            }
        }
        return {};
    }

    QString m_bundle;
    SqliteDatabase &m_db;
    LibrarySnapshot &m_snapshot;
    Schema m_schema;
    QHash<qint64, QString> m_utiByPk;
    std::vector<KnownType> m_types;
    QString m_singleCharacterNames[256];
};

} // namespace

Result<SnapshotPointer> load(const QString &bundlePath) {
    // An absolute, cleaned path, so errors and the snapshot name the library the same way however
    // it was given.
    const QString bundle = QDir::cleanPath(QFileInfo(bundlePath).absoluteFilePath());
    Result<PhotosDatabaseFiles::OpenDatabase> opened = PhotosDatabaseFiles::open(bundle);
    if (!opened)
        return opened.error();
    auto snapshot = std::make_shared<LibrarySnapshot>();
    // Set before the run, so steps that read from the snapshot see it.
    snapshot->bundlePath = bundle;
    Loader loader(bundle, opened.value().connection, *snapshot);
    // On failure, the partly filled snapshot is dropped and only the error is returned.
    if (const Status loaded = loader.run(); !loaded)
        return loaded.error();
    return SnapshotPointer(std::move(snapshot));
}

} // namespace PhotosDatabase
