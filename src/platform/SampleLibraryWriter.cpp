/*
 * Builds a synthetic Photos library bundle from a seed: Photos.sqlite with assets, resources,
 * albums, folders, moments, faces, people, keywords and edits, a stub of the old photos.db, and
 * optionally the files themselves. Writer first plans everything in memory, then inserts all rows
 * in one transaction, then writes deterministic file bytes. Every UUID and size is drawn from one
 * splitmix64 stream in a fixed order, so the same seed, options and newest date give the same
 * bundle, while drawing one more number earlier changes every UUID after it. Counters filled while
 * rows are written feed Z_PRIMARYKEY, so the entity table is written last.
 */
#include "platform/SampleLibraryWriter.h"

#include "platform/BinaryPlist.h"
#include "platform/SamplePhotosSchema.h"
#include "platform/SqliteDatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QList>
#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <optional>

namespace {

constexpr int modelVersion = 17120; // Photos 9
// Seconds from the Unix epoch to Core Data's reference date; subtracting it turns Unix time into
// Core Data time.
constexpr qint64 coreDataEpoch = 978307200;
// 20 × 365.25 days × 86,400 seconds = 631,152,000 seconds.
constexpr qint64 twentyYears = qint64(20 * 365.25 * 86400);

// Entity numbers of Photos 9.
constexpr int entityAttributes = 1;
// The asset and resource numbers are also written literally into the ZASSET and ZINTERNALRESOURCE
// inserts, and the join tables' names embed 28, 3, 1 and 40, so any change here must be made there
// too.
constexpr int entityAsset = 3;
constexpr int entityGenericAlbum = 27;
constexpr int entityAlbum = 28;
constexpr int entityCloudSharedAlbum = 29;
constexpr int entityFolder = 36;
constexpr int entityResource = 39;
constexpr int entityDetectedFace = 18;
constexpr int entityKeyword = 40;
constexpr int entityMoment = 46;
constexpr int entityPerson = 47;
constexpr int entityUnmanagedAdjustment = 59;

// ZRECIPEID of the full-size renderings of an edit.
constexpr int recipeEditedPhoto = 65938;
constexpr int recipeEditedVideo = 131072;
constexpr int recipeEditedLiveMotion = 131272;

constexpr int albumKindUser = 2;
constexpr int albumKindShared = 1505;
constexpr int albumKindFolder = 4000;
constexpr int albumKindRootFolder = 3999;

// splitmix64: the same numbers for the same seed on every platform.
class Random {
public:
    explicit Random(quint64 seed)
        : m_state(seed) {}
    quint64 next() {
        quint64 z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Needs a positive bound; the result lies in [0, bound).
    qint64 below(qint64 bound) { return qint64(next() % quint64(bound)); }

private:
    quint64 m_state;
};

// Two draws per UUID. The version nibble becomes 4, which is the first character of the third
// group, and the top two bits of the second half become binary 10, so the fourth group starts with
// 8, 9, A or B; the text is uppercase.
QString makeUuid(Random &random) {
    const quint64 high = (random.next() & ~0xF000ull) | 0x4000ull;                       // version 4
    const quint64 low = (random.next() & 0x3FFFFFFFFFFFFFFFull) | 0x8000000000000000ull; // variant 1
    // Each half is padded with zeros to 16 hex digits, giving 32 digits in all before the dashes
    // are inserted.
    const QString hex = QStringLiteral("%1%2")
                            .arg(high, 16, 16, QLatin1Char('0'))
                            .arg(low, 16, 16, QLatin1Char('0'))
                            .toUpper();
    return hex.mid(0, 8) + QLatin1Char('-') + hex.mid(8, 4) + QLatin1Char('-') + hex.mid(12, 4) +
           QLatin1Char('-') + hex.mid(16, 4) + QLatin1Char('-') + hex.mid(20, 12);
}

enum class FileKind { Jpeg, Movie, CanonRaw };

// One file of an asset and its resource row: an original, or the rendering of an edit.
struct Part {
    int resourceType = 0;
    int dataStoreSubtype = 1;
    // Written to ZCOMPACTUTI as it stands.
    QString compactUti;
    // Originals: "" main, "_3" Live Photo motion, "_4" RAW alternate. Renderings:
    // "_1_201_a" photo, "_2_0_a" video, "_2_100_a" Live Photo motion.
    QString suffix;
    QString extension;
    FileKind kind = FileKind::Jpeg;
    qint64 size = 0;
    int version = 0; // 0 original, 2 full-size rendering
    // Written to ZRECIPEID; 0 for originals.
    int recipe = 0;
};

// The case that one sample asset shows; roleOf picks it from the asset's index.
enum class Role {
    Image,
    Video,
    FavouriteImage,
    FavouriteVideo,
    LivePhoto,
    BurstKey,
    BurstOther,
    RawPair,
    Hidden,
    Trashed,
    CloudImage,
    CloudVideo,
    CloudRawPair,
    NoDate,
    EditedImage,
    EditedVideo,
    EditedLivePhoto,
};

// The first assets show every case once; the rest are mostly plain images and videos.
// A plain image whose original name is decomposed.
constexpr int decomposedNameIndex = 17;

// Indexes 0 to 15 take the special list in order. After that: index 37 gives NoDate; 46 is a
// multiple of 23 and even, so CloudImage; 69 is odd, so CloudVideo; 74 is a multiple of 37, which
// is tested first, so NoDate; 20 gives Video; 17 gives Image. LivePhoto, RawPair, Hidden, Trashed
// and the edited roles occur only in the special list.
Role roleOf(int index) {
    static constexpr Role specials[] = {
        Role::FavouriteImage, Role::FavouriteVideo, Role::LivePhoto,       Role::BurstKey,
        Role::BurstOther,     Role::BurstOther,     Role::RawPair,         Role::Hidden,
        Role::Trashed,        Role::CloudImage,     Role::CloudVideo,      Role::CloudRawPair,
        Role::NoDate,         Role::EditedImage,    Role::EditedLivePhoto, Role::EditedVideo,
    };
    if (index < int(std::size(specials)))
        return specials[index];
    if (index % 37 == 0)
        return Role::NoDate;
    if (index % 23 == 0)
        return index % 2 ? Role::CloudVideo : Role::CloudImage;
    return index % 5 == 0 ? Role::Video : Role::Image;
}

// pk is the album's 1-based position in m_albums. A missing title or parent is left unbound in the
// row; the root folder has neither, and the shared album has no parent.
struct SampleAlbum {
    int pk = 0;
    int entity = entityAlbum;
    int kind = albumKindUser;
    std::optional<QString> title;
    bool trashed = false;
    std::optional<int> parent;
    QString uuid;
};

// pk is the moment's 1-based position in m_moments; firstMs and lastMs bound the dates of its
// assets.
struct SampleMoment {
    int pk = 0;
    QString uuid;
    qint64 firstMs = 0; // Core Data milliseconds
    qint64 lastMs = 0;
};

// Keywords and people, by primary key.
constexpr int keywordBeach = 1;
constexpr int keywordBirthday = 2;
// Keyword pk n takes entry n - 1; the number of entries is also the keyword count in Z_PRIMARYKEY.
constexpr const char *keywordTitles[] = {"Beach", "Birthday"};
constexpr int personAnna = 1;
constexpr int personBen = 2;
constexpr const char *personNames[] = {"Anna", "Ben"};

// pk is index + 1 and doubles as the key of the asset's attributes row. kind is 1 for videos and 0
// otherwise; savedType becomes 6 for cloud-only assets; pickType and visibility mark the burst
// members.
struct SampleAsset {
    qint64 pk = 0;
    QString uuid;
    int kind = 0;
    int kindSubtype = 0;
    std::optional<qint64> dateMs; // Core Data milliseconds
    bool favourite = false;
    bool hidden = false;
    bool trashed = false;
    int visibility = 0;
    int savedType = 3;
    QString burstUuid;
    int pickType = 0;
    QString originalFilename;
    bool local = true;
    QList<Part> parts;
    QList<Part> renders; // an edited asset's full-size renderings
    QList<int> albums;
    QList<int> keywords;
    std::optional<int> person; // the one face on the photo belongs to this person
    std::optional<int> moment;
    std::optional<qint64> adjustment; // the edit's description row

    // The first character of an uppercase hex UUID, so files spread over folders 0 to 9 and A to
    // F.
    QString directory() const { return uuid.left(1); }
    // Pixels, as a phone takes them.
    int width() const { return kind == 1 ? 1920 : 4032; }
    int height() const { return kind == 1 ? 1080 : 3024; }
    // Example: a Live Photo's motion part is "<uuid>_3.mov".
    QString fileName(const Part &part) const {
        return uuid + part.suffix + QLatin1Char('.') + part.extension;
    }
};

// A main photo original: resource type 0, store subtype 1, no suffix.
Part jpegPart(qint64 size) {
    return Part{0, 1, QStringLiteral("1"), {}, QStringLiteral("jpeg"), FileKind::Jpeg, size};
}
// The caller picks the row's type and subtype: 1 and 1 for a video's own original, 3 and 18 for a
// Live Photo's motion part.
Part moviePart(int resourceType, int subtype, const QString &suffix, qint64 size) {
    return Part{
        resourceType,    subtype, QStringLiteral("com.apple.quicktime-movie"), suffix, QStringLiteral("mov"),
        FileKind::Movie, size};
}
Part rawPart(qint64 size) {
    return Part{
        4, 17, QStringLiteral("11"), QStringLiteral("_4"), QStringLiteral("cr2"), FileKind::CanonRaw, size};
}
// Version 2 with an edit recipe marks a full-size rendering; the suffix keeps its file name apart
// from the original's.
Part photoRender(qint64 size) {
    return Part{
        0,    2, QStringLiteral("1"), QStringLiteral("_1_201_a"), QStringLiteral("jpeg"), FileKind::Jpeg,
        size, 2, recipeEditedPhoto};
}
Part videoRender(qint64 size) {
    return Part{1,
                2,
                QStringLiteral("com.apple.quicktime-movie"),
                QStringLiteral("_2_0_a"),
                QStringLiteral("mov"),
                FileKind::Movie,
                size,
                2,
                recipeEditedVideo};
}
Part motionRender(qint64 size) {
    return Part{3,
                19,
                QStringLiteral("com.apple.quicktime-movie"),
                QStringLiteral("_2_100_a"),
                QStringLiteral("mov"),
                FileKind::Movie,
                size,
                2,
                recipeEditedLiveMotion};
}

// Bytes that start and end like a file of the kind, with deterministic filler.
QByteArray fileBytes(FileKind kind, qint64 size, quint64 seed) {
    // Filler comes in 8-byte words from a generator seeded per file, and the last word is cut to
    // fit; the head and tail are then copied over both ends.
    QByteArray head;
    QByteArray tail;
    switch (kind) {
    case FileKind::Jpeg:
        head = QByteArray::fromHex("FFD8FFE000104A46494600010100000100010000");
        tail = QByteArray::fromHex("FFD9");
        break;
    case FileKind::Movie:
        // ftyp box, then an mdat box holding the rest.
        head = QByteArray::fromHex("0000001466747970717420200000000071742020");
        head += QByteArray::fromHex("00000000") + QByteArrayLiteral("mdat");
        break;
    case FileKind::CanonRaw:
        head = QByteArray::fromHex("49492A00100000004352020000000000");
        break;
    }
    // Large enough for head and tail together: the JPEG head is 20 bytes and its tail 2, so a
    // smaller size becomes 22.
    const qint64 total = std::max<qint64>(size, head.size() + tail.size());
    QByteArray bytes(total, Qt::Uninitialized);
    char *data = bytes.data();
    Random random(seed);
    for (qint64 i = 0; i < total; i += 8) {
        const quint64 word = random.next();
        std::memcpy(data + i, &word, size_t(std::min<qint64>(8, total - i)));
    }
    std::memcpy(data, head.constData(), size_t(head.size()));
    std::memcpy(data + total - tail.size(), tail.constData(), size_t(tail.size()));
    // Patches the placeholder at offset 20 with the second box's length, from offset 20 to the
    // end: 980 for a 1,000-byte file.
    if (kind == FileKind::Movie)
        qToBigEndian(quint32(total - 20), data + 20);
    return bytes;
}

// Plans albums, assets and moments in memory, then writes the database, then the files. Its
// counters and album keys are filled during planning and writing, so each Writer builds a single
// bundle.
class Writer {
public:
    Writer(const QString &bundle, const SampleLibraryOptions &options)
        : m_bundle(bundle)
        , m_options(options)
        , m_random(options.seed) {
        // Without a newest date, the start of today in UTC is used, so two runs on different days
        // get different dates.
        const QDateTime newest = options.newestDate.isValid()
                                     ? options.newestDate
                                     : QDateTime::currentDateTimeUtc().date().startOfDay(Qt::UTC);
        m_newestMs = newest.toMSecsSinceEpoch() - coreDataEpoch * 1000;
    }

    // An existing folder is accepted only when it is empty, hidden entries included. The files are
    // written only after both databases succeed; a failure partway leaves whatever was already
    // written.
    Status run() {
        if (QFileInfo::exists(m_bundle) &&
            !QDir(m_bundle).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
            return Error{QStringLiteral("%1 already exists and is not empty").arg(m_bundle)};
        if (!QDir().mkpath(m_bundle + QStringLiteral("/database")) ||
            !QDir().mkpath(m_bundle + QStringLiteral("/originals")))
            return Error{QStringLiteral("Cannot create the folders of %1").arg(m_bundle)};
        makeAlbums();
        makeAssets();
        if (Status s = writeDatabase(); !s)
            return s;
        if (Status s = writeLegacyDatabaseStub(); !s)
            return s;
        if (m_options.withFiles) {
            for (const SampleAsset &asset : std::as_const(m_assets)) {
                if (Status s = writeFiles(asset); !s)
                    return s;
            }
        }
        return {};
    }

private:
    // A fixed size when one is given, otherwise 20,480 to 204,799 bytes. A random size takes a
    // draw, so fixing the size changes every UUID drawn after it.
    qint64 originalSize() {
        return m_options.originalSize > 0 ? m_options.originalSize : 20 * 1024 + m_random.below(180 * 1024);
    }

    // Keys follow call order: root 1, Family 2, Holidays 3, Trips 4, Best of 5, Untitled Album 6,
    // Old trip 7, the shared album 8.
    void makeAlbums() {
        auto add = [this](int entity, int kind, std::optional<QString> title, bool trashed,
                          std::optional<int> parent) {
            SampleAlbum album{int(m_albums.size()) + 1, entity, kind, std::move(title), trashed, parent,
                              makeUuid(m_random)};
            m_albums.append(album);
            return album.pk;
        };
        const int root = add(entityFolder, albumKindRootFolder, std::nullopt, false, std::nullopt);
        m_family = add(entityAlbum, albumKindUser, QStringLiteral("Family"), false, root);
        m_holidays = add(entityAlbum, albumKindUser, QStringLiteral("Holidays"), false, root);
        const int trips = add(entityFolder, albumKindFolder, QStringLiteral("Trips"), false, root);
        m_bestOf = add(entityAlbum, albumKindUser, QStringLiteral("Best of"), false, trips);
        // Photos' name for an album nobody named.
        m_untitled = add(entityAlbum, albumKindUser, QStringLiteral("Untitled Album"), false, root);
        // Trashed, yet assets still join it: every index with remainder 1 mod 5.
        m_trashedAlbum = add(entityAlbum, albumKindUser, QStringLiteral("Old trip"), true, trips);
        add(entityCloudSharedAlbum, albumKindShared, QStringLiteral("Shared with friends"), false,
            std::nullopt);
    }

    // One burst UUID is drawn first and shared by all burst members. Edited assets get adjustment
    // keys 1, 2, … in asset order. Moments come last because they need every asset's date.
    void makeAssets() {
        m_burstUuid = makeUuid(m_random);
        m_assets.reserve(m_options.assetCount);
        for (int i = 0; i < m_options.assetCount; ++i) {
            SampleAsset &asset = m_assets.emplace_back(makeAsset(i));
            if (!asset.renders.isEmpty())
                asset.adjustment = ++m_adjustmentCount;
        }
        makeMoments();
    }

    // The age is drawn even for undated assets, so every asset takes the same draws whatever its
    // role.
    SampleAsset makeAsset(int index) {
        const Role role = roleOf(index);
        SampleAsset asset;
        asset.pk = index + 1;
        asset.uuid = makeUuid(m_random);
        const qint64 age = m_random.below(twentyYears * 1000);
        // Photos stores whole seconds for some imports and fractions for others.
        const qint64 ms = m_newestMs - age;
        if (role != Role::NoDate)
            asset.dateMs = index % 3 == 0 ? ms - ms % 1000 : ms;
        const bool video = role == Role::Video || role == Role::FavouriteVideo || role == Role::CloudVideo ||
                           role == Role::EditedVideo;
        asset.kind = video ? 1 : 0;
        // Index 4 gives "0005", so "IMG_0005.JPG".
        const QString number = QStringLiteral("%1").arg(index + 1, 4, 10, QLatin1Char('0'));
        asset.originalFilename =
            QStringLiteral("IMG_") + number + (video ? QStringLiteral(".MOV") : QStringLiteral(".JPG"));
        // A name as a Mac's file system keeps it: decomposed ("u" + U+0308), which tools write composed.
        if (index == decomposedNameIndex)
            asset.originalFilename =
                QStringLiteral("Fru\u0308hstu\u0308ck_") + number + QStringLiteral(".JPG");
        // The main original must stay first: parts.constFirst() supplies ZFILENAME and the
        // original file size.
        asset.parts.append(video ? moviePart(1, 1, {}, originalSize()) : jpegPart(originalSize()));
        // Beyond the first 21 indexes, every multiple of 41 (41, 82, …) is a favourite too.
        asset.favourite =
            role == Role::FavouriteImage || role == Role::FavouriteVideo || (index > 20 && index % 41 == 0);
        switch (role) {
        case Role::LivePhoto:
            asset.kindSubtype = 2;
            asset.parts.append(moviePart(3, 18, QStringLiteral("_3"), originalSize()));
            break;
        case Role::EditedImage:
            asset.renders.append(photoRender(originalSize()));
            break;
        case Role::EditedVideo:
            asset.renders.append(videoRender(originalSize()));
            break;
        case Role::EditedLivePhoto:
            asset.kindSubtype = 2;
            asset.parts.append(moviePart(3, 18, QStringLiteral("_3"), originalSize()));
            asset.renders.append(photoRender(originalSize()));
            asset.renders.append(motionRender(originalSize()));
            break;
        case Role::BurstKey:
            asset.burstUuid = m_burstUuid;
            asset.pickType = 16;
            break;
        case Role::BurstOther:
            asset.burstUuid = m_burstUuid;
            asset.pickType = 2;
            asset.visibility = 2;
            break;
        case Role::RawPair:
        case Role::CloudRawPair:
            asset.parts.append(rawPart(originalSize()));
            break;
        case Role::Hidden:
            asset.hidden = true;
            break;
        case Role::Trashed:
            asset.trashed = true;
            break;
        default:
            break;
        }
        // Cloud roles stay local unless the option asks for cloud-only assets.
        if (m_options.withCloudOnly &&
            (role == Role::CloudImage || role == Role::CloudVideo || role == Role::CloudRawPair)) {
            asset.local = false;
            asset.savedType = 6;
        }
        // Membership follows index remainders. Index 1, the favourite video, joins Best of and,
        // since 1 mod 5 is 1, Old trip; it gets no face because it is a video.
        if (role == Role::FavouriteImage || role == Role::FavouriteVideo || index % 29 == 28)
            asset.albums.append(m_bestOf);
        if (index % 7 == 3)
            asset.albums.append(m_family);
        if (index % 11 == 5)
            asset.albums.append(m_holidays);
        if (index % 13 == 7)
            asset.albums.append(m_untitled);
        if (index % 5 == 1)
            asset.albums.append(m_trashedAlbum);
        if (index % 4 == 2)
            asset.keywords.append(keywordBeach);
        if (index % 10 == 3)
            asset.keywords.append(keywordBirthday);
        // Faces go on photos only, and Anna wins: index 13 fits both tests but gets Anna alone.
        if (!video && index % 6 == 1)
            asset.person = personAnna;
        else if (!video && index % 9 == 4)
            asset.person = personBen;
        return asset;
    }

    // Photos files every dated asset under a moment; here one per month.
    void makeMoments() {
        // Keyed by year × 12 + month. Moment keys follow the order in which months are first met
        // among the assets, not date order.
        QHash<int, int> momentByMonth;
        for (SampleAsset &asset : m_assets) {
            if (!asset.dateMs)
                continue;
            const QDate date =
                QDateTime::fromMSecsSinceEpoch(*asset.dateMs + coreDataEpoch * 1000, Qt::UTC).date();
            const int month = date.year() * 12 + date.month();
            auto moment = momentByMonth.constFind(month);
            if (moment == momentByMonth.constEnd()) {
                moment = momentByMonth.insert(month, int(m_moments.size()) + 1);
                // A new moment starts with this asset's date as both its first and its last date.
                m_moments.append(SampleMoment{*moment, makeUuid(m_random), *asset.dateMs, *asset.dateMs});
            }
            SampleMoment &m = m_moments[*moment - 1];
            m.firstMs = std::min(m.firstMs, *asset.dateMs);
            m.lastMs = std::max(m.lastMs, *asset.dateMs);
            asset.moment = *moment;
        }
    }

    // All rows go into one transaction, and the indexes are built after the rows so the inserts do
    // not maintain them. Delete journal mode leaves no write-ahead files beside the database; a
    // negative cache size is in KiB, here 64 MiB.
    Status writeDatabase() {
        Result<SqliteDatabase> opened = SqliteDatabase::open(
            SqliteDatabase::fileUri(m_bundle + QStringLiteral("/database/Photos.sqlite")), true);
        if (!opened)
            return opened.error();
        SqliteDatabase &db = opened.value();
        for (const char *sql : {"PRAGMA journal_mode = DELETE", "PRAGMA cache_size = -65536", "BEGIN"}) {
            if (Status s = db.exec(QString::fromLatin1(sql)); !s)
                return s;
        }
        if (Status s = db.exec(samplePhotosSchema()); !s)
            return s;
        using Step = Status (Writer::*)(SqliteDatabase &);
        // Order matters: the UUIDs drawn in each step depend on it, and writeEntities reads the
        // resource and face counts set by writeAssetRows and writePeople.
        for (Step step : {&Writer::writeMetadata, &Writer::writeAlbums, &Writer::writeAssetRows,
                          &Writer::writeAdjustments, &Writer::writeMoments, &Writer::writePeople,
                          &Writer::writeKeywords, &Writer::writeEntities}) {
            if (Status s = (this->*step)(db); !s)
                return s;
        }
        for (const char *sql : {
                 "CREATE INDEX ZADDITIONALASSETATTRIBUTES_ZASSET_INDEX ON ZADDITIONALASSETATTRIBUTES "
                 "(ZASSET)",
                 "CREATE INDEX ZINTERNALRESOURCE_ZASSET_INDEX ON ZINTERNALRESOURCE (ZASSET)",
                 "CREATE INDEX Z_28ASSETS_Z_3ASSETS_INDEX ON Z_28ASSETS (Z_3ASSETS, Z_28ALBUMS)",
                 "CREATE INDEX ZASSET_ZDATECREATED_INDEX ON ZASSET (ZDATECREATED)",
                 "COMMIT",
             }) {
            if (Status s = db.exec(QString::fromLatin1(sql)); !s)
                return s;
        }
        return {};
    }

    // Keys run from 1 without gaps, so each entity's highest key equals its row count. All album
    // rows are counted under GenericAlbum; its subentities get 0.
    Status writeEntities(SqliteDatabase &db) {
        Result<SqliteStatement> insert =
            db.prepare(u"INSERT INTO Z_PRIMARYKEY (Z_ENT, Z_NAME, Z_SUPER, Z_MAX) VALUES (?1, ?2, ?3, ?4)");
        if (!insert)
            return insert.error();
        const qint64 assets = m_assets.size();
        const struct {
            int entity;
            const char *name;
            int super;
            qint64 max;
        } entities[] = {
            {entityAttributes, "AdditionalAssetAttributes", 0, assets},
            {entityAsset, "Asset", 0, assets},
            {entityGenericAlbum, "GenericAlbum", 0, m_albums.size()},
            {entityAlbum, "Album", entityGenericAlbum, 0},
            {entityCloudSharedAlbum, "CloudSharedAlbum", entityAlbum, 0},
            {entityFolder, "Folder", entityGenericAlbum, 0},
            {entityResource, "InternalResource", 0, m_resourceCount},
            {entityDetectedFace, "DetectedFace", 0, m_faceCount},
            {entityKeyword, "Keyword", 0, qint64(std::size(keywordTitles))},
            {entityMoment, "Moment", 0, m_moments.size()},
            {entityPerson, "Person", 0, qint64(std::size(personNames))},
            {entityUnmanagedAdjustment, "UnmanagedAdjustment", 0, m_adjustmentCount},
        };
        for (const auto &e : entities) {
            insert.value().bind(1, e.entity);
            insert.value().bind(2, QString::fromLatin1(e.name));
            insert.value().bind(3, e.super);
            insert.value().bind(4, e.max);
            if (Status s = insert.value().run(); !s)
                return s;
        }
        return {};
    }

    // One metadata row: a UUID and a binary plist holding the model version.
    Status writeMetadata(SqliteDatabase &db) {
        Result<SqliteStatement> insert =
            db.prepare(u"INSERT INTO Z_METADATA (Z_VERSION, Z_UUID, Z_PLIST) VALUES (1, ?1, ?2)");
        if (!insert)
            return insert.error();
        insert.value().bind(1, makeUuid(m_random));
        insert.value().bind(
            2, BinaryPlist::dictionaryWithInteger(QStringLiteral("PLModelVersion"), modelVersion));
        return insert.value().run();
    }

    // One prepared statement is rebound for each album, in key order.
    Status writeAlbums(SqliteDatabase &db) {
        Result<SqliteStatement> insert = db.prepare(u"INSERT INTO ZGENERICALBUM (Z_PK, Z_ENT, Z_OPT, ZKIND, "
                                                    u"ZTRASHEDSTATE, ZPARENTFOLDER, ZTRASHEDDATE, ZTITLE, "
                                                    u"ZUUID) VALUES (?1, ?2, 1, ?3, ?4, ?5, ?6, ?7, ?8)");
        if (!insert)
            return insert.error();
        SqliteStatement &row = insert.value();
        for (const SampleAlbum &album : std::as_const(m_albums)) {
            row.bind(1, album.pk);
            row.bind(2, album.entity);
            row.bind(3, album.kind);
            row.bind(4, album.trashed ? 1 : 0);
            if (album.parent)
                row.bind(5, *album.parent);
            if (album.trashed)
                row.bind(6, double(m_newestMs) / 1000.0);
            if (album.title)
                row.bind(7, *album.title);
            row.bind(8, album.uuid);
            if (Status s = row.run(); !s)
                return s;
        }
        return {};
    }

    // Parameter ?1 fills the asset's key, its ZADDITIONALATTRIBUTES and, in the attributes insert,
    // both Z_PK and ZASSET, so asset n and its attributes row are both key n.
    Status writeAssetRows(SqliteDatabase &db) {
        Result<SqliteStatement> asset = db.prepare(
            u"INSERT INTO ZASSET (Z_PK, Z_ENT, Z_OPT, ZAVALANCHEPICKTYPE, ZFAVORITE, ZHASADJUSTMENTS, "
            u"ZHIDDEN, "
            u"ZKIND, ZKINDSUBTYPE, ZSAVEDASSETTYPE, ZTRASHEDSTATE, ZVISIBILITYSTATE, ZADDITIONALATTRIBUTES, "
            u"ZDATECREATED, ZTRASHEDDATE, ZAVALANCHEUUID, ZDIRECTORY, ZFILENAME, ZUNIFORMTYPEIDENTIFIER, "
            u"ZUUID, "
            u"ZMOMENT, ZWIDTH, ZHEIGHT, ZORIENTATION) "
            u"VALUES (?1, 3, 1, ?2, ?3, ?17, ?4, ?5, ?6, ?7, ?8, ?9, ?1, ?10, ?11, ?12, ?13, ?14, ?15, ?16, "
            u"?18, ?19, ?20, 1)");
        Result<SqliteStatement> attributes =
            db.prepare(u"INSERT INTO ZADDITIONALASSETATTRIBUTES (Z_PK, Z_ENT, Z_OPT, ZORIGINALFILESIZE, "
                       u"ZTIMEZONEOFFSET, ZASSET, ZORIGINALFILENAME, ZTIMEZONENAME, ZUNMANAGEDADJUSTMENT, "
                       u"ZORIGINALWIDTH, ZORIGINALHEIGHT, ZORIGINALORIENTATION) "
                       u"VALUES (?1, 1, 1, ?2, 0, ?1, ?3, 'GMT', ?4, ?5, ?6, 1)");
        Result<SqliteStatement> resource =
            db.prepare(u"INSERT INTO ZINTERNALRESOURCE (Z_PK, Z_ENT, Z_OPT, ZDATALENGTH, ZDATASTORESUBTYPE, "
                       u"ZLOCALAVAILABILITY, "
                       u"ZRECIPEID, ZREMOTEAVAILABILITY, ZRESOURCETYPE, ZVERSION, ZASSET, ZCOMPACTUTI) "
                       u"VALUES (?1, 39, 1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)");
        Result<SqliteStatement> member =
            db.prepare(u"INSERT INTO Z_28ASSETS (Z_28ALBUMS, Z_3ASSETS, Z_FOK_3ASSETS) VALUES (?1, ?2, ?3)");
        // All four statements are prepared first and checked together.
        for (const auto *statement : {&asset, &attributes, &resource, &member}) {
            if (!*statement)
                return statement->error();
        }
        for (const SampleAsset &a : std::as_const(m_assets)) {
            SqliteStatement &row = asset.value();
            row.bind(1, a.pk);
            row.bind(2, a.pickType);
            row.bind(3, a.favourite ? 1 : 0);
            row.bind(4, a.hidden ? 1 : 0);
            row.bind(5, a.kind);
            row.bind(6, a.kindSubtype);
            row.bind(7, a.savedType);
            row.bind(8, a.trashed ? 1 : 0);
            row.bind(9, a.visibility);
            if (a.dateMs) {
                // Whole seconds go in as integers and the rest as reals: 700000000000 ms gives
                // 700000000, while 700000000123 gives 700000000.123.
                if (*a.dateMs % 1000 == 0)
                    row.bind(10, *a.dateMs / 1000);
                else
                    row.bind(10, double(*a.dateMs) / 1000.0);
            }
            if (a.trashed)
                row.bind(11, double(m_newestMs) / 1000.0);
            if (!a.burstUuid.isEmpty())
                row.bind(12, a.burstUuid);
            row.bind(13, a.directory());
            row.bind(14, a.fileName(a.parts.constFirst()));
            row.bind(15, a.kind == 1 ? QStringLiteral("com.apple.quicktime-movie")
                                     : QStringLiteral("public.jpeg"));
            row.bind(16, a.uuid);
            row.bind(17, a.renders.isEmpty() ? 0 : 1);
            if (a.moment)
                row.bind(18, *a.moment);
            row.bind(19, a.width());
            row.bind(20, a.height());
            if (Status s = row.run(); !s)
                return s;

            attributes.value().bind(1, a.pk);
            attributes.value().bind(2, a.parts.constFirst().size);
            attributes.value().bind(3, a.originalFilename);
            if (a.adjustment)
                attributes.value().bind(4, *a.adjustment);
            attributes.value().bind(5, a.width());
            attributes.value().bind(6, a.height());
            if (Status s = attributes.value().run(); !s)
                return s;

            // Originals come before renderings; each row takes the next resource key, and
            // renderings share the asset's local availability.
            for (const QList<Part> *parts : {&a.parts, &a.renders}) {
                for (const Part &part : *parts) {
                    if (Status s = insertResource(resource.value(), a, part.resourceType, part.version,
                                                  part.recipe, part.dataStoreSubtype, part.size,
                                                  a.local ? 1 : -1, part.compactUti);
                        !s)
                        return s;
                }
            }
            // Thumbnails are resources too; the reader must pass them over.
            if (Status s = insertResource(resource.value(), a, 0, 3, 65747, 0, 12000 + a.pk % 5000, 1,
                                          QStringLiteral("1"));
                !s)
                return s;

            for (qsizetype i = 0; i < a.albums.size(); ++i) {
                member.value().bind(1, a.albums.at(i));
                member.value().bind(2, a.pk);
                // Z_FOK_3ASSETS is the asset key × 1024, e.g. 5,120 for asset 5.
                member.value().bind(3, qint64(a.pk * 1024));
                if (Status s = member.value().run(); !s)
                    return s;
            }
        }
        return {};
    }

    // An adjustment row points at the asset's attributes row, which has the asset's key.
    Status writeAdjustments(SqliteDatabase &db) {
        Result<SqliteStatement> insert = db.prepare(
            u"INSERT INTO ZUNMANAGEDADJUSTMENT (Z_PK, Z_ENT, Z_OPT, ZADJUSTMENTBASEIMAGEFORMAT, "
            u"ZADJUSTMENTRENDERTYPES, ZASSETATTRIBUTES, ZADJUSTMENTTIMESTAMP, ZADJUSTMENTFORMATIDENTIFIER, "
            u"ZADJUSTMENTFORMATVERSION, ZEDITORLOCALIZEDNAME, ZUUID) "
            u"VALUES (?1, ?2, 1, 0, 0, ?3, ?4, 'com.apple.photo', '1.5', 'com.apple.Photos', ?5)");
        if (!insert)
            return insert.error();
        for (const SampleAsset &asset : std::as_const(m_assets)) {
            if (!asset.adjustment)
                continue;
            SqliteStatement &row = insert.value();
            row.bind(1, *asset.adjustment);
            row.bind(2, entityUnmanagedAdjustment);
            row.bind(3, asset.pk);
            row.bind(4, double(m_newestMs) / 1000.0);
            row.bind(5, makeUuid(m_random));
            if (Status s = row.run(); !s)
                return s;
        }
        return {};
    }

    // Start and representative dates share ?4; both coordinates are -180.0.
    Status writeMoments(SqliteDatabase &db) {
        Result<SqliteStatement> insert = db.prepare(
            u"INSERT INTO ZMOMENT (Z_PK, Z_ENT, Z_OPT, ZUUID, ZSTARTDATE, ZENDDATE, "
            u"ZREPRESENTATIVEDATE, ZMODIFICATIONDATE, ZAPPROXIMATELATITUDE, ZAPPROXIMATELONGITUDE) "
            u"VALUES (?1, ?2, 1, ?3, ?4, ?5, ?4, ?6, -180.0, -180.0)");
        if (!insert)
            return insert.error();
        SqliteStatement &row = insert.value();
        for (const SampleMoment &moment : std::as_const(m_moments)) {
            row.bind(1, moment.pk);
            row.bind(2, entityMoment);
            row.bind(3, moment.uuid);
            row.bind(4, double(moment.firstMs) / 1000.0);
            row.bind(5, double(moment.lastMs) / 1000.0);
            row.bind(6, double(m_newestMs) / 1000.0);
            if (Status s = row.run(); !s)
                return s;
        }
        return {};
    }

    // Named people, each with one detected face on some photos, the first being the key face.
    Status writePeople(SqliteDatabase &db) {
        // Face keys count up from 1 in asset order through m_faceCount. Each person row gets its
        // face count and, when it has any face, its first face as key face.
        Result<SqliteStatement> face = db.prepare(
            u"INSERT INTO ZDETECTEDFACE (Z_PK, Z_ENT, Z_OPT, ZUUID, ZASSETFORFACE, ZPERSONFORFACE, ZCENTERX, "
            u"ZCENTERY, ZSIZE, ZQUALITY, ZHIDDEN, ZISINTRASH, ZMANUAL, ZSOURCEWIDTH, ZSOURCEHEIGHT) "
            u"VALUES (?1, ?2, 1, ?3, ?4, ?5, 0.5, 0.4, 0.1, 0.5, 0, 0, 0, 4032, 3024)");
        Result<SqliteStatement> person = db.prepare(
            u"INSERT INTO ZPERSON (Z_PK, Z_ENT, Z_OPT, ZPERSONUUID, ZFULLNAME, ZDISPLAYNAME, ZFACECOUNT, "
            u"ZKEYFACE, ZTYPE, ZVERIFIEDTYPE, ZMANUALORDER) VALUES (?1, ?2, 1, ?3, ?4, ?4, ?5, ?6, 0, 1, "
            u"?1)");
        if (!face)
            return face.error();
        if (!person)
            return person.error();
        QHash<int, QList<qint64>> faces; // person → face keys
        for (const SampleAsset &asset : std::as_const(m_assets)) {
            if (!asset.person)
                continue;
            SqliteStatement &row = face.value();
            row.bind(1, ++m_faceCount);
            row.bind(2, entityDetectedFace);
            row.bind(3, makeUuid(m_random));
            row.bind(4, asset.pk);
            row.bind(5, *asset.person);
            if (Status s = row.run(); !s)
                return s;
            faces[*asset.person].append(m_faceCount);
        }
        // Person keys 1 and 2 match personAnna and personBen.
        for (int pk = 1; pk <= int(std::size(personNames)); ++pk) {
            SqliteStatement &row = person.value();
            const QList<qint64> own = faces.value(pk);
            row.bind(1, pk);
            row.bind(2, entityPerson);
            row.bind(3, makeUuid(m_random));
            row.bind(4, QString::fromLatin1(personNames[pk - 1]));
            row.bind(5, qint64(own.size()));
            if (!own.isEmpty())
                row.bind(6, own.constFirst());
            if (Status s = row.run(); !s)
                return s;
        }
        return {};
    }

    // Keyword rows come first, then one join row per tag, linking the attributes row to the
    // keyword.
    Status writeKeywords(SqliteDatabase &db) {
        Result<SqliteStatement> keyword = db.prepare(
            u"INSERT INTO ZKEYWORD (Z_PK, Z_ENT, Z_OPT, ZTITLE, ZUUID) VALUES (?1, ?2, 1, ?3, ?4)");
        Result<SqliteStatement> tag =
            db.prepare(u"INSERT INTO Z_1KEYWORDS (Z_1ASSETATTRIBUTES, Z_40KEYWORDS) VALUES (?1, ?2)");
        if (!keyword)
            return keyword.error();
        if (!tag)
            return tag.error();
        for (int pk = 1; pk <= int(std::size(keywordTitles)); ++pk) {
            keyword.value().bind(1, pk);
            keyword.value().bind(2, entityKeyword);
            keyword.value().bind(3, QString::fromLatin1(keywordTitles[pk - 1]));
            keyword.value().bind(4, makeUuid(m_random));
            if (Status s = keyword.value().run(); !s)
                return s;
        }
        // An asset's attributes row has the asset's key.
        for (const SampleAsset &asset : std::as_const(m_assets)) {
            for (int pk : asset.keywords) {
                tag.value().bind(1, asset.pk);
                tag.value().bind(2, pk);
                if (Status s = tag.value().run(); !s)
                    return s;
            }
        }
        return {};
    }

    // The key comes from m_resourceCount, which also ends up as the resource entity's highest key;
    // remote availability is always 1.
    Status insertResource(SqliteStatement &row, const SampleAsset &asset, int type, int version, int recipe,
                          int subtype, qint64 size, int local, const QString &uti) {
        row.bind(1, ++m_resourceCount);
        row.bind(2, size);
        row.bind(3, subtype);
        row.bind(4, local);
        row.bind(5, recipe);
        row.bind(6, 1);
        row.bind(7, type);
        row.bind(8, version);
        row.bind(9, asset.pk);
        row.bind(10, uti);
        return row.run();
    }

    // Photos 5 and later keep a small stub of the old database beside Photos.sqlite.
    Status writeLegacyDatabaseStub() {
        // Written as a separate database file beside Photos.sqlite, outside the main transaction.
        Result<SqliteDatabase> opened = SqliteDatabase::open(
            SqliteDatabase::fileUri(m_bundle + QStringLiteral("/database/photos.db")), true);
        if (!opened)
            return opened.error();
        return opened.value().exec(
            u"PRAGMA journal_mode = DELETE;"
            u"CREATE TABLE LiGlobals (modelId INTEGER PRIMARY KEY, keyPath VARCHAR, value VARCHAR, blobValue "
            u"BLOB);"
            u"CREATE TABLE LiLibHistory (modelId INTEGER PRIMARY KEY, modDate TIMESTAMP, eventType VARCHAR, "
            u"metaSchemaVersion INTEGER, libraryVersion INTEGER, comment VARCHAR);"
            u"INSERT INTO LiGlobals (modelId, keyPath, value) VALUES (1, 'metaSchemaVersion', '3'), "
            u"(2, 'libraryVersion', '6000'), (3, 'libraryCompatibleBackToVersion', '6000');");
    }

    Status writeFiles(const SampleAsset &asset) {
        const QString root =
            m_bundle + (asset.local ? QStringLiteral("/originals/") : QStringLiteral("/orvane-icloud/"));
        for (qsizetype i = 0; i < asset.parts.size(); ++i) {
            const Part &part = asset.parts.at(i);
            if (Status s =
                    writeFile(root + asset.directory(), asset.fileName(part),
                              fileBytes(part.kind, part.size, m_options.seed ^ quint64(asset.pk * 31 + i)));
                !s)
                return s;
        }
        if (asset.renders.isEmpty())
            return {};
        // An edit: its renderings and its recipe, where Photos keeps them.
        const QString renders = m_bundle + QStringLiteral("/resources/renders/") + asset.directory();
        for (qsizetype i = 0; i < asset.renders.size(); ++i) {
            const Part &part = asset.renders.at(i);
            if (Status s =
                    writeFile(renders, asset.fileName(part),
                              fileBytes(part.kind, part.size, ~m_options.seed ^ quint64(asset.pk * 31 + i)));
                !s)
                return s;
        }
        // The edit description is named after the asset's UUID and sits beside its renderings.
        return writeFile(renders, asset.uuid + QStringLiteral(".plist"), adjustmentsPlist());
    }

    // Photos' adjustments file: XML, the edit itself compressed with raw deflate.
    QByteArray adjustmentsPlist() const {
        const QByteArray zlib = qCompress(QByteArrayLiteral(
            R"({"adjustments":[{"identifier":"Exposure","settings":{"inputExposure":0.35},"version":0}],)"
            R"("metadata":{"orientation":1},"version":1})"));
        // qCompress: a 4-byte length, a 2-byte zlib header, the deflate stream, a 4-byte checksum.
        const QByteArray deflate = zlib.mid(6, zlib.size() - 10);
        // The edit's timestamp is the newest date in ISO form.
        const QString stamp =
            QDateTime::fromMSecsSinceEpoch(m_newestMs + coreDataEpoch * 1000, Qt::UTC).toString(Qt::ISODate);
        return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                              "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                              "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                              "<plist version=\"1.0\">\n<dict>\n"
                              "\t<key>adjustmentBaseVersion</key>\n\t<integer>0</integer>\n"
                              "\t<key>adjustmentData</key>\n\t<data>%1</data>\n"
                              "\t<key>adjustmentEditorBundleID</key>\n\t<string>com.apple.Photos</string>\n"
                              "\t<key>adjustmentFormatIdentifier</key>\n\t<string>com.apple.photo</string>\n"
                              "\t<key>adjustmentFormatVersion</key>\n\t<string>1.5</string>\n"
                              "\t<key>adjustmentTimestamp</key>\n\t<date>%2</date>\n"
                              "</dict>\n</plist>\n")
            .arg(QString::fromLatin1(deflate.toBase64()), stamp)
            .toUtf8();
    }

    // A plain write that replaces any existing file; the folder is created first when it is
    // missing.
    static Status writeFile(const QString &folder, const QString &name, const QByteArray &bytes) {
        if (!QDir().mkpath(folder))
            return Error{QStringLiteral("Cannot create folder %1").arg(folder)};
        QFile file(folder + QLatin1Char('/') + name);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.flush())
            return Error{QStringLiteral("Cannot write %1: %2").arg(file.fileName(), file.errorString())};
        return {};
    }

    QString m_bundle;
    SampleLibraryOptions m_options;
    Random m_random;
    // The newest date in Core Data milliseconds, the base for every asset's age and every trash or
    // edit stamp.
    qint64 m_newestMs = 0;
    QList<SampleAlbum> m_albums;
    QList<SampleAsset> m_assets;
    QString m_burstUuid;
    QList<SampleMoment> m_moments;
    // Each counter holds the last key handed out and becomes that entity's highest key in
    // Z_PRIMARYKEY.
    qint64 m_resourceCount = 0;
    qint64 m_faceCount = 0;
    qint64 m_adjustmentCount = 0;
    // Album keys saved by makeAlbums for the membership rules in makeAsset.
    int m_family = 0;
    int m_holidays = 0;
    int m_bestOf = 0;
    int m_untitled = 0;
    int m_trashedAlbum = 0;
};

} // namespace

// The path is made absolute against the current folder and cleaned before any folder is created.
Status writeSampleLibrary(const QString &bundlePath, const SampleLibraryOptions &options) {
    Writer writer(QDir::cleanPath(QFileInfo(bundlePath).absoluteFilePath()), options);
    return writer.run();
}
