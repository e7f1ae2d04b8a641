// The handset's clock marks the applet's thread as waiting while it sleeps, for the
// --stats sampler (host/platform/GlAccounting). The page has no sampler and never sleeps
// in the clock, but the shared clock names the mark, so the page keeps one; the rest of
// GlAccounting wraps Mesa's functions and stays in the handset.
#include "GlAccounting.h"

std::atomic<GlAccounting::Where> GlAccounting::where{GlAccounting::Where::Handset};
