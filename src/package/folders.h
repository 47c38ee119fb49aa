// The working folders of the program, laid out from the program folder.
//
// Everything the program keeps lies below one folder: the resource folder "SOURCEVENTOR/",
// the packages "brex/", the tables and templates of the loaded package "brex_tmp/", the
// engine's folder "tmp/ventor/<V>/", the settings "reg/" and the PDF output folders. The
// program folder is --home or $VENTOR_HOME when given; else the executable's folder when it
// holds "SOURCEVENTOR/"; else, for a program run from its build tree, the repository's
// "home/"; else the installed data folder of the executable's prefix (<prefix>/share/ventor/
// for <prefix>/bin/ventor).
//
// The temporary package folder and the engine folder hold the working files of one computer.
// When the program folder lies on a network file system (a shared installation) or the user
// cannot write it (an installed program), they move to a local folder of the user instead, as
// the Windows program moves them to "C:\DUNO\": $XDG_CACHE_HOME/DUNO/ (~/.cache/DUNO/), or,
// when that is on the network too, /var/tmp/DUNO-<uid>/. A program folder the user cannot
// write also sends the packages and the PDF output folders to $XDG_DATA_HOME/ventor/
// (~/.local/share/ventor/) and the settings to $XDG_CONFIG_HOME/ventor/reg/; the resource
// folder stays in the program folder, which only has to be readable.
//
// Folder values are native paths ending with '/'.
#pragma once

#include <optional>
#include <string>

namespace ventor::package {

// The program's file name in its folder; the settings files are named after it.
inline constexpr const char* kProgramFileName = "ventor";

struct FolderLayout {
  std::string programDir, resourceDir, packageDir, tempPackageDir, engineDir, settingsDir;
  // Where the PDF output folders are made: the program folder, or the user's data folder.
  std::string dataDir;
};

// The program folder (see above), absolute, with a trailing '/'.
std::string ResolveProgramDir(const std::string& home = {});
// The default program folder of an executable in exeDir: exeDir itself when it holds
// "SOURCEVENTOR/", the repository's home for a build tree, else the installed data folder.
std::string DefaultProgramDir(const std::string& exeDir);

// True when the folder lies on a network file system (NFS, SMB/CIFS, AFS, Ceph, 9P, ...).
bool IsNetworkFolder(const std::string& dir);
// The local folder that stands in for "C:\DUNO\" (see above), with a trailing '/'; nothing
// when no private local folder can be had (the working folders then stay in the program folder).
std::optional<std::string> LocalFallbackDir();

// The user's folders that stand in for a program folder the user cannot write, each with a
// trailing '/': $XDG_DATA_HOME/ventor/ and $XDG_CONFIG_HOME/ventor/ (~/.local/share/ventor/,
// ~/.config/ventor/).
std::string UserDataDir();
std::string UserConfigDir();

// The folders for a program folder; onNetwork chooses the local fallback for the temporary
// package folder and the engine folder, whose last part is the volume identifier V; a
// program folder that is not writable chooses the user's folders as well.
FolderLayout MakeFolderLayout(const std::string& programDir, bool onNetwork, const std::string& volumeId,
                              bool writable = true);
// The layout for a program folder on this computer: its file system and rights decide.
FolderLayout FolderLayoutFor(const std::string& programDir);

// Sets the working folders of Globals(), the temporary package folder of loads and the
// message catalogue's path from the program folder. Creates nothing.
void LayOutFolders(const std::string& programDir);
void LayOutFolders(const FolderLayout& layout);
// Creates the temporary package folder and the engine folder with their missing parents.
// Returns the first folder that could not be created, or "" when both exist.
std::string CreateWorkFolders();

// The tables and the extracted template of a load belong to that load for its whole life, so
// two processes on one program folder (the window, ventorctl, a script, a worker) never
// share them. The temporary package folder itself serves one process at a time, which holds
// its lock file ".ventor.lock" while it runs; every other process's loads work in a folder of
// their own inside it, named as a temporary (util/temporaries.h), emptied at each load and
// removed when the process ends, or at the next start after the process was killed.
//
// A claim for this process, made after CreateWorkFolders: with `shared` (the window's own
// loads) the temporary package folder itself when no other process holds it, otherwise and
// without `shared` a folder of its own. Stale folders and files of ended processes in the
// temporary package folder are removed first, and again at the end. Sets the temporary
// package folder of loads.
class TempPackageFolderClaim {
 public:
  explicit TempPackageFolderClaim(bool shared);
  ~TempPackageFolderClaim();
  TempPackageFolderClaim(const TempPackageFolderClaim&) = delete;
  TempPackageFolderClaim& operator=(const TempPackageFolderClaim&) = delete;
  // False when no folder could be had (the loads then have none: the database cannot open).
  bool ok() const { return !folder_.empty(); }
  bool own() const { return own_; }

 private:
  std::string folder_;
  bool own_ = false;
  int lockFd_ = -1;
};
// Removes everything inside a folder of this process's own (see above).
void EmptyOwnFolder(const std::string& dir);
// The temporary package folder that all processes share, also when this process's loads
// have a folder of their own inside it.
std::string SharedTempPackageDir();

// True when a relative path from outside (an output subfolder, a package name of a list)
// stays inside the folder it is taken in: it is not absolute, names no drive and has no
// ".." part. '\' counts as a separator, as the source programs write it.
bool StaysInside(const std::string& relativePath);
// The PDF output folder for an output subfolder: program folder + outSub ('\' as '/') with
// a trailing '/'; nothing when outSub would lead out of the program folder.
std::optional<std::string> OutputFolder(const std::string& programDir, const std::string& outSub);
// True when path, with every symbolic link followed, lies in folder (links followed too) or
// is that folder. Parts of path that do not exist yet count as written. StaysInside looks at
// the text alone; this is the same test for links placed inside the folder.
bool ResolvesInside(const std::string& path, const std::string& folder);

}  // namespace ventor::package
