/*
 * Maps the type values a Photos library stores, including compact numbers, to uniform type
 * identifiers, and maps those identifiers to file extensions. Each function uses a fixed table
 * that is built once, on its first call. A value that is not in a table gives an empty string.
 */
#include "platform/UniformTypes.h"

#include <QHash>

namespace UniformTypes {

QString fromCompact(const QString &compact) {
    // A value with a dot is already an identifier and is returned as it is, e.g. "public.png".
    if (compact.contains(QLatin1Char('.')))
        return compact;
    // The numbers seen in libraries of Photos 8 and 9, checked against the files.
    static const QHash<QString, QString> numbers{
        {QStringLiteral("1"), QStringLiteral("public.jpeg")},
        {QStringLiteral("3"), QStringLiteral("public.heic")},
        {QStringLiteral("8"), QStringLiteral("public.tiff")},
        {QStringLiteral("9"), QStringLiteral("com.adobe.raw-image")},
        {QStringLiteral("11"), QStringLiteral("com.canon.cr2-raw-image")},
    };
    // A number not in the table, such as "2", gives an empty string through QHash's default value.
    return numbers.value(compact);
}

QString preferredExtension(const QString &uti) {
    // A function-local static, so the table is built once, on the first call, even with several
    // threads.
    static const QHash<QString, QString> extensions{
        {QStringLiteral("public.jpeg"), QStringLiteral("jpeg")},
        {QStringLiteral("public.heic"), QStringLiteral("heic")},
        {QStringLiteral("public.heif"), QStringLiteral("heif")},
        {QStringLiteral("public.png"), QStringLiteral("png")},
        {QStringLiteral("public.tiff"), QStringLiteral("tiff")},
        {QStringLiteral("com.compuserve.gif"), QStringLiteral("gif")},
        {QStringLiteral("com.microsoft.bmp"), QStringLiteral("bmp")},
        {QStringLiteral("com.adobe.raw-image"), QStringLiteral("dng")},
        {QStringLiteral("com.canon.cr2-raw-image"), QStringLiteral("cr2")},
        {QStringLiteral("com.canon.cr3-raw-image"), QStringLiteral("cr3")},
        {QStringLiteral("com.canon.crw-raw-image"), QStringLiteral("crw")},
        {QStringLiteral("com.nikon.raw-image"), QStringLiteral("nef")},
        {QStringLiteral("com.nikon.nrw-raw-image"), QStringLiteral("nrw")},
        {QStringLiteral("com.sony.arw-raw-image"), QStringLiteral("arw")},
        {QStringLiteral("com.fuji.raw-image"), QStringLiteral("raf")},
        {QStringLiteral("com.olympus.raw-image"), QStringLiteral("orf")},
        {QStringLiteral("com.olympus.or-raw-image"), QStringLiteral("orf")},
        {QStringLiteral("com.panasonic.rw2-raw-image"), QStringLiteral("rw2")},
        {QStringLiteral("com.pentax.raw-image"), QStringLiteral("pef")},
        {QStringLiteral("com.apple.quicktime-movie"), QStringLiteral("mov")},
        {QStringLiteral("public.mpeg-4"), QStringLiteral("mp4")},
        {QStringLiteral("com.apple.m4v-video"), QStringLiteral("m4v")},
        {QStringLiteral("public.avi"), QStringLiteral("avi")},
        {QStringLiteral("public.3gpp"), QStringLiteral("3gp")},
    };
    // The lookup is exact and case-sensitive ("PUBLIC.JPEG" gives empty). Two Olympus identifiers
    // share "orf", so the table cannot be turned around to map extensions back to types.
    return extensions.value(uti);
}

} // namespace UniformTypes
