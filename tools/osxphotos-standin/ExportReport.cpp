/*
 * Builds the JSON report one row at a time. reportRowJson formats a row with four-space
 * indentation and a fixed member order. ExportReport writes "[" on open, comma-separated rows on
 * each append and "]" on close, straight to a raw descriptor with no buffering of its own. Open
 * must come first, and close ends the file.
 */
#include "ExportReport.h"

#include "OsError.h"
#include "PythonJson.h"

#include <QByteArrayList>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

namespace {

QByteArray member(const char *name, const QString &value) {
    return "    \"" + QByteArray(name) + "\": " + PythonJson::string(value);
}

QByteArray member(const char *name, bool value) {
    return "    \"" + QByteArray(name) + "\": " + (value ? "true" : "false");
}

} // namespace

QByteArray reportRowJson(const ReportRow &row) {
    // One empty string serves every text member the row has no value for, so each prints as "".
    const QString none;
    const QByteArrayList members{
        member("datetime", row.datetime),
        member("filename", row.filename),
        member("exported", row.exported),
        member("new", row.isNew),
        member("updated", row.updated),
        member("skipped", row.skipped),
        member("exif_updated", false),
        member("touched", false),
        member("converted_to_jpeg", false),
        member("sidecar_xmp", false),
        member("sidecar_json", false),
        member("sidecar_exiftool", false),
        member("missing", row.missing),
        member("error", row.error),
        member("exiftool_warning", none),
        member("exiftool_error", none),
        member("extended_attributes_written", false),
        member("extended_attributes_skipped", false),
        member("cleanup_deleted_file", false),
        member("cleanup_deleted_directory", false),
        member("exported_album", none),
        member("sidecar_user", false),
        member("sidecar_user_error", none),
        member("user_written", false),
        member("user_skipped", false),
        member("user_error", none),
    };
    return "{\n" + members.join(",\n") + "\n}";
}

ExportReport::~ExportReport() {
    if (m_fd >= 0)
        ::close(m_fd);
}

Status ExportReport::open(const QString &path) {
    m_path = path;
    // O_TRUNC empties any report left by an earlier run; the process umask narrows the 0666 mode.
    m_fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (m_fd < 0)
        return osError(errno, path);
    return writeAll(m_fd, "[", m_path);
}

Status ExportReport::append(const QList<ReportRow> &rows) {
    QByteArray text;
    for (const ReportRow &row : rows) {
        // m_hasRows persists across calls, so a comma goes before every row but the first of the
        // file, even when rows arrive in separate appends.
        if (std::exchange(m_hasRows, true))
            text.append(",\n");
        text.append(reportRowJson(row));
    }
    return writeAll(m_fd, text, m_path);
}

Status ExportReport::close() {
    // The descriptor is closed and set to -1 even when writing "]" fails, so the destructor never
    // closes it twice and isOpen turns false.
    const Status written = writeAll(m_fd, "]", m_path);
    ::close(std::exchange(m_fd, -1));
    return written;
}
