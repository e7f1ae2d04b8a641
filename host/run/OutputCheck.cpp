/*
 * Checks that the outputs a run was asked for can be written and would not overwrite something the
 * run reads. OutputCheck::Passes sorts them into files and folders, checks each one alone, then
 * compares them with the inputs, the module's folder and each other. The comparisons use the
 * resolved paths and identities that the single checks fill in, so they must come second. Two
 * files are the same by device and inode when both are known, and by resolved path otherwise. A
 * file output that is a link has its option rewritten to the link's target.
 */
#include "OutputCheck.h"

#include <limits.h>
#include <sys/stat.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <system_error>
#include <utility>
#include <vector>

#include "MessageText.h"
#include "Skin.h"
#include "SkinCatalog.h"
#include "VideoRecorder.h"
#include "WholeFile.h"

namespace fs = std::filesystem;

namespace {

// Two hard links to one file have different paths but the same device and inode, so this finds a
// clash that comparing paths would miss. The device is needed because inode numbers repeat from
// one file system to another.
struct Identity {
    dev_t device;
    ino_t inode;
    bool operator==(const Identity& other) const { return device == other.device && inode == other.inode; }
};

// stat follows links, so a link has the identity of the file it leads to. Nothing comes back when
// the lookup fails, whatever the cause.
std::optional<Identity> IdentityOf(const std::string& path)
{
    struct stat info;
    if (::stat(path.c_str(), &info) != 0) {
        return std::nullopt;
    }
    return Identity{info.st_dev, info.st_ino};
}

// The absolute path with every link and dot resolved as far as the path exists.
std::string Resolved(const std::string& path)
{
    std::error_code error;
    // Made absolute first, because a relative path of which nothing exists yet could otherwise
    // stay relative and match no input.
    fs::path absolute = fs::absolute(path, error);
    if (error) {
        absolute = path;
    }
    // If /data is a link to /mnt/d and /data/new does not exist, /data/new/../a.png becomes
    // /mnt/d/a.png. On an error only the dots are removed, and links stay as they are.
    fs::path resolved = fs::weakly_canonical(absolute, error);
    return (error ? absolute.lexically_normal() : resolved).string();
}

// Works on the text alone, so it needs a path from Resolved: /run/out/a.png gives /run/out.
std::string ParentOf(const std::string& resolved) { return fs::path(resolved).parent_path().string(); }

// Something the run reads.
struct Input {
    // Worded to follow "would overwrite" in a message.
    std::string what;
    std::string resolved;
    // Empty when the file could not be looked up; Same then goes by the resolved path.
    std::optional<Identity> identity;
};

// The files the applet may open: plain names in the module's folder that are, or lead to,
// regular files inside it.
void AddServedFiles(const std::string& moduleFolder, std::vector<Input>* inputs)
{
    char rootBuffer[PATH_MAX];
    // The root must be resolved like the entries below, or the test that an entry lies inside it
    // would compare unlike paths. A folder that cannot be resolved adds nothing.
    if (::realpath(moduleFolder.c_str(), rootBuffer) == nullptr) {
        return;
    }
    const std::string root = rootBuffer;
    std::error_code error;
    // Written out by hand because a range-based for would throw when a step fails; here an error
    // ends the walk and keeps what was found.
    for (fs::directory_iterator entry(root, error), end; !error && entry != end; entry.increment(error)) {
        char resolved[PATH_MAX];
        // A dangling link leads to no file, so it is passed over.
        if (::realpath(entry->path().c_str(), resolved) == nullptr) {
            continue;
        }
        std::string target = resolved;
        struct stat info;
        // The slash belongs to the comparison: with the root /app/mod, /app/module/x must not
        // count as inside. The order matters too, as info may be read only after stat has filled
        // it.
        if (target.compare(0, root.size() + 1, root + "/") != 0 || ::stat(resolved, &info) != 0 ||
            !S_ISREG(info.st_mode)) {
            continue;
        }
        // The message names the entry as it stands in the folder, while the path compared is the
        // one it leads to.
        inputs->push_back(Input{"the module's file " + entry->path().filename().string(), target,
                                Identity{info.st_dev, info.st_ino}});
    }
}

// A path that cannot be looked up is dropped silently. That lets callers offer files that may not
// exist, and also an empty path when ffmpeg is not found.
void AddFile(const std::string& what, const std::string& path, std::vector<Input>* inputs)
{
    std::optional<Identity> identity = IdentityOf(path);
    if (identity) {
        inputs->push_back(Input{what, Resolved(path), identity});
    }
}

// The files the handset runs from: the program and every file it has mapped (its
// libraries, Mesa's among them).
void AddMappedFiles(std::vector<Input>* inputs)
{
    const std::optional<Identity> program = IdentityOf("/proc/self/exe");
    std::ifstream maps("/proc/self/maps");
    std::set<std::string> seen;
    std::string line;
    while (std::getline(maps, line)) {
        // In a line of the maps file the path follows the address columns, so it begins at the
        // first slash after a space. Lines without one, such as [heap] and anonymous memory, are
        // no files.
        size_t slash = line.find(" /");
        if (slash == std::string::npos) {
            continue;
        }
        std::string path = line.substr(slash + 1);
        // A library is mapped in several pieces with a line for each; only the first is looked up.
        if (!seen.insert(path).second) {
            continue;
        }
        // A mapped file that has since been deleted is listed with " (deleted)" after its path, so
        // its lookup fails and it is left out.
        std::optional<Identity> identity = IdentityOf(path);
        if (identity) {
            // identity holds a value here, so if the program itself could not be looked up, no
            // entry is taken for it.
            inputs->push_back(Input{identity == program ? std::string("the handset program")
                                                        : "the library " + path + " that the handset runs",
                                    Resolved(path), identity});
        }
    }
}

// The skins' files: those of the skin --skin names, and of every skin beside the
// program (the window's default among them).
void AddSkinFiles(const HandsetOptions& options, std::vector<Input>* inputs)
{
    SkinCatalog catalog(SkinCatalog::BesideProgram());
    std::vector<std::pair<std::string, std::string>> skins;  // what, folder
    std::string folder;
    std::string unused;
    // A skin that does not resolve is left out without a message. The one --skin names may come up
    // again among the catalog's names; that does no harm, since the first match is the one
    // reported.
    if (!options.skinArgument.empty() && options.skinArgument != SkinCatalog::kNone &&
        catalog.Resolve(options.skinArgument, &folder, &unused)) {
        skins.emplace_back("the skin " + options.skinArgument, folder);
    }
    for (const std::string& name : catalog.Names()) {
        if (catalog.Resolve(name, &folder, &unused)) {
            skins.emplace_back("the skin " + name, folder);
        }
    }
    for (const auto& [what, skinFolder] : skins) {
        std::vector<std::string> files = {Skin::kDescriptionFile};
        // The largest rendering is included. A skin need not have them all, as AddFile drops those
        // that are not there.
        for (uint32_t scale = 1; scale <= Skin::kLargestRendering; ++scale) {
            files.push_back(Skin::ImageFile(scale));
        }
        for (const std::string& file : files) {
            AddFile(what + "'s " + file, (fs::path(skinFolder) / file).string(), inputs);
        }
    }
}

// The order decides the wording when a file is listed twice: the module also lies in its own
// folder, but the entry "the module" comes first and is the one reported. The module and the key
// script are listed even when they have no identity.
std::vector<Input> InputsOf(const HandsetOptions& options)
{
    std::vector<Input> inputs;
    inputs.push_back(Input{"the module", Resolved(options.modulePath), IdentityOf(options.modulePath)});
    if (!options.keysFile.empty()) {
        inputs.push_back(Input{"the key script", Resolved(options.keysFile), IdentityOf(options.keysFile)});
    }
    AddServedFiles(ModuleFolder(options.modulePath), &inputs);
    AddSkinFiles(options, &inputs);
    if (!options.record.empty() && !RecordsFrames(options.record)) {
        AddFile("the ffmpeg program", VideoRecorder::FindOnPath("ffmpeg"), &inputs);
    }
    AddMappedFiles(&inputs);
    return inputs;
}

// A name the system refuses: a part longer than its folder takes, or a whole path longer
// than a path may be (with room for the names written inside a folder output). Found
// here, it is a usage error; found when the file is made, the run would have started.
bool NameTooLong(const std::string& path, std::string* reason)
{
    // Measured as an absolute path, so a short relative name in a deep current folder counts with
    // its full length.
    fs::path absolute = fs::absolute(path);
    // The longest name written into a folder output, and the temporary names beside a file.
    constexpr size_t kRoomInside = sizeof("/.frame-000000.png.4294967295-4294967295.tmp");
    // sizeof counts the closing zero, so the room is 45 bytes. With a PATH_MAX of 4096, a path of
    // 4050 bytes passes and one of 4051 is refused.
    if (absolute.string().size() + kRoomInside >= PATH_MAX) {
        *reason = "the path is longer than the system's " + std::to_string(PATH_MAX) + " bytes";
        return true;
    }
    fs::path folder = absolute.root_path();
    for (const fs::path& part : absolute.relative_path()) {
        // The limit belongs to the file system, so each part is measured against the folder it
        // would lie in. pathconf gives -1 for a folder that does not exist yet, and NAME_MAX then
        // stands in.
        long most = ::pathconf(folder.c_str(), _PC_NAME_MAX);
        if (most <= 0) {
            most = NAME_MAX;
        }
        // Counts bytes, not characters: with a limit of 255, a name of 128 two-byte letters is too
        // long.
        if (part.string().size() > static_cast<size_t>(most)) {
            *reason = "the name " + MessageText::Quoted(part.string()) + " is longer than the " + std::to_string(most) +
                      " bytes a name may have there";
            return true;
        }
        folder /= part;
    }
    return false;
}

// path points into the HandsetOptions, so a change made by CheckFileOutput reaches the run. The
// options must therefore outlive this.
struct FileOutput {
    const char* option;
    std::string* path;
    std::string resolved;
    // Stays empty while the file does not exist.
    std::optional<Identity> identity;
};

// given is kept for the messages. path loses its trailing slashes because lstat on "DIR/" would
// follow a link and never report it as one.
struct FolderOutput {
    const char* option;
    std::string given;
    std::string path;  // without the trailing slashes of DIR/
    std::string resolved;
};

// "out///" becomes "out"; the root "/" stays, since the last character is never removed.
std::string WithoutTrailingSlashes(std::string path)
{
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    return path;
}

std::string Named(const char* option, const std::string& path) { return std::string(option) + " " + path; }

bool IsSymbolicLink(const std::string& path)
{
    struct stat info;
    return ::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

// On success resolved is filled in, and identity too if the file exists. The link is followed
// before the other tests, so the kind of file and the folder examined are those of the place
// written to.
bool CheckFileOutput(FileOutput* output, std::string* problem)
{
    // A reference into the options: assigning to it below changes the option itself.
    std::string& path = *output->path;
    std::string reason;
    if (NameTooLong(path, &reason)) {
        *problem = "cannot write " + Named(output->option, path) + ": " + reason;
        return false;
    }
    if (IsSymbolicLink(path)) {
        char target[PATH_MAX];
        if (::realpath(path.c_str(), target) == nullptr) {
            *problem = Named(output->option, path) + " is a dangling link";
            return false;
        }
        // Replacing the file would replace the link; write where it leads instead.
        path = target;
    }
    struct stat info;
    // A file that is not there yet is no fault; identity then stays empty.
    if (::stat(path.c_str(), &info) == 0) {
        if (S_ISDIR(info.st_mode)) {
            *problem = Named(output->option, path) + " is a folder, not a file";
            return false;
        }
        // /dev/null is a character device and is called one; a pipe or a socket gets the second
        // wording.
        if (!S_ISREG(info.st_mode)) {
            *problem = Named(output->option, path) +
                       (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode) ? " is a device, not a file"
                                                                       : " is there and is not a plain file");
            return false;
        }
        output->identity = Identity{info.st_dev, info.st_ino};
    }
    std::string folder = fs::path(path).parent_path().string();
    // A bare name such as "a.png" has no parent, so the current folder stands for it.
    if (folder.empty()) {
        folder = ".";
    }
    std::error_code error;
    if (!fs::is_directory(folder, error)) {
        *problem = "cannot write " + Named(output->option, path) + ": there is no folder " + folder;
        return false;
    }
    // Asked even when the file exists, because a temporary name beside it is used in writing, and
    // that is a new file in the folder.
    if (!WholeFile::FolderTakesFiles(folder, &reason)) {
        *problem = "cannot write " + Named(output->option, path) + ": the folder " + folder +
                   " takes no new file (" + reason + ")";
        return false;
    }
    output->resolved = Resolved(path);
    return true;
}

bool CheckFolderOutput(FolderOutput* output, std::string* problem)
{
    const std::string& folder = output->path;
    std::string reason;
    if (NameTooLong(folder, &reason)) {
        *problem = "cannot write into " + Named(output->option, output->given) + ": " + reason;
        return false;
    }
    struct stat info;
    // lstat finds the link while stat cannot reach its target. Without this test the climb below
    // would settle on a folder above and pass the link as a folder still to be made.
    if (IsSymbolicLink(folder) && ::stat(folder.c_str(), &info) != 0) {
        *problem = Named(output->option, output->given) + " is a dangling link";
        return false;
    }
    // The folder itself, or the nearest folder above it that is there, must take new
    // files: the handset makes what is missing.
    fs::path existing = fs::absolute(folder);
    // With only /data there, /data/a/b climbs two steps and stops at /data. The root has no
    // relative part, so the climb ends there at the latest.
    while (::stat(existing.c_str(), &info) != 0 && existing.has_relative_path()) {
        existing = existing.parent_path();
    }
    // info comes from the last stat of the climb, so it describes existing rather than the folder
    // asked for.
    if (!S_ISDIR(info.st_mode)) {
        *problem = existing == fs::absolute(folder)
                       ? Named(output->option, output->given) + " is a file, not a folder"
                       : Named(output->option, output->given) + " cannot be made: " + existing.string() + " is a file";
        return false;
    }
    if (!WholeFile::FolderTakesFiles(existing.string(), &reason)) {
        *problem = "cannot write into " + Named(output->option, output->given) + ": the folder " + existing.string() +
                   " takes no new file (" + reason + ")";
        return false;
    }
    output->resolved = Resolved(folder);
    return true;
}

// When both identities are known they decide, even if the paths differ. Otherwise the paths do:
// "a.mp4" and "./a.mp4", neither made yet, resolve to one path and are the same.
bool Same(const FileOutput& output, const std::optional<Identity>& identity, const std::string& resolved)
{
    if (output.identity && identity) {
        return *output.identity == *identity;
    }
    return output.resolved == resolved;
}

}  // namespace

// Six digits are the least, not the exact number: "frame-000012.png" and "frame-1234567.png" are
// frame names, "frame-12.png" is not.
bool OutputCheck::IsFrameName(const std::string& name)
{
    const std::string prefix = "frame-";
    const std::string suffix = ".png";
    // The length test must come first. It gives the digits at least six places and keeps the
    // comparison at the end from starting before the name does.
    if (name.size() < prefix.size() + 6 + suffix.size() || name.compare(0, prefix.size(), prefix) != 0 ||
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0) {
        return false;
    }
    // For "frame-000012.png" this takes 16 - 6 - 4 = 6 characters, "000012".
    std::string digits = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
    return digits.find_first_not_of("0123456789") == std::string::npos;
}

// Stops at the first problem and reports that one alone. Even a refusal may leave an option
// rewritten from a link to its target.
bool OutputCheck::Passes(HandsetOptions* options, std::string* problem)
{
    std::vector<FileOutput> files;
    std::vector<FolderOutput> folders;
    if (!options->shotsFolder.empty()) {
        folders.push_back(FolderOutput{"--shots", options->shotsFolder, WithoutTrailingSlashes(options->shotsFolder), ""});
    }
    if (RecordsFrames(options->record)) {
        folders.push_back(FolderOutput{"--record", options->record, WithoutTrailingSlashes(options->record), ""});
    } else if (!options->record.empty()) {
        files.push_back(FileOutput{"--record", &options->record, "", std::nullopt});
    }
    if (!options->contactSheet.empty()) {
        files.push_back(FileOutput{"--contact-sheet", &options->contactSheet, "", std::nullopt});
    }
    if (!options->saveKeys.empty()) {
        files.push_back(FileOutput{"--save-keys", &options->saveKeys, "", std::nullopt});
    }
    // With nothing to write there is nothing to clash, so the inputs need not be gathered.
    if (files.empty() && folders.empty()) {
        return true;
    }
    for (FileOutput& file : files) {
        if (!CheckFileOutput(&file, problem)) {
            return false;
        }
    }
    for (FolderOutput& folder : folders) {
        if (!CheckFolderOutput(&folder, problem)) {
            return false;
        }
    }

    const std::vector<Input> inputs = InputsOf(*options);
    for (const FileOutput& file : files) {
        for (const Input& input : inputs) {
            if (Same(file, input.identity, input.resolved)) {
                *problem = Named(file.option, *file.path) + " would overwrite " + input.what + " (" + input.resolved + ")";
                return false;
            }
        }
    }
    // Nothing goes into the module's folder: what is written there today would be one of
    // the applet's files tomorrow, so a run allowed once would be refused the next time.
    const std::string moduleFolder = Resolved(ModuleFolder(options->modulePath));
    for (const FileOutput& file : files) {
        // Only the direct parent counts, as AddServedFiles lists the folder itself and does not
        // enter its subfolders.
        if (ParentOf(file.resolved) == moduleFolder) {
            *problem = Named(file.option, *file.path) + " would write into the module's folder " + moduleFolder +
                       ", whose files the applet may open";
            return false;
        }
    }
    for (const FolderOutput& folder : folders) {
        if (folder.resolved == moduleFolder) {
            *problem = Named(folder.option, folder.given) + " is the module's folder, whose files the applet may open";
            return false;
        }
    }
    // b starts after a, so each pair is compared once and no file with itself.
    for (size_t a = 0; a < files.size(); ++a) {
        for (size_t b = a + 1; b < files.size(); ++b) {
            if (Same(files[a], files[b].identity, files[b].resolved)) {
                *problem = Named(files[a].option, *files[a].path) + " and " + Named(files[b].option, *files[b].path) +
                           " are the same file";
                return false;
            }
        }
    }
    // In a folder output only frame names can clash: an input frame-000001.png directly inside it
    // is refused, while notes.txt there is left alone.
    for (const FolderOutput& folder : folders) {
        for (const Input& input : inputs) {
            if (ParentOf(input.resolved) == folder.resolved && IsFrameName(fs::path(input.resolved).filename())) {
                *problem = Named(folder.option, folder.given) + " would overwrite " + input.what + " (" +
                           input.resolved + ")";
                return false;
            }
        }
        // With --shots out, a contact sheet at out/frame-000003.png is refused, and one at
        // out/sheet.png passes.
        for (const FileOutput& file : files) {
            if (ParentOf(file.resolved) == folder.resolved && IsFrameName(fs::path(file.resolved).filename())) {
                *problem = Named(folder.option, folder.given) + " would overwrite " + Named(file.option, *file.path);
                return false;
            }
        }
    }
    return true;
}
