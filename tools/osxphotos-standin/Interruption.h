#pragma once

// Ctrl-C: osxphotos stops at once (a KeyboardInterrupt) but still closes its report
// and database. We note the signal and stop at the next safe point. SIGTERM keeps
// its default action, as in osxphotos: immediate death.
namespace Interruption {

void install();
bool requested();

} // namespace Interruption
