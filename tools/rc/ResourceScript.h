// What a compiled resource script holds, ready to be written out as C++.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct StringResource {
  std::uint32_t id = 0;
  std::string text;  // Windows-1252 bytes, no NUL
  std::string file;  // where the entry was written, for messages
  int line = 0;
};

// A picture converted at build time into a packed DIB: BITMAPINFOHEADER,
// then 32-bit blue-green-red-alpha pixels in bottom-up rows.
struct ImageResource {
  std::uint32_t id = 0;
  std::vector<std::uint8_t> dib;
  int width = 0;
  int height = 0;
  int hotX = 0;  // cursors: as written; icons: the middle of the picture
  int hotY = 0;
};

// A file kept byte for byte once it was checked at build time: a sound (a
// RIFF wave) or an enhanced metafile.
struct FileResource {
  std::uint32_t id = 0;
  std::vector<std::uint8_t> bytes;
};

struct AcceleratorEntry {
  std::uint8_t flags = 0;  // FVIRTKEY, FNOINVERT, FSHIFT, FCONTROL, FALT
  std::uint16_t key = 0;
  std::uint16_t command = 0;
};

struct AcceleratorResource {
  std::uint32_t id = 0;
  std::vector<AcceleratorEntry> entries;
};

struct MenuItemResource {
  std::uint32_t flags = 0;  // MF_* values
  std::uint32_t id = 0;
  std::string text;
  std::vector<MenuItemResource> items;  // a popup's own items
};

struct MenuResource {
  std::uint32_t id = 0;
  std::vector<MenuItemResource> items;
};

struct DialogControlResource {
  std::string className;
  std::string text;
  std::uint32_t imageId = 0;
  bool hasImageId = false;
  std::int32_t id = 0;
  std::uint32_t style = 0;
  std::uint32_t exStyle = 0;
  std::int16_t x = 0, y = 0, cx = 0, cy = 0;
  std::uint32_t helpId = 0;
};

struct DialogResource {
  std::uint32_t id = 0;
  bool extended = false;
  std::uint32_t style = 0;
  std::uint32_t exStyle = 0;
  std::int16_t x = 0, y = 0, cx = 0, cy = 0;
  std::uint32_t helpId = 0;
  std::string caption;
  std::uint32_t menuId = 0;
  std::string className;
  std::uint16_t pointSize = 0;
  std::uint16_t weight = 0;
  std::uint8_t italic = 0;
  std::uint8_t charSet = 0;
  std::string faceName;
  std::vector<DialogControlResource> controls;
};

// One initial list string of a dialog control (DLGINIT): the control, the
// message that adds it (CB_ADDSTRING or LB_ADDSTRING) and its text.
struct DialogListString {
  std::int32_t controlId = 0;
  std::uint32_t message = 0;
  std::string text;  // Windows-1252 bytes, no NUL
};

// The initial list strings of one dialog, in the order they are added.
struct DialogInitResource {
  std::uint32_t id = 0;
  std::vector<DialogListString> strings;
};

// Every list is in ascending id with no id twice.
struct ResourceScript {
  std::vector<StringResource> strings;
  std::vector<ImageResource> bitmaps;
  std::vector<AcceleratorResource> accelerators;
  std::vector<MenuResource> menus;
  std::vector<DialogResource> dialogs;
  std::vector<DialogInitResource> dialogInits;
  std::vector<ImageResource> cursors;
  std::vector<ImageResource> icons;
  std::vector<FileResource> waves;
  std::vector<FileResource> enhMetaFiles;  // user-defined type "EnhMetaFile"
  std::vector<std::string> inputs;  // every file read: the script, its includes, its pictures
};
