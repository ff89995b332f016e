/*
 * Replays osxphotos's library-reading stages from a fixed table, in order. Each entry holds the
 * stage's announcement line, the tables it queries and the first Photos version that runs it.
 * readLibraryStages prints each applicable line and warns, through logWarning in Python logging's
 * layout, when a stage needs the search index and it is absent. It stops at the first stage whose
 * table the library lacks and returns that table's name.
 */
#include "LibraryStages.h"

#include "ToolOutput.h"

#include <QDateTime>
#include <QFileInfo>
#include <QStringList>

namespace {

// A stage that leaves the later fields at their defaults runs from Photos 5 and needs only
// `tables`.
struct Stage {
    const char *line;
    QStringList tables;
    int fromPhotosVersion = 5;
    // Photos 5 and 6 name uniform types in a table of their own.
    QStringList tablesBeforePhotos7 = {};
    // Photo labels come from the search index Photos keeps on a Mac; without it
    // osxphotos logs a warning and goes on.
    bool readsSearchIndex = false;
};

const QList<Stage> &stages() {
    // Built once, on the first call; the order here is the order in which lines print and tables
    // are checked.
    static const QList<Stage> list{
        {"Processing persons in photos.", {QStringLiteral("ZPERSON"), QStringLiteral("ZDETECTEDFACE")}},
        {"Processing detected faces in photos.", {}},
        {"Processing albums.", {QStringLiteral("ZGENERICALBUM")}},
        {"Processing keywords.", {QStringLiteral("ZKEYWORD"), QStringLiteral("Z_1KEYWORDS")}},
        {"Processing photo details.",
         {QStringLiteral("ZADDITIONALASSETATTRIBUTES"), QStringLiteral("ZFILESYSTEMVOLUME"),
          QStringLiteral("ZASSETDESCRIPTION"), QStringLiteral("ZINTERNALRESOURCE"),
          QStringLiteral("ZCLOUDMASTER"), QStringLiteral("ZFILESYSTEMBOOKMARK")},
         5,
         {QStringLiteral("ZUNIFORMTYPEIDENTIFIER")}},
        {"Processing import sessions.", {}},
        {"Processing additional photo details.", {QStringLiteral("ZUNMANAGEDADJUSTMENT")}},
        {"Processing face details.", {}},
        {"Processing photo labels.", {}, 5, {}, true},
        {"Processing EXIF details.", {QStringLiteral("ZEXTENDEDATTRIBUTES")}},
        {"Processing computed aesthetic scores.", {QStringLiteral("ZCOMPUTEDASSETATTRIBUTES")}},
        {"Processing comments and likes for shared photos.",
         {QStringLiteral("ZCLOUDSHAREDCOMMENT"), QStringLiteral("ZCLOUDSHAREDALBUMINVITATIONRECORD")}},
        {"Processing moments.", {QStringLiteral("ZMOMENT")}},
        {"Processing syndication info.", {}, 7},
        {"Processing shared iCloud library info", {}, 8},
    };
    return list;
}

} // namespace

// A line of Python's logging as osxphotos configures it.
void logWarning(const QString &source, int line, const QString &message) {
    // The time puts a comma before the milliseconds, as Python logging's default asctime does, and
    // the source file and line fill the slots osxphotos's format gives them.
    ToolOutput::toStderr(
        QStringLiteral("%1 - root - WARNING - %2 - %3 - %4")
            .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss,zzz")), source,
                 QString::number(line), message));
}

std::optional<QString> readLibraryStages(const QString &library, const QSet<QString> &tables,
                                         int photosVersion) {
    for (const Stage &stage : stages()) {
        if (photosVersion < stage.fromPhotosVersion)
            continue;
        // The line prints before the tables are checked, so the stage whose query would fail is
        // still announced.
        ToolOutput::verbose(QString::fromLatin1(stage.line));
        const QString searchIndex = library + QStringLiteral("/database/search/psi.sqlite");
        if (stage.readsSearchIndex && !QFileInfo::exists(searchIndex))
            logWarning(QStringLiteral("_photosdb_process_searchinfo.py"), 69,
                       QStringLiteral("could not find search db: ") + searchIndex);
        // Only Photos 5 and 6 add the extra tables; for example, version 6 without
        // ZUNIFORMTYPEIDENTIFIER returns that name right after "Processing photo details.".
        const QStringList needed =
            stage.tables + (photosVersion < 7 ? stage.tablesBeforePhotos7 : QStringList());
        for (const QString &table : needed) {
            if (!tables.contains(table))
                return table;
        }
    }
    // Every applicable stage found its tables.
    return std::nullopt;
}
