// What the window does when its X server goes away (the server ends, the forwarded
// connection drops): Xlib's own answer is to print a line and exit behind the handset's
// back, leaving its recording, key log and temporary files as they were. Watching hands
// that moment to the handset instead. It also keeps a wake-up event that SDL sends to a
// window just closed from ending a finished run. Apart from SdlWindow.cpp because Xlib's header
// defines names (None, KeyPress) that the handset's own code uses.
#ifndef DEMO3D_HOST_X_CONNECTION_WATCH_H
#define DEMO3D_HOST_X_CONNECTION_WATCH_H

#include <functional>

class XConnectionWatch {
public:
    // From now on a lost connection to any X display calls lost, which must not return
    // (Xlib cannot go on); if it does, the handset's temporary files are removed and the
    // process exits 1. From now on too a BadWindow answering an event sent to a window is
    // ignored; other protocol errors go to the handler set before. False when this handset
    // was built without Xlib.
    static bool Start(std::function<void()> lost);
};

#endif
