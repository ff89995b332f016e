#include "platform/ExportTemporaryFolder.h"

#include "platform/AppPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

QString exportTemporaryDirectory() {
    // Qt answers with an empty path when TMPDIR names a missing folder.
    const QString system = QDir::tempPath();
    const QFileInfo info(system);
    if (!system.isEmpty() && info.isDir() && info.isWritable())
        return system;
    const QString own = AppPaths::dataDirectory() + QStringLiteral("/tmp");
    if (QDir().mkpath(own))
        QFile::setPermissions(own, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return own;
}
