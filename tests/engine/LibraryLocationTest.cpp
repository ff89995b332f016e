/*
 * Checks photosLibraryPath, which picks the library to open from the ov.photosLibraryPath setting.
 * Each row first creates three things in the home folder: the default library under Pictures, a
 * second library, and a regular file named like a library. The Config override is set only when a
 * name is given. Expected paths are relative to home, and each error's %1 stands for the home
 * folder.
 */
#include "support/TestEnvironment.h"

#include "engine/LibraryLocation.h"
#include "platform/Config.h"

#include <QDir>
#include <QFile>

// A library the user names is used or refused, never swapped for the default one.
class LibraryLocationTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleanup();
    void choice_data();
    void choice();
};

void LibraryLocationTest::cleanup() {
    Config::clearOverrides();
}

void LibraryLocationTest::choice_data() {
    QTest::addColumn<QString>("named"); // relative to the home folder; empty for none
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("error");
    QTest::newRow("named and there") << "Other.photoslibrary"
                                     << "Other.photoslibrary"
                                     << "";
    // The default library exists in this row, yet the result is still an error.
    QTest::newRow("named but missing, default present") << "Missing.photoslibrary"
                                                        << ""
                                                        << "no Photos library at %1/Missing.photoslibrary";
    QTest::newRow("named but a file") << "file.photoslibrary"
                                      << ""
                                      << "%1/file.photoslibrary is a file, not a Photos library";
    // With no override, the default under Pictures is returned.
    QTest::newRow("nothing named") << ""
                                   << "Pictures/Photos Library.photoslibrary"
                                   << "";
}

void LibraryLocationTest::choice() {
    QFETCH(QString, named);
    QFETCH(QString, chosen);
    QFETCH(QString, error);
    const QString home = QDir::homePath();
    QDir(home).mkpath(QStringLiteral("Pictures/Photos Library.photoslibrary"));
    QDir(home).mkpath(QStringLiteral("Other.photoslibrary"));
    QFile(home + QStringLiteral("/file.photoslibrary")).open(QIODevice::WriteOnly);
    // The override goes through Config, which cleanup clears, so each row starts with nothing
    // named.
    if (!named.isEmpty())
        Config::setOverride(QStringLiteral("ov.photosLibraryPath"), home + QLatin1Char('/') + named);

    // The Result holds either the chosen path or an error whose message is compared.
    const Result<QString> path = photosLibraryPath();
    if (error.isEmpty()) {
        QVERIFY(path.ok());
        QCOMPARE(*path, home + QLatin1Char('/') + chosen);
    } else {
        QVERIFY(!path.ok());
        QCOMPARE(path.error().message, error.arg(home));
    }
}

ORVANE_TEST_MAIN(LibraryLocationTest)
#include "LibraryLocationTest.moc"
