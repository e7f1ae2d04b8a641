/*
 * The contract between the handset platform and an applet module: interface objects,
 * their function tables, the module-wide helper table, the timer callback record, and
 * the class, interface, event and key identifiers both sides use. C-compatible, because
 * the two sides are separate binaries that share nothing else.
 *
 * Every interface object begins with a pointer to its function table; every table begins
 * with add-reference, release and query-interface, each taking the object itself.
 * Functions report 0 for success unless stated otherwise.
 */
#ifndef DEMO3D_PLATFORM_CONTRACT_H
#define DEMO3D_PLATFORM_CONTRACT_H

#include <stddef.h>
#include <stdint.h>

#include "EglFunctions.h"
#include "GlFunctions.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef uint32_t PlatformClassId;
typedef uint32_t PlatformInterfaceId;

/* Class identifiers served by the shell's create-instance. */
#define PLATFORM_CLASS_DEMO3D_APPLET 0x0101BEBFu
#define PLATFORM_CLASS_GL 0x01014BC3u
#define PLATFORM_CLASS_EGL 0x01014BC4u
#define PLATFORM_CLASS_FILE_MANAGER 0x01001003u
#define PLATFORM_CLASS_DISPLAY 0x0100100Fu

/* Interface identifiers for query-interface. */
#define PLATFORM_INTERFACE_NATIVE_WINDOW 0x01001045u

/* Results. */
#define PLATFORM_SUCCESS 0
#define PLATFORM_FAILURE 1
#define PLATFORM_NO_CLASS 2
#define PLATFORM_NO_MEMORY 3

/* Application events (code, then the word and double-word parameters). */
#define PLATFORM_EVENT_APP_START 0x0000u
#define PLATFORM_EVENT_APP_STOP 0x0001u
#define PLATFORM_EVENT_APP_SUSPEND 0x0002u
#define PLATFORM_EVENT_APP_RESUME 0x0003u
#define PLATFORM_EVENT_KEY 0x0100u
#define PLATFORM_EVENT_KEY_PRESS 0x0101u
#define PLATFORM_EVENT_KEY_RELEASE 0x0102u

/* Virtual key codes, delivered as the word parameter of key events. */
#define PLATFORM_KEY_1 0xE022u
#define PLATFORM_KEY_2 0xE023u
#define PLATFORM_KEY_3 0xE024u
#define PLATFORM_KEY_4 0xE025u
#define PLATFORM_KEY_5 0xE026u
#define PLATFORM_KEY_6 0xE027u
#define PLATFORM_KEY_7 0xE028u
#define PLATFORM_KEY_8 0xE029u
#define PLATFORM_KEY_9 0xE02Au
#define PLATFORM_KEY_STAR 0xE02Bu
#define PLATFORM_KEY_0 0xE02Cu
#define PLATFORM_KEY_POUND 0xE02Du
#define PLATFORM_KEY_UP 0xE031u
#define PLATFORM_KEY_DOWN 0xE032u
#define PLATFORM_KEY_LEFT 0xE033u
#define PLATFORM_KEY_RIGHT 0xE034u
#define PLATFORM_KEY_SELECT 0xE035u

/* File open modes. */
#define PLATFORM_FILE_READ 1

#define PLATFORM_INTERFACE_BASE(Self)                    \
    uint32_t (*AddRef)(Self * self);                     \
    uint32_t (*Release)(Self * self);                    \
    int (*QueryInterface)(Self * self, PlatformInterfaceId id, void** out)

/* Any interface: only the common base is known. */
typedef struct PlatformInterface PlatformInterface;
typedef struct PlatformInterfaceTable {
    PLATFORM_INTERFACE_BASE(PlatformInterface);
} PlatformInterfaceTable;
struct PlatformInterface {
    const PlatformInterfaceTable* table;
};

/* Timer callback record: seven pointer-sized fields. The owner zero-fills it, sets the
 * notify function and data, and arms it with the shell. While armed, the platform sets
 * the cancel function and data; calling the cancel function with the record disarms it
 * and clears both fields again. */
typedef struct PlatformCallback PlatformCallback;
typedef void (*PlatformNotifyFunction)(void* data);
typedef void (*PlatformCancelFunction)(PlatformCallback* record);
struct PlatformCallback {
    PlatformCallback* next;
    void* platformContext;
    PlatformCancelFunction cancelFunction;
    void* cancelData;
    PlatformNotifyFunction notifyFunction;
    void* notifyData;
    void* reserved;
};

/* Module-wide helper functions, handed to the module when it is loaded. */
typedef struct PlatformHelpers {
    void (*FillMemory)(void* destination, int byteValue, size_t count);
    void (*CopyMemory)(void* destination, const void* source, size_t count); /* overlap-safe */
    void* (*Allocate)(uint32_t byteCount);                                    /* block or null */
    void* (*TagAllocation)(void* block, const char* unitName, int line);      /* returns block */
    void (*Free)(void* block);                                                /* null is harmless */
    void (*RandomBytes)(void* buffer, int count);
    uint32_t (*Uptime)(void); /* milliseconds */
} PlatformHelpers;

typedef struct PlatformShell PlatformShell;
typedef struct PlatformShellTable {
    PLATFORM_INTERFACE_BASE(PlatformShell);
    int (*CreateInstance)(PlatformShell* self, PlatformClassId classId, void** out);
    int (*ArmTimer)(PlatformShell* self, int32_t delayMs, PlatformCallback* record);
} PlatformShellTable;
struct PlatformShell {
    const PlatformShellTable* table;
};

typedef struct PlatformBitmapInfo {
    uint32_t width;
    uint32_t height;
    uint32_t depth;
} PlatformBitmapInfo;

typedef struct PlatformBitmap PlatformBitmap;
typedef struct PlatformBitmapTable {
    PLATFORM_INTERFACE_BASE(PlatformBitmap);
    int (*GetInfo)(PlatformBitmap* self, PlatformBitmapInfo* out, int size);
} PlatformBitmapTable;
struct PlatformBitmap {
    const PlatformBitmapTable* table;
};

typedef struct PlatformDisplay PlatformDisplay;
typedef struct PlatformDisplayTable {
    PLATFORM_INTERFACE_BASE(PlatformDisplay);
    int (*GetDeviceBitmap)(PlatformDisplay* self, PlatformBitmap** out);
} PlatformDisplayTable;
struct PlatformDisplay {
    const PlatformDisplayTable* table;
};

typedef struct PlatformFile PlatformFile;
typedef struct PlatformFileTable {
    PLATFORM_INTERFACE_BASE(PlatformFile);
    int32_t (*Read)(PlatformFile* self, void* buffer, uint32_t count); /* bytes read */
} PlatformFileTable;
struct PlatformFile {
    const PlatformFileTable* table;
};

typedef struct PlatformFileManager PlatformFileManager;
typedef struct PlatformFileManagerTable {
    PLATFORM_INTERFACE_BASE(PlatformFileManager);
    PlatformFile* (*OpenFile)(PlatformFileManager* self, const char* name, int mode); /* or null */
} PlatformFileManagerTable;
struct PlatformFileManager {
    const PlatformFileManagerTable* table;
};

/* The GL and EGL interfaces: after the base, the standard functions in table order.
 * They take exactly the standard arguments; the interface object is not passed. */
typedef struct PlatformGl PlatformGl;
#define DEMO3D_TABLE_ENTRY(ret, name, params, args) ret(GL_APIENTRY* name) params;
typedef struct PlatformGlTable {
    PLATFORM_INTERFACE_BASE(PlatformGl);
    DEMO3D_GL_FUNCTIONS(DEMO3D_TABLE_ENTRY)
} PlatformGlTable;
struct PlatformGl {
    const PlatformGlTable* table;
};

typedef struct PlatformEgl PlatformEgl;
typedef struct PlatformEglTable {
    PLATFORM_INTERFACE_BASE(PlatformEgl);
    DEMO3D_EGL_FUNCTIONS(DEMO3D_TABLE_ENTRY)
} PlatformEglTable;
struct PlatformEgl {
    const PlatformEglTable* table;
};
#undef DEMO3D_TABLE_ENTRY

/* A module, as the platform sees it once it is loaded. */
typedef struct PlatformModule PlatformModule;
typedef struct PlatformModuleTable {
    PLATFORM_INTERFACE_BASE(PlatformModule);
    int (*CreateInstance)(PlatformModule* self, PlatformShell* shell, PlatformClassId classId,
                          void** out);
} PlatformModuleTable;
struct PlatformModule {
    const PlatformModuleTable* table;
};

/* An applet: the platform delivers events and finally releases it. */
typedef struct PlatformApplet PlatformApplet;
typedef struct PlatformAppletTable {
    PLATFORM_INTERFACE_BASE(PlatformApplet);
    int (*HandleEvent)(PlatformApplet* self, uint16_t event, uint16_t wordParam,
                       uint32_t dwordParam); /* boolean: handled */
} PlatformAppletTable;
struct PlatformApplet {
    const PlatformAppletTable* table;
};

/* The module's one exported entry: the platform passes its shell and helper table and
 * receives the module object. */
typedef int (*PlatformModuleLoad)(PlatformShell* shell, const PlatformHelpers* helpers,
                                  PlatformModule** module);
#define PLATFORM_MODULE_ENTRY_NAME "AEEMod_Load"

#ifdef __cplusplus
}
#endif

#endif
