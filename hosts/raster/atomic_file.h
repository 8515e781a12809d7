// Replacing a file as one step. A save promises that whoever reads the file, also after a crash
// or a power cut at any moment, finds either the old file whole or the new one whole, never a mix
// or a short file; and that a failed save leaves the old file as it was and no temporary file
// behind. To that end the new text goes into a temporary file in the same folder as the file it
// replaces (so that the rename stays on one file system), is flushed to the disk (fsync), and is
// renamed over the old file, after which the folder's entry is flushed too.
//
// The file replaced is the one the path names once its symbolic links are followed, so a link
// stays a link; it keeps its mode and, where the system allows, its owner. A target that is not
// a regular file (a folder, a FIFO, a device) is refused before a byte is written. A temporary
// file's name carries its writer's process id, so that a later save of the same file can remove
// the leftovers of a writer that was killed, and only those.
#pragma once

#include <stdexcept>
#include <string>

namespace clb::raster {

// A file that could not be replaced; the message says which step failed ("cannot flush it to the
// disk: ..."), and the old file is as it was.
class AtomicFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Writes `text` as the whole new content of the file that `path` names; AtomicFileError on
// failure.
void ReplaceFile(const std::string& path, const std::string& text);

}  // namespace clb::raster
