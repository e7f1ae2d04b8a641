// DEMO3D_LEAK_CHECKED is defined in builds that run under LeakSanitizer (every
// AddressSanitizer build), where the handset keeps some third-party state reachable.
#ifndef DEMO3D_HOST_LEAK_CHECKED_H
#define DEMO3D_HOST_LEAK_CHECKED_H

#if defined(__SANITIZE_ADDRESS__)
#define DEMO3D_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define DEMO3D_LEAK_CHECKED 1
#endif
#endif

#endif
