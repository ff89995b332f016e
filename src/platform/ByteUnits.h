#pragma once

// Bytes shown as gigabytes.
constexpr double bytesPerGB = 1073741824.0;
