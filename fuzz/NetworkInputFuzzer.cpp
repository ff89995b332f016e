// What arrives over the network: a request at the OAuth callback listener from anything
// on this machine, and the answers of Google's token, upload and batch-create endpoints
// and of the account service. The first byte picks which.
#include "account/AuthModels.h"
#include "google/CallbackRequest.h"
#include "google/GoogleAnswers.h"

#include <QByteArray>

#include <cstdint>
#include <tuple>

namespace {

// The most of a request head the listener reads.
constexpr qsizetype maxRequestHead = 16 * 1024;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size == 0)
        return 0;
    const QByteArray body(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    const HttpResponse answer{200, body};
    switch (data[0] % 7) {
    case 0:
        readCallbackRequest(body.left(maxRequestHead));
        break;
    case 1:
        std::ignore = readTokenAnswer(answer, GoogleError::TokenExchangeFailed);
        break;
    case 2:
        std::ignore = readUploadToken(answer);
        break;
    case 3:
        std::ignore = readBatchCreateAnswer(answer);
        break;
    case 4:
        decodeUserInfo(body);
        break;
    case 5:
        decodeAuthResponse(body);
        break;
    default:
        decodeAuthError(body);
        break;
    }
    return 0;
}
