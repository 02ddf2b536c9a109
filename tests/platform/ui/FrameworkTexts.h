// The framework's texts as a program's string table carries them, for tests
// of the layer that run without the program's resources.
#pragma once

#include "platform/shell/Resources.h"
#include "platform/ui/framework/FrameworkIds.h"

// Pairs framework string ids with their texts and offers them as a ResourceTables, whose string
// fields are the only ones filled in by name.
inline constexpr ResourceString kFrameworkTexts[] = {
    {AFX_IDS_UNTITLED, "Untitled"},
    {AFX_IDS_SAVEFILECOPY, "Save Copy As"},
    {AFX_IDS_ALLFILTER, "All Files (*.*)"},
    {AFX_IDP_ASK_TO_SAVE, "Save changes to %1?"},
    {AFX_IDP_FAILED_TO_CREATE_DOC, "Failed to create empty document."},
    {AFX_IDP_FAILED_MEMORY_ALLOC, "Insufficient memory to perform operation."},
    {AFX_IDP_FAILED_INVALID_FORMAT, "Unexpected file format."},
    {AFX_IDS_OPENFILE, "Open"},
    {AFX_IDS_SAVEFILE, "Save As"},
    {AFX_IDP_INVALID_FILENAME, "Invalid filename."},
    {AFX_IDP_FAILED_TO_OPEN_DOC, "Failed to open document."},
    {AFX_IDP_FAILED_TO_SAVE_DOC, "Failed to save document."},
    {AFX_IDP_FAILED_TO_START_PRINT, "Could not start print job."},
    {AFX_IDP_COMMAND_FAILURE, "Command failed."},
};

inline const ResourceTables& FrameworkTextTables() {
  // The static is built on the first call, even if several threads make it at once, and lasts
  // until the program ends, so callers may keep the reference.
  static const ResourceTables tables = [] {
    ResourceTables t;
    t.strings = kFrameworkTexts;
    // The count comes from the array itself, so a new row needs no change here.
    t.stringCount = sizeof kFrameworkTexts / sizeof kFrameworkTexts[0];
    return t;
  }();
  return tables;
}
