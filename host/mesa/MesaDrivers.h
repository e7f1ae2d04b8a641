// Mesa unloads its driver when the display is terminated, and what the driver still
// holds then looks leaked, with no library left to name it by. Under the leak checker the
// loaded drivers stay resident, so their memory stays reachable.
#ifndef DEMO3D_HOST_MESA_DRIVERS_H
#define DEMO3D_HOST_MESA_DRIVERS_H

// After eglInitialize, once the driver is loaded; does nothing outside the leak checker.
void KeepMesaDriversLoaded();

#endif
