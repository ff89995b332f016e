#include "platform/FileDigest.h"

#include <QFile>

#include <openssl/evp.h>

#include <fcntl.h>

#include <memory>
#include <vector>

namespace {

// Large enough that the per-read cost disappears beside the hashing, small enough to
// keep memory flat whatever the file sizes.
constexpr qint64 blockSize = 1 << 20;

struct DigestContextDeleter {
    void operator()(EVP_MD_CTX *context) const { EVP_MD_CTX_free(context); }
};

} // namespace

Result<QString> sha256OfFile(const QString &path, const DigestHooks &hooks) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return Error(QStringLiteral("cannot read %1: %2").arg(path, file.errorString()));
    // One pass from start to end: let the kernel read well ahead.
    ::posix_fadvise(file.handle(), 0, 0, POSIX_FADV_SEQUENTIAL);

    std::unique_ptr<EVP_MD_CTX, DigestContextDeleter> context(EVP_MD_CTX_new());
    if (!context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1)
        return Error(QStringLiteral("SHA-256 is not available"));
    std::vector<char> block(blockSize);
    for (;;) {
        if (hooks.cancelled && hooks.cancelled())
            return Error(QStringLiteral("stopped"));
        const qint64 n = file.read(block.data(), blockSize);
        if (n < 0)
            return Error(QStringLiteral("cannot read %1: %2").arg(path, file.errorString()));
        if (n == 0)
            break;
        EVP_DigestUpdate(context.get(), block.data(), size_t(n));
        if (hooks.progress)
            hooks.progress(n);
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(context.get(), digest, &length);
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(digest), int(length)).toHex());
}
