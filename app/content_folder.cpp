/*
 * Finds the first of a short, ordered list of folders that holds all three content names, and
 * makes it the working directory. ContentCandidates builds the list from the working directory and
 * the executable's folder. FindShowContent tests each candidate with HoldsShowContent and stops at
 * the first match. EnterShowContentFolder applies this to the running process, locating itself
 * through /proc/self/exe and moving there with chdir, or fills `error` with
 * DescribeMissingContent's list of folders.
 */
#include "app/content_folder.h"

#include <unistd.h>

#include <algorithm>
#include <system_error>

namespace fs = std::filesystem;

namespace {

constexpr const char* kContentNames[] = {"Kelvarin.mp3", "data", "3d"};

}  // namespace

bool HoldsShowContent(const fs::path& folder) {
  // With the error_code overload, a folder that cannot be examined counts as lacking the name
  // instead of throwing.
  std::error_code code;
  for (const char* name : kContentNames)
    if (!fs::exists(folder / name, code)) return false;
  return true;
}

std::vector<fs::path> ContentCandidates(const fs::path& workingDir, const fs::path& executable) {
  // Normalising makes "bin/.." and "." compare equal for the deduplication below; it does not
  // resolve symlinks. For /opt/k/bin/kelvarin the candidates are /opt/k/bin and
  // /opt/k/share/kelvarin.
  std::vector<fs::path> candidates{workingDir.lexically_normal()};
  if (!executable.empty()) {
    const fs::path beside = executable.parent_path();
    candidates.push_back(beside.lexically_normal());
    candidates.push_back((beside / ".." / "share" / "kelvarin").lexically_normal());
  }
  // The show folder of a build holds the executable too: it is searched once.
  std::vector<fs::path> unique;
  // Keeps the first occurrence, so the search order survives the removal of repeats.
  for (const fs::path& candidate : candidates) {
    if (std::find(unique.begin(), unique.end(), candidate) == unique.end())
      unique.push_back(candidate);
  }
  return unique;
}

ContentSearch FindShowContent(const fs::path& workingDir, const fs::path& executable) {
  ContentSearch search;
  search.searched = ContentCandidates(workingDir, executable);
  for (const fs::path& candidate : search.searched) {
    if (HoldsShowContent(candidate)) {
      search.found = candidate;
      break;
    }
  }
  return search;
}

std::string DescribeMissingContent(const std::vector<fs::path>& searched) {
  std::string text = "the show's content is missing (Kelvarin.mp3, data and 3d/); looked in: ";
  for (std::size_t i = 0; i < searched.size(); ++i)
    text += (i ? ", " : "") + searched[i].string();
  return text;
}

fs::path RunningExecutable() {
  std::error_code code;
  // Where /proc is absent the read fails, and the empty path limits the search to the working
  // directory.
  fs::path self = fs::read_symlink("/proc/self/exe", code);
  return code ? fs::path() : self;
}

bool EnterShowContentFolder(std::string* error) {
  std::error_code code;
  const fs::path here = fs::current_path(code);
  if (code) {
    *error = "cannot tell the current folder: " + code.message();
    return false;
  }
  const ContentSearch search = FindShowContent(here, RunningExecutable());
  if (!search.found) {
    *error = DescribeMissingContent(search.searched);
    return false;
  }
  // The found path is compared with the current folder, so no chdir is made when the content is
  // already here.
  if (*search.found != here && chdir(search.found->c_str()) != 0) {
    *error = "cannot enter the show's folder " + search.found->string();
    return false;
  }
  return true;
}
