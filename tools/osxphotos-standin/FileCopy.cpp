/*
 * Copies one library file to its export path so that a partly written file never appears under
 * that name. stage opens the source and fills a StagedCopy in the target's folder, either an
 * O_TMPFILE file or a hidden, randomly named one, through copyContents. copyNew then names it only
 * if the name is free, while copyReplacing renames it over whatever is there. On failure the
 * StagedCopy destructor and descriptor close discard the staged data, and Interruption is polled
 * between chunks so Ctrl-C stops a long copy.
 */
#include "FileCopy.h"

#include "Interruption.h"
#include "OsError.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace FileCopy {

namespace {

// copy_file_range is asked for 64 MiB per call and the read fallback uses 1 MiB, so an
// interruption is noticed at least that often.
constexpr size_t copyChunk = 64 * 1024 * 1024;
constexpr size_t bufferSize = 1024 * 1024;

Error interrupted() {
    return Error(QStringLiteral("Interrupted"), EINTR);
}

// An open file descriptor that closes itself.
class Descriptor {
public:
    explicit Descriptor(int fd = -1)
        : m_fd(fd) {}
    Descriptor(Descriptor &&other) noexcept
        : m_fd(std::exchange(other.m_fd, -1)) {}
    // Swapping hands the old descriptor to `other`, whose destructor closes it.
    Descriptor &operator=(Descriptor &&other) noexcept {
        std::swap(m_fd, other.m_fd);
        return *this;
    }
    ~Descriptor() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    int get() const { return m_fd; }

private:
    int m_fd;
};

Status copyByReading(int from, int to, const QString &target) {
    std::vector<char> buffer(bufferSize);
    for (;;) {
        if (Interruption::requested())
            return interrupted();
        const ssize_t n = ::read(from, buffer.data(), buffer.size());
        // A read interrupted by a signal is retried; a zero-length read is the end of the source.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return osError(errno, target);
        if (n == 0)
            return {};
        if (Status written = writeAll(to, QByteArray::fromRawData(buffer.data(), n), target); !written)
            return written;
    }
}

// Shares the blocks where the file system can (reflink), lets the kernel copy
// where it can, and reads and writes otherwise.
Status copyContents(int from, int to, const QString &target) {
    // A reflink clones the whole file at once; on failure nothing was written and both file
    // offsets are still 0.
    if (::ioctl(to, FICLONE, from) == 0)
        return {};
    bool kernelCopies = true;
    while (kernelCopies) {
        if (Interruption::requested())
            return interrupted();
        const ssize_t n = ::copy_file_range(from, nullptr, to, nullptr, copyChunk, 0);
        if (n == 0)
            return {};
        if (n > 0)
            continue;
        if (errno == EINTR)
            continue;
        // EXDEV, EINVAL, EOPNOTSUPP and ENOSYS mean the kernel cannot copy between these files;
        // any other error ends the copy.
        if (errno != EXDEV && errno != EINVAL && errno != EOPNOTSUPP && errno != ENOSYS)
            return osError(errno, target);
        kernelCopies = false; // the offsets moved with what was copied: reading goes on from there
    }
    return copyByReading(from, to, target);
}

QByteArray hiddenTemporaryName(const QString &folder) {
    // 64 random bits become 16 zero-padded hex digits; the leading dot hides the file from
    // ordinary listings.
    return QFile::encodeName(folder +
                             QStringLiteral("/.osxphotos-standin-%1.tmp")
                                 .arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0')));
}

// The copy before it has its name: an unnamed file, or a hidden temporary one that
// is removed unless it was renamed.
class StagedCopy {
public:
    StagedCopy() = default;
    StagedCopy(StagedCopy &&other) noexcept
        : m_fd(std::move(other.m_fd))
        , m_temporary(std::exchange(other.m_temporary, {})) {}
    StagedCopy(const StagedCopy &) = delete;
    StagedCopy &operator=(const StagedCopy &) = delete;
    ~StagedCopy() {
        if (!m_temporary.isEmpty())
            ::unlink(m_temporary.constData());
    }

    static Result<StagedCopy> create(const QString &folder, Staging staging, const QString &target) {
        StagedCopy staged;
        if (staging == Staging::Unnamed) {
            staged.m_fd = Descriptor(
                ::open(QFile::encodeName(folder).constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666));
            if (staged.m_fd.get() >= 0)
                return staged;
            // EOPNOTSUPP, EISDIR and EINVAL mean the file system or kernel offers no O_TMPFILE, so
            // a named temporary is tried instead.
            if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
                return osError(errno, target);
        }
        for (;;) {
            const QByteArray name = hiddenTemporaryName(folder);
            staged.m_fd = Descriptor(::open(name.constData(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666));
            if (staged.m_fd.get() >= 0) {
                staged.m_temporary = name;
                return staged;
            }
            // Only a clash with an existing name draws a new random name; other errors are
            // reported against the target, not the temporary.
            if (errno != EEXIST)
                return osError(errno, target);
        }
    }

    int fd() const { return m_fd.get(); }

    // Gives the copy its name unless the name is taken.
    Status publishNew(const QString &target) {
        const QByteArray name = QFile::encodeName(target);
        if (m_temporary.isEmpty()) {
            // linkat through /proc/self/fd gives the unnamed file its first name, failing with
            // EEXIST rather than replacing an existing file.
            if (::linkat(AT_FDCWD, procPath().constData(), AT_FDCWD, name.constData(), AT_SYMLINK_FOLLOW) !=
                0)
                return osError(errno, target);
            return {};
        }
        if (::renameat2(AT_FDCWD, m_temporary.constData(), AT_FDCWD, name.constData(), RENAME_NOREPLACE) ==
            0) {
            m_temporary.clear();
            return {};
        }
        // EINVAL or ENOSYS means RENAME_NOREPLACE is unsupported; after the link below m_temporary
        // is still set, so the destructor removes the hidden name and only the target remains.
        if (errno != EINVAL && errno != ENOSYS)
            return osError(errno, target);
        // No renameat2 here: a hard link refuses an existing name just the same.
        if (::link(m_temporary.constData(), name.constData()) != 0)
            return osError(errno, target);
        return {};
    }

    // Puts the copy in place of what is at `target`.
    Status publishReplacing(const QString &target) {
        if (m_temporary.isEmpty()) {
            // rename(2) needs a name to move: give the unnamed file a hidden one first.
            const QByteArray name = hiddenTemporaryName(QFileInfo(target).path());
            if (::linkat(AT_FDCWD, procPath().constData(), AT_FDCWD, name.constData(), AT_SYMLINK_FOLLOW) !=
                0)
                return osError(errno, target);
            m_temporary = name;
        }
        // rename replaces the target in one step, so readers see either the old file or the whole
        // new one.
        if (::rename(m_temporary.constData(), QFile::encodeName(target).constData()) != 0)
            return osError(errno, target);
        m_temporary.clear();
        return {};
    }

private:
    QByteArray procPath() const { return "/proc/self/fd/" + QByteArray::number(m_fd.get()); }

    Descriptor m_fd;
    QByteArray m_temporary;
};

Result<StagedCopy> stage(const QString &source, const QString &target, Staging staging) {
    const Descriptor from(::open(QFile::encodeName(source).constData(), O_RDONLY | O_CLOEXEC));
    if (from.get() < 0)
        return osError(errno, source);
    // Staging in the target's own folder keeps the later link or rename on one file system.
    Result<StagedCopy> staged = StagedCopy::create(QFileInfo(target).path(), staging, target);
    if (!staged)
        return staged;
    if (Status copied = copyContents(from.get(), staged.value().fd(), target); !copied)
        return copied.error();
    return staged;
}

} // namespace

Status copyNew(const QString &source, const QString &target, Staging staging) {
    Result<StagedCopy> staged = stage(source, target, staging);
    if (!staged)
        return staged.error();
    return staged.value().publishNew(target);
}

Status copyReplacing(const QString &source, const QString &target, Staging staging) {
    Result<StagedCopy> staged = stage(source, target, staging);
    if (!staged)
        return staged.error();
    return staged.value().publishReplacing(target);
}

void syncFileSystem(const QString &path) {
    const Descriptor fd(::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // Failures to open or sync are ignored; syncfs flushes every pending write on that file
    // system, not only this folder's.
    if (fd.get() >= 0)
        ::syncfs(fd.get());
}

} // namespace FileCopy
