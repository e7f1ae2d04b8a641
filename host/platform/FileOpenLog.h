// What the file manager did not serve the applet, said once per name on stderr. The
// applet takes a file it cannot open as missing and says nothing; the handset knows why
// (missing, a link leading out of the module's folder, not a regular file, ...) and says
// it, so that a run without its asset does not pass unnoticed. Refusals (what the
// confinement to the module's folder turned away) are counted for --strict.
#ifndef DEMO3D_HOST_FILE_OPEN_LOG_H
#define DEMO3D_HOST_FILE_OPEN_LOG_H

#include <cstddef>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

class FileOpenLog {
public:
    enum class Outcome {
        Missing,  // no such file in the folder
        Refused,  // there, but the handset does not serve it
        Failed,   // the system would not open it
    };

    // Lines go to out (none when null); folder is where the files come from, and note is
    // added to the line of a missing file (which folder that is, when it may surprise).
    FileOpenLog(std::FILE* out, std::string folder, std::string note = std::string());

    // One open the file manager did not serve; said once per name.
    void Note(const char* name, Outcome outcome, const std::string& reason);

    size_t Refusals() const { return refusals; }
    const std::vector<std::string>& Lines() const { return lines; }

    // A name as it goes into a line: quoted, at most 60 bytes, printable ASCII only.
    static std::string Quoted(const char* name);

private:
    std::FILE* out;
    std::string folder;
    std::string note;
    std::set<std::string> said;
    std::vector<std::string> lines;
    size_t refusals = 0;
};

#endif
