// Attributes of an exported graphics entry point. The entry points are built with
// optimisation and without instrumentation in every configuration, so that each one
// stays a pure tail call: load the interface, load its table, jump.
#ifndef DEMO3D_ENTRY_POINT_H
#define DEMO3D_ENTRY_POINT_H

#define DEMO3D_EXPORT __attribute__((visibility("default")))

#endif
