// The page's file store as the module sees it: one folder, the working folder, whose files the
// page's script keeps in the browser's database (store.js). The module reads and writes it with
// the same calls as any folder; what is here is only what the page hands in: a file a person
// uploads. An upload goes to a folder of its own, so that it never takes the place of a file the
// control or a script saved, and it replaces an earlier upload of the same name as one step, as
// a save does, so a failed upload leaves the earlier one whole.
#pragma once

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

namespace clb::web {

// The store's folder, the module's working folder.
inline constexpr char kStoreRoot[] = "/store";
// The folder, relative to the store's, that uploads are put in.
inline constexpr char kUploadFolder[] = "uploads";

// An upload that could not be put in the store; the message names the file and says why, and the
// store is as it was.
class StoreError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The path, relative to the store, that an upload of a file of that name is kept at; StoreError
// when the name cannot be one file's (empty, a folder's part, "." or "..", over 255 bytes).
std::string UploadPath(std::string_view name);

// Puts the bytes in the store as the upload of that name and gives its path relative to the
// store; StoreError when the name is refused, the file is larger than a property file may be, or
// the store cannot take it.
std::string PutUpload(std::string_view name, std::span<const std::uint8_t> bytes);

}  // namespace clb::web
