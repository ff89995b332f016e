#pragma once

#include "platform/Error.h"

// Failures of the Google connection that callers see by name.
enum class GoogleError { NotAuthenticated, TokenExchangeFailed, TokenRefreshFailed };

// The error value, with its description for the user and domain "GoogleError".
Error googleError(GoogleError kind);
