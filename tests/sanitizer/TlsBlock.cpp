// A library whose thread-local block is handed out by __tls_get_addr, as libLLVM's is.
#include <cstddef>

namespace {
__attribute__((tls_model("global-dynamic"))) thread_local char block[24];  // small, as libLLVM's: its chunk has the smallest header
}

extern "C" __attribute__((visibility("default"))) char* TlsBlockOfThisThread() { return block; }
extern "C" __attribute__((visibility("default"))) size_t TlsBlockSize() { return sizeof block; }
