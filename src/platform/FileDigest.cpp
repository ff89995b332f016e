#include "platform/FileDigest.h"

#include <QFile>

#include <openssl/evp.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <future>
#include <memory>
#include <vector>

namespace {

// Large enough that the per-read cost disappears beside the hashing, small enough to
// keep memory flat whatever the file sizes.
constexpr qint64 blockSize = 1 << 20;
constexpr qint64 largeFile = 16 * blockSize;

struct DigestContextDeleter {
    void operator()(EVP_MD_CTX *context) const { EVP_MD_CTX_free(context); }
};

// The next block of the file, or -1 with errno set.
qint64 readBlock(int fd, std::vector<char> &block) {
    qint64 filled = 0;
    while (filled < qint64(block.size())) {
        const ssize_t n = ::read(fd, block.data() + filled, block.size() - size_t(filled));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        filled += n;
    }
    return filled;
}

} // namespace

Result<QString> sha256OfFile(const QString &path, const DigestHooks &hooks) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return Error(QStringLiteral("cannot read %1: %2").arg(path, file.errorString()));
    const int fd = file.handle();
    // One pass from start to end: let the kernel read well ahead.
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);

    std::unique_ptr<EVP_MD_CTX, DigestContextDeleter> context(EVP_MD_CTX_new());
    if (!context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1)
        return Error(QStringLiteral("SHA-256 is not available"));
    const auto unreadable = [&path] {
        return Error(
            QStringLiteral("cannot read %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno))));
    };

    // In a large file, the next block is read while one is hashed, so the disk and the CPU
    // work at once; small files are many, and read side by side by the caller instead.
    const bool readAhead = file.size() > largeFile;
    std::vector<char> current(blockSize);
    std::vector<char> next(blockSize);
    qint64 n = readBlock(fd, current);
    while (n > 0) {
        if (hooks.cancelled && hooks.cancelled())
            return Error(QStringLiteral("stopped"));
        std::future<qint64> reading =
            std::async(readAhead ? std::launch::async : std::launch::deferred, readBlock, fd, std::ref(next));
        EVP_DigestUpdate(context.get(), current.data(), size_t(n));
        if (hooks.progress)
            hooks.progress(n);
        n = reading.get();
        std::swap(current, next);
    }
    if (n < 0)
        return unreadable();
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(context.get(), digest, &length);
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(digest), int(length)).toHex());
}
