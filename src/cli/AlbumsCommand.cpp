/*
 * Lists a Photos library's albums after opening a session and obtaining access, either one id and
 * title per line or as a JSON object under "albums".
 */
#include "cli/CliSession.h"
#include "cli/Commands.h"
#include "cli/Console.h"
#include "cli/JsonOutput.h"
#include "platform/PhotosLibraryReader.h"

#include <QJsonArray>

QCoro::Task<int> runAlbumsCommand(QStringList arguments) {
    QCommandLineParser parser;
    parser.addOptions({
        {QStringLiteral("library"), QStringLiteral("Photos library to read."), QStringLiteral("PATH")},
        {QStringLiteral("json"), QStringLiteral("Print the list as JSON.")},
    });
    if (!parseArguments(parser, arguments))
        co_return ExitUsage;
    // Exits with the session's own error message when the library cannot be opened.
    Result<std::unique_ptr<CliSession>> session = openSession(parser);
    if (!session) {
        Console::error(session.error().message);
        co_return ExitFailure;
    }
    CliSession &s = *session.value();
    const Authorization access = co_await s.library->requestAuthorization(AccessLevel::ReadWrite);
    if (!access.granted()) {
        // A denial without a reason gets a generic message.
        Console::error(access.reason.isEmpty() ? QStringLiteral("Photos access denied") : access.reason);
        co_return ExitFailure;
    }
    // Awaited, so availableAlbums reflects the loaded list.
    co_await s.engine->loadAlbums();

    const AlbumList albums = s.engine->availableAlbums();
    if (parser.isSet(QStringLiteral("json"))) {
        QJsonArray list;
        for (const AlbumInfo &album : albums)
            list.append(
                QJsonObject{{QStringLiteral("id"), album.id}, {QStringLiteral("title"), album.title}});
        JsonOutput::print(QJsonObject{{QStringLiteral("albums"), list}});
    } else {
        // A tab separates id and title, so titles with spaces stay splittable.
        for (const AlbumInfo &album : albums)
            Console::out(album.id + QLatin1Char('\t') + album.title + QLatin1Char('\n'));
    }
    co_return ExitOk;
}
