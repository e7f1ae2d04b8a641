// A file written whole or not at all. The bytes go to a temporary file beside the target
// (in the same folder, so that the rename stays on one file system), which replaces the
// target only once it is complete: a reader of the target, or another run writing the
// same name, sees the old file or the new one, never a part of one. An unfinished file is
// removed, also when a second interrupt ends the run at once (AbruptEnd); only a run that
// dies outright leaves a temporary file, named .NAME.PID-N.tmp, beside the target.
#ifndef DEMO3D_HOST_WHOLE_FILE_H
#define DEMO3D_HOST_WHOLE_FILE_H

#include <cstdio>
#include <functional>
#include <string>

class WholeFile {
public:
    explicit WholeFile(std::string target);
    // An uncommitted file is abandoned.
    ~WholeFile();
    WholeFile(const WholeFile&) = delete;
    WholeFile& operator=(const WholeFile&) = delete;

    // Creates the temporary file; false with the reason in error.
    bool Open(std::string* error);
    // Where the bytes go until the commit; null unless open.
    std::FILE* Stream() const { return stream; }
    const std::string& TemporaryPath() const { return temporary; }
    const std::string& Target() const { return target; }
    // Completes the file and puts it in the target's place; false with the reason in
    // error (the target is then untouched and the temporary file gone).
    bool Commit(std::string* error);
    // Removes the temporary file; the target stays as it was.
    void Abandon();

    // The whole file at once: write gets the open stream and says whether all went well.
    static bool Write(const std::string& target, const std::function<bool(std::FILE*, std::string*)>& write,
                      std::string* error);
    // Whether a new file can be made in this folder (by making one and removing it).
    static bool FolderTakesFiles(const std::string& folder, std::string* error);
    // Whether a file name is one of the temporary names.
    static bool IsTemporaryName(const std::string& name);

private:
    void Close();

    std::string target;
    std::string temporary;
    std::FILE* stream = nullptr;
    int slot = -1;
};

#endif
