#pragma once

#include <functional>

class QObject;

// How a waiting step learns of a stop request: it hands in the object its wait lives in and
// what to do, and is called back (in that object's thread) whenever a stop is requested
// while that object exists.
using StopHook = std::function<void(QObject *receiver, std::function<void()> onStop)>;
