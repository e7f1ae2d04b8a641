// The file manager: read-only files from one folder, the module's. Only plain names of
// regular files inside that folder open; everything else behaves as a missing file.
#ifndef DEMO3D_HOST_FILE_MANAGER_H
#define DEMO3D_HOST_FILE_MANAGER_H

#include <string>

#include "FileOpenLog.h"
#include "InterfaceObject.h"

class File : public InterfaceObject {
public:
    File(ObjectCensus& census, int descriptor);
    ~File() override;

    PlatformFile* Face() { return &facet.face; }
    // Reads up to count bytes; the number read (0 at the end or on an error).
    int32_t Read(void* buffer, uint32_t count);

private:
    void LastReleased() override;
    void Close();
    static int32_t ReadThunk(PlatformFile* self, void* buffer, uint32_t count);
    static const PlatformFileTable table;

    Facet<PlatformFile> facet;
    int descriptor;
};

class FileManager : public InterfaceObject {
public:
    // root must name an existing folder; Usable() says whether it could be opened. What
    // is not served goes to log, when there is one.
    FileManager(ObjectCensus& census, const std::string& root, FileOpenLog* log = nullptr);
    ~FileManager() override;

    bool Usable() const { return rootDescriptor >= 0; }
    PlatformFileManager* Face() { return &facet.face; }

    // A name with no folder part that is not "." or "..": the only kind that opens.
    static bool IsPlainName(const char* name);
    // The open descriptor for reading a regular file inside the root, or -1 (with why
    // not in outcome and reason, when asked).
    int OpenInside(const char* name) const;
    int OpenInside(const char* name, FileOpenLog::Outcome* outcome, std::string* reason) const;
    // The file object, or null as for a missing file.
    File* Open(const char* name, int mode);

private:
    void LastReleased() override;
    void Close();
    static PlatformFile* OpenFileThunk(PlatformFileManager* self, const char* name, int mode);
    static const PlatformFileManagerTable table;

    Facet<PlatformFileManager> facet;
    std::string rootPath;  // resolved, without a trailing slash
    int rootDescriptor;
    FileOpenLog* log;
};

#endif
