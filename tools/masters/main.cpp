// tessivo-masters: builds one built-in library file (Branches, Codes,
// Special, a topical image set or the presentation shapes) from its
// description at build time.
//   tessivo-masters DESCRIPTION OUTPUT [COUNT FIRST LAST]
//   tessivo-masters --strips CODES SPECIAL COLOUR.png GREY.png
//   tessivo-masters --previews LIBRARY_FOLDER OUTPUT_FOLDER
// With COUNT, the library must hold that many items, the first named FIRST
// and the last LAST, as a reader that finds items by place expects. The
// second form draws the symbols bar's strips: the Codes symbols and then
// the Special marker, 18 x 18 pixels each, in colour and in grey. The
// third draws the new-map assistant's eleven branch-form previews from the
// built libraries (branchform_N.png). Every
// item gets its icon from the library icon renderer; a description that
// breaks a rule of the masters writes nothing and fails the build.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "core/CArchiveStream.h"
#include "export/page/ObjectIcon.h"
#include "export/raster/DibUtils.h"
#include "libraries/CShapeLibrary.h"
#include "objects/mapobject/CMapObject.h"
#include "platform/base/CMemFile.h"
#include "platform/gdi/CBitmap.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/GdiDevices.h"
#include "platform/gdi/GdiFunctions.h"
#include "platform/shell/Resources.h"
#include "tools/masters/BranchFormPreviews.h"
#include "tools/masters/MasterScript.h"

namespace fs = std::filesystem;

namespace {

std::string LibraryBytes(CShapeLibrary& library) {
  CMemFile file;
  {
    CArchiveStream ar(&file, CArchiveStream::store);
    SerializeLibrary(library, ar);
    ar.Flush();
  }
  const auto length = static_cast<std::size_t>(file.GetLength());
  std::string bytes(length, '\0');
  file.SeekToBegin();
  if (length > 0) file.Read(bytes.data(), static_cast<UINT>(length));
  return bytes;
}

// An unchanged file keeps its time stamp, so that nothing that depends on
// it is redone; a changed one is replaced whole.
bool WriteIfChanged(const fs::path& file, const std::string& content) {
  {
    std::ifstream in(file, std::ios::binary);
    if (in) {
      std::ostringstream current;
      current << in.rdbuf();
      if (current.str() == content) return true;
    }
  }
  std::error_code ec;
  fs::create_directories(file.parent_path(), ec);
  const fs::path temporary = file.string() + ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << content;
    out.flush();
    if (!out) return false;
  }
  fs::rename(temporary, file, ec);
  if (ec) fs::remove(temporary, ec);
  return !ec;
}

bool HasItems(const CShapeLibrary& library, int count, const char* first, const char* last) {
  const int items = library.GetItemCount();
  return items == count && items > 0 && library.GetItem(0)->m_Name == first &&
         library.GetItem(items - 1)->m_Name == last;
}

// Each item's icon into the image list, and the strip of them all that the
// file stores. False when an icon cannot be drawn.
bool DrawIcons(CShapeLibrary& library) {
  for (int i = 0; i < library.GetItemCount(); ++i) {
    std::unique_ptr<CMapObject> copy(library.GetItem(i)->GetObject()->Clone());
    if (copy == nullptr) return false;
    HideTexts(*copy);
    CBitmap icon;
    if (!icon.Attach(DrawTemplateIcon(*copy))) return false;
    // Black is the strip's mask colour, as the library reader takes it.
    if (library.m_ItemImages.Add(&icon, RGB(0, 0, 0)) != i) return false;
  }
  return library.GetItemCount() == 0 || ImageListToBitmap(&library.m_ItemImages, nullptr, &library.m_Strip) != 0;
}

// The library of a description; throws MasterScriptError.
bool BuildLibrary(const char* description, CShapeLibrary& library) {
  std::ifstream in(description, std::ios::binary);
  if (!in) return false;
  std::ostringstream text;
  text << in.rdbuf();
  BuildMasters(text.str(), description, library);
  return true;
}

// The symbols bar's cell: the library icon's 20-pixel drawing box taken
// down to 18 pixels, so that bar and library show one picture.
constexpr int kStripCell = 18;
constexpr int kIconBoxOrigin = 4;
constexpr int kIconBoxSize = 20;

// Draws the icon of the template into the strip at cell index; false when
// no icon could be drawn.
bool DrawStripCell(const CMapObject& itemTemplate, CDC& colour, CDC& grey, int index) {
  std::unique_ptr<CMapObject> copy(itemTemplate.Clone());
  if (copy == nullptr) return false;
  HideTexts(*copy);
  CBitmap icon;
  if (!icon.Attach(DrawTemplateIcon(*copy))) return false;
  CDC source;
  if (!source.CreateCompatibleDC(nullptr)) return false;
  CBitmap* previous = source.SelectObject(&icon);
  for (int y = 0; y < kStripCell; ++y) {
    for (int x = 0; x < kStripCell; ++x) {
      const COLORREF pixel = source.GetPixel(kIconBoxOrigin + x * kIconBoxSize / kStripCell,
                                             kIconBoxOrigin + y * kIconBoxSize / kStripCell);
      colour.SetPixel(index * kStripCell + x, y, pixel);
      // Grey: the pixel's brightness, lifted towards white as a disabled
      // picture is.
      const int light = (GetRValue(pixel) * 30 + GetGValue(pixel) * 59 + GetBValue(pixel) * 11) / 100;
      const auto level = static_cast<BYTE>(128 + light / 2);
      grey.SetPixel(index * kStripCell + x, y, RGB(level, level, level));
    }
  }
  source.SelectObject(previous);
  return true;
}

int WriteStrips(char** argv) {
  CShapeLibrary codes;
  CShapeLibrary special;
  if (!BuildLibrary(argv[2], codes) || !BuildLibrary(argv[3], special) || special.GetItemCount() == 0) {
    std::cerr << "cannot read the Codes or Special description\n";
    return 1;
  }
  const int cells = codes.GetItemCount() + 1;
  CDC colour;
  CDC grey;
  colour.Attach(CreateRasterDC(cells * kStripCell, kStripCell));
  grey.Attach(CreateRasterDC(cells * kStripCell, kStripCell));
  bool drawn = colour.m_hDC != nullptr && grey.m_hDC != nullptr;
  for (int i = 0; drawn && i < codes.GetItemCount(); ++i)
    drawn = DrawStripCell(*codes.GetItem(i)->GetObject(), colour, grey, i);
  if (drawn) drawn = DrawStripCell(*special.GetItem(0)->GetObject(), colour, grey, cells - 1);
  const bool written = drawn && SaveSurfaceAsPng(colour.m_hDC, argv[4]) && SaveSurfaceAsPng(grey.m_hDC, argv[5]);
  for (CDC* dc : {&colour, &grey})
    if (HDC handle = dc->Detach()) ::DeleteDC(handle);
  if (!written) {
    std::cerr << "cannot draw or write the symbol strips\n";
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 6 && std::string(argv[1]) == "--strips") {
    AfxSetResourceTables(&TessivoResourceTables());
    try {
      return WriteStrips(argv);
    } catch (const MasterScriptError& e) {
      std::cerr << e.what() << "\n";
      return 1;
    }
  }
  if (argc == 4 && std::string(argv[1]) == "--previews") {
    AfxSetResourceTables(&TessivoResourceTables());
    return WriteBranchFormPreviews(argv[2], argv[3]) ? 0 : 1;
  }
  if (argc != 3 && argc != 6) {
    std::cerr << "usage: tessivo-masters DESCRIPTION OUTPUT [COUNT FIRST LAST]\n"
                 "       tessivo-masters --strips CODES SPECIAL COLOUR.png GREY.png\n"
                 "       tessivo-masters --previews LIBRARY_FOLDER OUTPUT_FOLDER\n";
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::cerr << argv[1] << ": cannot read\n";
    return 1;
  }
  std::ostringstream text;
  text << in.rdbuf();
  // The icon canvas and the control-row comments come from the program's
  // resources.
  AfxSetResourceTables(&TessivoResourceTables());
  try {
    CShapeLibrary library;
    // The file's own name until the description gives a title.
    library.m_Title = fs::path(argv[2]).stem().string().c_str();
    BuildMasters(text.str(), argv[1], library);
    if (!DrawIcons(library)) {
      std::cerr << argv[1] << ": cannot draw the item icons\n";
      return 1;
    }
    if (argc == 6 && !HasItems(library, std::atoi(argv[3]), argv[4], argv[5])) {
      std::cerr << argv[1] << ": the library must hold " << argv[3] << " items from " << argv[4] << " to " << argv[5]
                << "\n";
      return 1;
    }
    if (!WriteIfChanged(argv[2], LibraryBytes(library))) {
      std::cerr << argv[2] << ": cannot write\n";
      return 1;
    }
  } catch (const MasterScriptError& e) {
    std::cerr << e.what() << "\n";
    return 1;
  }
  return 0;
}
