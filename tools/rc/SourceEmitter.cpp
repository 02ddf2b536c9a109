// C++ output of the resource compiler: sorted tables behind TessivoResourceTables().
#include "tools/rc/SourceEmitter.h"

#include <cstdint>
#include <vector>

// Works on single bytes, so text already converted to Windows-1252 passes through unharmed: byte
// 0xE9 comes out as \351, and the generated file stays plain ASCII.
std::string CppStringBody(const std::string& text) {
  std::string out;
  for (const char ch : text) {
    // Where char is signed, a byte such as 0xE9 would be negative, fail to match the ranges below
    // and shift to wrong digits.
    const auto c = static_cast<unsigned char>(ch);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      case '\r': out += "\\r"; break;
      default:
        if (c >= 0x20 && c < 0x7F) {
          out += ch;
        } else {
          // Always three octal digits, so a following digit never joins the escape.
          out += '\\';
          // For 0xE9 the three digits are 3, 5 and 1. The first needs no mask because a byte
          // shifted right by six is at most 3.
          out += static_cast<char>('0' + (c >> 6));
          out += static_cast<char>('0' + ((c >> 3) & 7));
          out += static_cast<char>('0' + (c & 7));
        }
    }
  }
  return out;
}

namespace {

std::string Quoted(const std::string& text) { return "\"" + CppStringBody(text) + "\""; }

// Takes the lowest four bits first and puts each digit in front of the earlier ones: 0x1A yields
// A, then 1A.
std::string Hex(std::uint32_t value) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string out;
  // Testing at the end lets the value 0 still produce one digit, giving 0x0.
  do {
    out.insert(out.begin(), kDigits[value & 0xF]);
    value >>= 4;
  } while (value != 0);
  return "0x" + out;
}

// Defines one named byte array. Without alignas(4) an array of BYTE could start at any address,
// which is too weak for code that reads wider fields from it.
std::string Bytes(const std::string& name, const std::vector<std::uint8_t>& bytes) {
  std::string out = "alignas(4) const BYTE " + name + "[] = {";
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // The line break comes before a value, at indexes 0, 16, 32 and so on, so each row holds up to
    // 16 numbers. The comma after the last value is legal in an initializer.
    out += i % 16 == 0 ? "\n    " : " ";
    out += std::to_string(bytes[i]) + ",";
  }
  return out + "\n};\n\n";
}

// Pictures: the bytes of each, then the table pointing at them.
std::string Images(const std::vector<ImageResource>& images, const std::string& prefix, const std::string& type,
                   bool withHotSpot) {
  // prefix names both levels: with "kBitmap" and id 101 the bytes become kBitmap101 and the table
  // kBitmaps. Callers pass that table name to field() as separate text, so the two must be changed
  // together.
  std::string out;
  for (const ImageResource& image : images) out += Bytes(prefix + std::to_string(image.id), image.dib);
  out += "const " + type + " " + prefix + "s[] = {\n";
  for (const ImageResource& image : images) {
    const std::string name = prefix + std::to_string(image.id);
    // The size is left to the compiler through sizeof, so it follows the array that was really
    // written.
    out += "    {" + std::to_string(image.id) + ", " + name + ", sizeof " + name;
    // Rows are filled by position, so these four values must match the member order of the row
    // type. Bitmaps are written without them; cursors and icons have them.
    if (withHotSpot) {
      out += ", " + std::to_string(image.width) + ", " + std::to_string(image.height) + ", " +
             std::to_string(image.hotX) + ", " + std::to_string(image.hotY);
    }
    out += "},\n";
  }
  return out + "};\n\n";
}

// Makes two passes: first an array of entries per table, then the rows that point at those arrays,
// since C++ needs a name declared before its use.
std::string Accelerators(const std::vector<AcceleratorResource>& tables) {
  std::string out;
  for (const AcceleratorResource& table : tables) {
    out += "const ACCEL kAccel" + std::to_string(table.id) + "[] = {\n";
    for (const AcceleratorEntry& e : table.entries)
      out += "    {" + Hex(e.flags) + ", " + Hex(e.key) + ", " + std::to_string(e.command) + "},\n";
    if (table.entries.empty()) out += "    {0, 0, 0},\n";  // an array needs an element; the count says 0
    out += "};\n\n";
  }
  out += "const ResourceAccelerators kAccelerators[] = {\n";
  for (const AcceleratorResource& table : tables) {
    // The count comes from the entries and not from sizeof, so the filler row of an empty table is
    // not counted.
    out += "    {" + std::to_string(table.id) + ", kAccel" + std::to_string(table.id) + ", " +
           std::to_string(table.entries.size()) + "},\n";
  }
  return out + "};\n\n";
}

// Writes a popup's items before the array that points at them; returns the
// array's name, or "nullptr" for an empty list.
std::string MenuItems(const std::vector<MenuItemResource>& items, const std::string& name, std::string& out) {
  // The caller writes a count of 0 beside this nullptr, so an empty list needs no array at all.
  if (items.empty()) return "nullptr";
  std::vector<std::string> children;
  // Recursion goes depth first, and the item's index extends the name: item 2 of kMenu5 gets its
  // children in kMenu5_2, and the first of those uses kMenu5_2_0. The underscore keeps kMenu1_2
  // apart from kMenu12. Plain items come back as "nullptr", so children has one entry per item and
  // children[i] below is in range.
  for (std::size_t i = 0; i < items.size(); ++i)
    children.push_back(MenuItems(items[i].items, name + "_" + std::to_string(i), out));
  std::string array = "const ResourceMenuItem " + name + "[] = {\n";
  for (std::size_t i = 0; i < items.size(); ++i) {
    const MenuItemResource& item = items[i];
    array += "    {" + Hex(item.flags) + ", " + std::to_string(item.id) + ", " + Quoted(item.text) + ", " +
             children[i] + ", " + std::to_string(item.items.size()) + "},\n";
  }
  // By now the arrays of all children are already in out, so the names used in this one are
  // declared above it.
  out += array + "};\n\n";
  return name;
}

std::string Menus(const std::vector<MenuResource>& menus) {
  std::string out;
  std::vector<std::string> names;
  // names runs parallel to menus, and the loop below relies on that. The call also appends the
  // item arrays to out, which therefore precede kMenus.
  for (const MenuResource& menu : menus) names.push_back(MenuItems(menu.items, "kMenu" + std::to_string(menu.id), out));
  out += "const ResourceMenu kMenus[] = {\n";
  for (std::size_t i = 0; i < menus.size(); ++i) {
    out += "    {" + std::to_string(menus[i].id) + ", " + names[i] + ", " + std::to_string(menus[i].items.size()) +
           "},\n";
  }
  return out + "};\n\n";
}

std::string Dialogs(const std::vector<DialogResource>& dialogs) {
  std::string out;
  for (const DialogResource& d : dialogs) {
    // C++ has no empty arrays, so a dialog without controls gets none, and its row below holds
    // nullptr and 0. Both places must test the same condition, or a row would name an array that
    // was never written.
    if (d.controls.empty()) continue;
    out += "const ResourceDialogControl kDialog" + std::to_string(d.id) + "[] = {\n";
    for (const DialogControlResource& c : d.controls) {
      // The values are positional: their order is the member order of ResourceDialogControl, and a
      // new field has to be added at the same place in both.
      out += "    {" + Quoted(c.className) + ", " + Quoted(c.text) + ", " + std::to_string(c.imageId) + ", " +
             (c.hasImageId ? "true" : "false") + ", " + std::to_string(c.id) + ", " + Hex(c.style) + ", " +
             Hex(c.exStyle) + ", " + std::to_string(c.x) + ", " + std::to_string(c.y) + ", " + std::to_string(c.cx) +
             ", " + std::to_string(c.cy) + ", " + std::to_string(c.helpId) + "},\n";
    }
    out += "};\n\n";
  }
  out += "const ResourceDialog kDialogs[] = {\n";
  for (const DialogResource& d : dialogs) {
    // The same positional rule applies here against ResourceDialog. The pointer to the controls
    // and their count come last.
    out += "    {" + std::to_string(d.id) + ", " + (d.extended ? "true" : "false") + ", " + Hex(d.style) + ", " +
           Hex(d.exStyle) + ", " + std::to_string(d.x) + ", " + std::to_string(d.y) + ", " + std::to_string(d.cx) +
           ", " + std::to_string(d.cy) + ", " + std::to_string(d.helpId) + ", " + Quoted(d.caption) + ", " +
           std::to_string(d.menuId) + ", " + Quoted(d.className) + ", " + std::to_string(d.pointSize) + ", " +
           std::to_string(d.weight) + ", " + std::to_string(d.italic) + ", " + std::to_string(d.charSet) + ", " +
           Quoted(d.faceName) + ", " +
           (d.controls.empty() ? std::string("nullptr") : "kDialog" + std::to_string(d.id)) + ", " +
           std::to_string(d.controls.size()) + "},\n";
  }
  return out + "};\n\n";
}

// Same two passes as for accelerators: the strings of each dialog first, then the rows that refer
// to them by id.
std::string DialogInits(const std::vector<DialogInitResource>& inits) {
  std::string out;
  for (const DialogInitResource& init : inits) {
    out += "const ResourceListString kDialogInit" + std::to_string(init.id) + "[] = {\n";
    for (const DialogListString& s : init.strings)
      out += "    {" + std::to_string(s.controlId) + ", " + Hex(s.message) + ", " + Quoted(s.text) + "},\n";
    if (init.strings.empty()) out += "    {0, 0, \"\"},\n";  // an array needs an element; the count says 0
    out += "};\n\n";
  }
  out += "const ResourceDialogInit kDialogInits[] = {\n";
  for (const DialogInitResource& init : inits) {
    out += "    {" + std::to_string(init.id) + ", kDialogInit" + std::to_string(init.id) + ", " +
           std::to_string(init.strings.size()) + "},\n";
  }
  return out + "};\n\n";
}

}  // namespace

// Writes one block per kind of resource and gathers matching initializers in fields, which become
// kTables at the end. A kind with no entries writes neither, so its members of ResourceTables keep
// their defaults. Rows keep the order in which script holds them; nothing here sorts.
std::string EmitResourceSource(const ResourceScript& script, const std::string& scriptName) {
  std::string out;
  out += "// Compiled by tessivo-rc from " + scriptName + "; edit the script, not this file.\n";
  out += "#include \"platform/shell/Resources.h\"\n\nnamespace {\n\n";
  std::string fields;
  // Turns "string", "kStrings" and 3 into ".strings = kStrings," and ".stringCount = 3,". C++
  // wants designated initializers in the order the members are declared, so the blocks below must
  // follow the order in ResourceTables.
  const auto field = [&fields](const std::string& name, const std::string& table, std::size_t count) {
    fields += "    ." + name + "s = " + table + ",\n    ." + name + "Count = " + std::to_string(count) + ",\n";
  };
  // The test on each block also avoids defining an array with no elements.
  if (!script.strings.empty()) {
    out += "const ResourceString kStrings[] = {\n";
    for (const StringResource& s : script.strings)
      out += "    {" + std::to_string(s.id) + ", " + Quoted(s.text) + "},\n";
    out += "};\n\n";
    field("string", "kStrings", script.strings.size());
  }
  if (!script.bitmaps.empty()) {
    out += Images(script.bitmaps, "kBitmap", "ResourceBitmap", false);
    field("bitmap", "kBitmaps", script.bitmaps.size());
  }
  if (!script.accelerators.empty()) {
    out += Accelerators(script.accelerators);
    field("accelerator", "kAccelerators", script.accelerators.size());
  }
  if (!script.menus.empty()) {
    out += Menus(script.menus);
    field("menu", "kMenus", script.menus.size());
  }
  if (!script.dialogs.empty()) {
    out += Dialogs(script.dialogs);
    field("dialog", "kDialogs", script.dialogs.size());
  }
  if (!script.dialogInits.empty()) {
    out += DialogInits(script.dialogInits);
    field("dialogInit", "kDialogInits", script.dialogInits.size());
  }
  if (!script.cursors.empty()) {
    // Cursors and icons share the row type ResourceImage; only the prefix keeps their arrays and
    // tables apart.
    out += Images(script.cursors, "kCursor", "ResourceImage", true);
    field("cursor", "kCursors", script.cursors.size());
  }
  if (!script.icons.empty()) {
    out += Images(script.icons, "kIcon", "ResourceImage", true);
    field("icon", "kIcons", script.icons.size());
  }
  if (!script.waves.empty()) {
    // All wave bytes go out before the table, whose rows take both the address and sizeof of each
    // array.
    for (const FileResource& wave : script.waves) out += Bytes("kWave" + std::to_string(wave.id), wave.bytes);
    out += "const ResourceWave kWaves[] = {\n";
    for (const FileResource& wave : script.waves) {
      const std::string name = "kWave" + std::to_string(wave.id);
      out += "    {" + std::to_string(wave.id) + ", " + name + ", sizeof " + name + "},\n";
    }
    out += "};\n\n";
    field("wave", "kWaves", script.waves.size());
  }
  if (!script.enhMetaFiles.empty()) {
    // The same layout as for waves, with its own row type.
    for (const FileResource& file : script.enhMetaFiles)
      out += Bytes("kEnhMetaFile" + std::to_string(file.id), file.bytes);
    out += "const ResourceEnhMetaFile kEnhMetaFiles[] = {\n";
    for (const FileResource& file : script.enhMetaFiles) {
      const std::string name = "kEnhMetaFile" + std::to_string(file.id);
      out += "    {" + std::to_string(file.id) + ", " + name + ", sizeof " + name + "},\n";
    }
    out += "};\n\n";
    field("enhMetaFile", "kEnhMetaFiles", script.enhMetaFiles.size());
  }
  // Comes last because it points at the tables above.
  out += "const ResourceTables kTables = {\n" + fields + "};\n";
  // Everything else sits in the unnamed namespace, so this function is the one name other source
  // files can link to. The reference stays valid for the whole run, as kTables has static storage.
  out += "\n}  // namespace\n\nconst ResourceTables& TessivoResourceTables() { return kTables; }\n";
  return out;
}
