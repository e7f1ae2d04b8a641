// The files a run will write, checked before the module is loaded, so that no run fails
// at frame 100 or after a whole cycle over a path it was given at the start, and no
// output destroys what the run reads.
//
// Every output must be writable: a file output's folder is there and takes new files, and
// the file, if there, is a plain file (a symbolic link to one is written where it leads);
// a folder output is a folder that takes new files, or can be made under one, and no
// name is too long for the system. No output may be the same file as an input (the
// module, the key script of --keys @FILE, a file the applet may open from the module's
// folder, the skins' files, the handset program and the libraries it runs, ffmpeg) or as
// another output; files that are there are compared by device and inode, others by
// resolved path. A folder output clashes with a file only under a name it writes
// (frame-NNNNNN.png). No output goes into the module's folder itself: what one run wrote
// there would be the applet's file in the next, and that run refused.
#ifndef DEMO3D_HOST_OUTPUT_CHECK_H
#define DEMO3D_HOST_OUTPUT_CHECK_H

#include <string>

#include "CommandLine.h"

class OutputCheck {
public:
    // False with the reason (one line that names the option) when the run must not start.
    // File outputs given as symbolic links are replaced by where they lead.
    static bool Passes(HandsetOptions* options, std::string* problem);

    // Whether a file name is one that a folder output writes.
    static bool IsFrameName(const std::string& name);
};

#endif
