// The map view's picture commands in a real window: every picture format
// written at test time and inserted at the view's centre as one step, the
// extension table of Insert Picture, files that cannot be read, and the
// selected objects written as enhanced metafiles.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/controls/CFileDialogWithPreview.h"
#include "core/CDrawing.h"
#include "core/CUndoList.h"
#include "export/raster/DibAccessors.h"
#include "export/raster/DibFiles.h"
#include "export/raster/GifFile.h"
#include "export/raster/JpegFiles.h"
#include "export/raster/PngFile.h"
#include "export/raster/TgaFile.h"
#include "export/raster/TiffFile.h"
#include "objects/picture/CRasterPictureObject.h"
#include "objects/picture/CVectorPictureObject.h"
#include "platform/base/IPrompt.h"
#include "platform/base/Paths.h"
#include "platform/gdi/CMetaFileDC.h"
#include "platform/ui/WinMessages.h"
#include "platform/ui/dialogs/CFileDialog.h"
#include "tests/support/PictureFixtures.h"
#include "tests/view/SelectionServicesSupport.h"

namespace {

namespace fs = std::filesystem;

// Puts itself in place as the current prompt while it lives and hands back the previous one when
// destroyed, so nested prompts must go in reverse order. Messages are recorded instead of shown,
// and every one gets the same answer until a test changes it.
class ScriptedPrompt : public IPrompt {
 public:
  ScriptedPrompt() : m_previous(SetPrompt(this)) {}
  ~ScriptedPrompt() override { SetPrompt(m_previous); }
  int ShowMessage(const CString& text, const CString& caption, UINT) override {
    // Text and caption are joined by a bar, so a message without a caption is recorded with a bar
    // at its end.
    texts.push_back(std::string(text.c_str()) + "|" + caption.c_str());
    return answer;
  }
  std::vector<std::string> texts;
  int answer = IDYES;

 private:
  IPrompt* m_previous;
};

// A version 2 PICT of 100 by 200 points painting one rectangle.
std::vector<BYTE> RectanglePict() {
  // A PICT file starts with 512 bytes that readers pass over, and the picture follows. Its numbers
  // are 16-bit words with the high byte first, so w(0x02FF) appends 02 and then FF.
  std::vector<BYTE> bytes(512, 0);
  auto w = [&bytes](int value) {
    bytes.push_back(static_cast<BYTE>(value >> 8));
    bytes.push_back(static_cast<BYTE>(value));
  };
  for (int value : {0, 0, 0, 100, 200}) w(value);                       // size, frame
  for (int value : {0x0011, 0x02FF, 0x0C00, 0xFFFF, 0xFFFF}) w(value);  // version, header
  // These ten words finish the header's data: 4 bytes from the two 0xFFFF words above and 20 here
  // make the 24 that the header needs before the next opcode.
  for (int i = 0; i < 10; ++i) w(0);
  // The rectangle is given as top, left, bottom, right, so it is 100 wide and 40 high and lies
  // inside the frame of 200 by 100.
  for (int value : {0x0031, 10, 20, 60, 120}) w(value);  // paintRect
  w(0x00FF);
  return bytes;
}

// Gives each test an empty folder, a small red bitmap to write in the various formats, and a
// prompt that records messages. As a member, the prompt is in force before SetUp and until after
// TearDown, so messages shown during either are caught too.
class Pictures : public services_support::ServicesFixture {
 protected:
  void SetUp() override {
    ServicesFixture::SetUp();
    // The fixture's own address is part of the name, which keeps apart the folders of fixtures
    // alive at the same time in one process.
    m_folder = fs::temp_directory_path() /
               ("tessivo-pictures-" + std::to_string(reinterpret_cast<std::uintptr_t>(this)));
    fs::create_directories(m_folder);
    // Both folders are reached without a view and so outlast the one of an earlier test. They are
    // emptied here because tests check what the commands leave in them.
    CPlexarView::RememberedPictureFolder().Empty();
    CPlexarView::MetafileFolder().Empty();
    m_dib = MakeRedDib();
  }
  void TearDown() override {
    GlobalFree(m_dib);
    ServicesFixture::TearDown();
    std::error_code ignored;
    // The files go after the view and document are torn down. With the error code passed, a folder
    // that cannot be removed does not throw out of TearDown.
    fs::remove_all(m_folder, ignored);
  }

  static HGLOBAL MakeRedDib() {
    HGLOBAL dib = CreateDib(4, 4, 24);
    void* bits = GlobalLock(dib);
    for (int y = 0; y < 4; ++y) {
      BYTE* row = DibRow(bits, y);
      for (int x = 0; x < 4; ++x) {
        // A 24-bit bitmap stores blue, green, red, so the third byte makes the pixel red. All rows
        // are alike, which makes their order from top to bottom irrelevant.
        row[3 * x] = 0;
        row[3 * x + 1] = 0;
        row[3 * x + 2] = 255;
      }
    }
    GlobalUnlock(dib);
    return dib;
  }
  std::string In(const std::string& name) const { return (m_folder / name).string(); }
  std::string WriteBytes(const std::string& name, const std::vector<BYTE>& bytes) const {
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before its path is returned. Binary mode keeps bytes that look like line ends unchanged.
    std::ofstream(In(name), std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                    static_cast<std::streamsize>(bytes.size()));
    return In(name);
  }
  // The picture file of each format, written by our own writers.
  std::string Write(int format) {
    // The codes are those InsertPictureFile takes. Code 4 is left out because JPEG and GIF share
    // it and have writers of their own below. An empty result means that the file could not be
    // written, which the insertion test checks before using the path.
    switch (format) {
      case 1: return WriteBmpFile(In("p.bmp").c_str(), m_dib) != 0 ? In("p.bmp") : "";
      case 2: return WriteBytes("p.wmf", MakeTestWmfBytes());
      case 3: {
        CMetaFileDC dc;
        // The frame is in hundredths of a millimetre: 2540 by 1270 is 25.4 by 12.7 mm, or one inch
        // by half an inch.
        const RECT frame{0, 0, 2540, 1270};
        if (!dc.CreateEnhanced(nullptr, In("p.emf").c_str(), &frame, nullptr)) return "";
        dc.FillSolidRect(0, 0, 48, 24, RGB(255, 0, 0));
        // Closing finishes the file and returns a handle. Deleting that handle frees the handle
        // alone and leaves the file on disk.
        DeleteEnhMetaFile(dc.CloseEnhanced());
        return In("p.emf");
      }
      case 5: return WriteBytes("p.pct", RectanglePict());
      case 8: return WriteTiffFile(m_dib, In("p.tif").c_str()) ? In("p.tif") : "";
      case 9: return WritePngFile(m_dib, In("p.png").c_str()) ? In("p.png") : "";
      case 10: return WriteTgaFile(m_dib, In("p.tga").c_str()) ? In("p.tga") : "";
      default: return "";
    }
  }
  std::string WriteJpeg() {
    const std::vector<BYTE> pixels(4 * 4 * 3, 200);
    return WriteJpegFromBuffer(In("p.jpg").c_str(), pixels.data(), 4, 4, true, 90) ? In("p.jpg") : "";
  }
  std::string WriteGif() {
    // Sixteen one-byte pixels, all index 1, which is the red entry of the palette below.
    const std::vector<BYTE> bits(16, 1);
    const PALETTEENTRY palette[2] = {{0, 0, 0, 0}, {255, 0, 0, 0}};
    CGifSource source;
    source.width = 4;
    source.height = 4;
    // The source merely points at the local pixels and palette, so both must stay in scope until
    // WriteGifFile has returned.
    source.bits = bits.data();
    source.stride = 4;
    source.palette = palette;
    source.paletteCount = 2;
    return WriteGifFile(In("p.gif").c_str(), source) == GifWriteResult::ok ? In("p.gif") : "";
  }

  CUndoList* UndoList() { return m_document->m_Drawing.GetUndoList(); }
  CMapObject* Selected() {
    // Gives null for an empty selection and for several objects alike, so comparing with one
    // object also checks that nothing else is selected.
    return m_view->GetSelection()->GetSize() == 1 ? m_view->GetSelection()->GetAt(0)->m_pObject : nullptr;
  }
  // The next file dialog chooses path, having shown folder.
  void ChooseFile(const std::string& path, const std::string& folder) {
    // Path and folder are copied into the answer because it runs when the dialog opens, by which
    // time a caller's temporary strings are gone.
    m_driver.AnswerNext(UiTestDriver::Prompt::FileDialog, [path, folder](HWND dialog, const CString&) -> INT_PTR {
      // Sets the folder on the dialog's own object, as if the user had browsed there, since the
      // commands are tested for remembering it. Any other kind of dialog is left as it is.
      if (auto* shown = dynamic_cast<CFileDialogWithPreview*>(CWnd::FromHandle(::GetDlgItem(dialog, 0))))
        shown->m_folder = folder.c_str();
      ::SetDlgItemText(dialog, kFileDialogNameField, path.c_str());
      return IDOK;
    });
  }
  void ChooseFolder(const std::string& folder) {
    // As in ChooseFile, the folder is copied for use once the dialog opens. The dialog is moved
    // there and accepted without a file name.
    m_driver.AnswerNext(UiTestDriver::Prompt::FileDialog, [folder](HWND dialog, const CString&) -> INT_PTR {
      FileDialogOpenFolder(dialog, folder.c_str());
      return IDOK;
    });
  }

  fs::path m_folder;
  HGLOBAL m_dib = nullptr;
  ScriptedPrompt m_prompt;
};

TEST_F(Pictures, ExtensionsMapToFormatCodesInAnyCase) {
  struct Case {
    const char* extension;
    int format;
  };
  // The table is not symmetrical: "tiff" is known beside "tif", but "jpeg" gives 0 like an empty
  // extension. A test below relies on that to have a file refused.
  const Case cases[] = {{"JPG", 4}, {"jpg", 4}, {"Gif", 4}, {"bmp", 1}, {"PCT", 5},   {"png", 9},   {"TIF", 8},
                        {"tiff", 8}, {"TIFF", 8}, {"tga", 10}, {"wmf", 2}, {"EMF", 3}, {"jpeg", 0}, {"", 0}};
  for (const Case& c : cases) EXPECT_EQ(CPlexarView::PictureFormatOfExtension(c.extension), c.format) << c.extension;
}

TEST_F(Pictures, EachFormatIsInsertedAtTheViewCentreAsOneStep) {
  struct Case {
    const char* what;
    int format;
    std::string path;
    int type;  // of the object made
  };
  // The files are written while this table is built, before anything is inserted. JPEG and GIF
  // both pass code 4, so the code alone cannot tell the reader which of the two it has.
  const std::vector<Case> cases = {
      {"BMP", 1, Write(1), 3},   {"WMF", 2, Write(2), 7},  {"EMF", 3, Write(3), 7},   {"JPEG", 4, WriteJpeg(), 3},
      {"GIF", 4, WriteGif(), 3}, {"PICT", 5, Write(5), 1}, {"TIFF", 8, Write(8), 3}, {"PNG", 9, Write(9), 3},
      {"TGA", 10, Write(10), 3}};
  // Read once before the first insertion, so every format is held to the same point.
  const CDoublePoint centre = m_view->GetInsertionPoint();
  for (const Case& c : cases) {
    ASSERT_FALSE(c.path.empty()) << c.what << " could not be written";
    const int members = m_root->GetMemberCount();
    m_view->InsertPictureFile(c.path.c_str(), c.format, nullptr);
    EXPECT_TRUE(m_prompt.texts.empty()) << c.what << ": " << (m_prompt.texts.empty() ? "" : m_prompt.texts[0]);
    ASSERT_EQ(m_root->GetMemberCount(), members + 1) << c.what;
    // The new picture is expected last, at the index equal to the count before.
    CMapObject* picture = m_root->GetMember(members);
    EXPECT_EQ(picture->GetType(), c.type) << c.what;
    EXPECT_EQ(Selected(), picture) << c.what;
    EXPECT_NEAR(picture->m_Cells.OriginX.GetValue(), centre.x, 1e-6) << c.what;
    EXPECT_NEAR(picture->m_Cells.OriginY.GetValue(), centre.y, 1e-6) << c.what;
    EXPECT_GT(picture->m_Cells.Width.GetValue(), 0) << c.what;
    EXPECT_EQ(std::string(UndoList()->GetUndoText()), "&Undo Add Object\tCtrl+Z") << c.what;
    // Returns the page to its starting count for the next format and shows that inserting took a
    // single step.
    m_document->Undo();
    EXPECT_EQ(m_root->GetMemberCount(), members) << c.what << ": one undo takes it away";
    m_prompt.texts.clear();
  }
  // A given position is taken as it is.
  const CDoublePoint at(123, 456);
  // Passing a position instead of nullptr replaces the view's centre, and the result is compared
  // exactly rather than within a tolerance.
  m_view->InsertPictureFile(Write(9).c_str(), 9, &at);
  ASSERT_NE(Selected(), nullptr);
  EXPECT_EQ(Selected()->m_Cells.OriginX.GetValue(), 123);
  EXPECT_EQ(Selected()->m_Cells.OriginY.GetValue(), 456);
}

TEST_F(Pictures, UnreadableFilesShowTheMessageAndChangeNothing) {
  // Noise that does not compress, so that half the file ends inside the
  // picture's data.
  HGLOBAL noise = CreateDib(64, 64, 24);
  void* bits = GlobalLock(noise);
  // The fixed seed gives the same noise on every run. The top byte of each value is used, filling
  // 64 rows of 192 bytes, or 12288 bytes of pixels.
  std::uint32_t seed = 12345;
  for (int y = 0; y < 64; ++y) {
    BYTE* row = DibRow(bits, y);
    for (int x = 0; x < 3 * 64; ++x) row[x] = static_cast<BYTE>((seed = seed * 1103515245u + 12345u) >> 24);
  }
  GlobalUnlock(noise);
  const std::string png = In("noise.png");
  ASSERT_TRUE(WritePngFile(noise, png.c_str()));
  GlobalFree(noise);
  fs::resize_file(png, fs::file_size(png) / 2);
  const std::vector<BYTE> junk(64, 0x5A);
  CShapeObject* box = AddBox(m_root, 300, 300);
  m_view->AddToSelection(box, 1, 1);
  // Taken after the box is added and selected, so the checks below compare against a document that
  // already has an object, a selection and an undo text to lose.
  const INT_PTR steps = UndoList()->GetSize();
  const CString undoText = UndoList()->GetUndoText();
  struct Case {
    std::string path;
    int format;
  };
  // One picture cut short, five files of 64 equal bytes under different extensions, and one path
  // where no file was written: all have to end in the same message.
  const Case cases[] = {{png, 9}, {WriteBytes("junk.gif", junk), 4}, {WriteBytes("junk.jpg", junk), 4},
                        {WriteBytes("junk.bmp", junk), 1}, {WriteBytes("junk.emf", junk), 3},
                        {WriteBytes("junk.pct", junk), 5}, {In("missing.tif"), 8}};
  for (const Case& c : cases) {
    m_prompt.texts.clear();
    m_view->InsertPictureFile(c.path.c_str(), c.format, nullptr);
    ASSERT_EQ(m_prompt.texts.size(), 1u) << c.path;
    EXPECT_EQ(m_prompt.texts[0], "Failed to insert picture\nProbably, the file is corrupted|") << c.path;
    // The one member is the box added above.
    EXPECT_EQ(m_root->GetMemberCount(), 1) << c.path;
    EXPECT_EQ(Selected(), box) << c.path;
    EXPECT_EQ(UndoList()->GetSize(), steps) << c.path;
  }
  EXPECT_EQ(UndoList()->GetUndoText(), undoText);
}

TEST_F(Pictures, InsertPictureRefusesOtherExtensionsAndRemembersOnlyItsFolder) {
  // The extension "jpeg" has no format code in the table tested above, so the refusal does not
  // depend on the bytes inside.
  const std::string jpeg = WriteBytes("photo.jpeg", std::vector<BYTE>(8, 0));
  char before[1024] = {};
  // A file dialog can change the process's current folder, so it is noted here and compared after
  // the three commands.
  GetCurrentDirectory(sizeof before, before);
  ChooseFile(jpeg, m_folder.string());
  m_view->SendMessage(WM_COMMAND, 33060, 0);
  ASSERT_EQ(m_prompt.texts.size(), 1u);
  EXPECT_EQ(m_prompt.texts[0], "Cannot open the file " + jpeg + ".|Insert Picture");
  EXPECT_EQ(m_root->GetMemberCount(), 0);
  EXPECT_TRUE(CPlexarView::RememberedPictureFolder().IsEmpty()) << "a refused file leaves the folder";
  // The raster-only command knows no metafiles, and keeps the folder all
  // the same.
  const std::string wmf = Write(2);
  ChooseFile(wmf, m_folder.string());
  // This refusal differs from the one above: the folder is remembered, though the file is not
  // inserted.
  m_view->SendMessage(WM_COMMAND, 32794, 0);
  ASSERT_EQ(m_prompt.texts.size(), 2u);
  EXPECT_EQ(m_prompt.texts[1], "Cannot open the file " + wmf + ".|Insert Picture");
  EXPECT_EQ(std::string(CPlexarView::RememberedPictureFolder()), m_folder.string());
  // Emptied again so that the folder found at the end must come from the last command, not from
  // the refusal just before.
  CPlexarView::RememberedPictureFolder().Empty();

  const std::string tiff = Write(8);
  const std::string upper = In("P2.TIFF");
  // Copying gives a valid TIFF with an upper-case, four-letter extension, so the command has to
  // recognise the name as well as read the file.
  fs::copy_file(tiff, upper);
  ChooseFile(upper, m_folder.string());
  m_view->SendMessage(WM_COMMAND, 33060, 0);
  ASSERT_EQ(m_root->GetMemberCount(), 1);
  EXPECT_EQ(m_root->GetMember(0)->GetType(), 3);
  EXPECT_EQ(std::string(CPlexarView::RememberedPictureFolder()), m_folder.string());
  char after[1024] = {};
  GetCurrentDirectory(sizeof after, after);
  EXPECT_STREQ(after, before) << "the process's folder stays";
}

TEST_F(Pictures, AMetafilePictureBecomesAGroupOfShapesInItsPlaceAndUndoBringsItBack) {
  AddBox(m_root, 300, 300);
  const CDoublePoint at(1000, 900);
  m_view->InsertPictureFile(Write(3).c_str(), 3, &at);
  auto* picture = dynamic_cast<CVectorPictureObject*>(Selected());
  ASSERT_NE(picture, nullptr);
  // With a box on either side the picture is at index 1 of 0 to 2. A group that was merely
  // appended would turn up at index 2 and fail.
  AddBox(m_root, 600, 300);
  const INT_PTR steps = UndoList()->GetSize();

  CGroupObject* group = m_view->ConvertMetafileToObjects(picture);
  ASSERT_NE(group, nullptr);
  ASSERT_EQ(m_root->GetMemberCount(), 3);
  EXPECT_EQ(m_root->GetMember(1), group) << "in the picture's place";
  EXPECT_GT(group->GetMemberCount(), 0);
  EXPECT_EQ(Selected(), group);
  EXPECT_NEAR(group->m_Cells.OriginX.GetValue(), 1000, 1e-6);
  EXPECT_NEAR(group->m_Cells.OriginY.GetValue(), 900, 1e-6);
  EXPECT_EQ(UndoList()->GetSize(), steps + 1);

  m_document->Undo();
  ASSERT_EQ(m_root->GetMemberCount(), 3);
  // Undo has to bring back the very same object, not an equal copy, so the picture must stay alive
  // while the group stands in its place.
  EXPECT_EQ(m_root->GetMember(1), picture);
}

TEST_F(Pictures, ConvertingWritesTheShapeAndTheGroupKeepsTheScaleAndAsksBeforeReplacing) {
  // The slash, the colon and the control character cannot all stand in a file name. The names
  // expected below start with "abc", what is left once they are dropped.
  m_document->SetTitle("a/b:c\x01");
  CDoubleCell* scale = m_document->m_Drawing.GetScaleCell();
  // A scale other than the usual 1 makes it visible if the command changes the scale and does not
  // put it back.
  scale->SetDouble(2.0);
  CShapeObject* shape = AddBox(m_root, 300, 300);
  auto* group = Add(m_root, new CGroupObject, 800, 800, 400, 200);
  AddBox(group, 700, 800, 100, 100);
  AddBox(group, 900, 800, 100, 100);
  auto* raster = Add(m_root, new CRasterPictureObject, 1200, 300, 100, 100);
  const std::uint32_t pixels[4] = {0xFF0000, 0xFF0000, 0xFF0000, 0xFF0000};
  raster->SetBitmap(MakeTestBitmap(2, 2, pixels), nullptr, 1200, 300, TRUE);
  // The casts give the three pointers one common type, which the braced list needs for the loop.
  for (CMapObject* object : {static_cast<CMapObject*>(shape), static_cast<CMapObject*>(group),
                             static_cast<CMapObject*>(raster)})
    m_view->AddToSelection(object, 1, 1);
  const INT_PTR steps = UndoList()->GetSize();

  ChooseFolder(m_folder.string());
  m_view->SendMessage(WM_COMMAND, 33044, 0);
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(m_folder)) names.push_back(entry.path().filename().string());
  // A directory is listed in no particular order, so the names are sorted before they are
  // compared.
  std::sort(names.begin(), names.end());
  const std::string shapeFile = "abc_" + std::to_string(shape->GetObjectId()) + ".emf";
  const std::string groupFile = "abc_" + std::to_string(group->GetObjectId()) + ".emf";
  EXPECT_EQ(names, (std::vector<std::string>{shapeFile, groupFile})) << "the picture is passed over";
  EXPECT_EQ(scale->GetValue(), 2.0);
  // Writing the files must not add an undo step, since the document itself is not changed.
  EXPECT_EQ(UndoList()->GetSize(), steps);
  HENHMETAFILE written = GetEnhMetaFile(In(shapeFile).c_str());
  EXPECT_NE(written, nullptr) << "a metafile that reads back";
  DeleteEnhMetaFile(written);
  EXPECT_TRUE(m_prompt.texts.empty());

  // Again, into the folder chosen last: each file is asked about.
  WriteBytes(shapeFile, {'o', 'l', 'd'});
  m_prompt.answer = IDNO;
  ChooseFolder(m_folder.string());
  m_view->SendMessage(WM_COMMAND, 33044, 0);
  // Two questions, one for the shape's file and one for the group's. The raster picture has no
  // file and raises none.
  ASSERT_EQ(m_prompt.texts.size(), 2u);
  EXPECT_EQ(m_prompt.texts[0], In(shapeFile) + " already exists.\nDo you want to replace it?|");
  EXPECT_EQ(fs::file_size(In(shapeFile)), 3u) << "No keeps the file";
  m_prompt.answer = IDYES;
  ChooseFolder(m_folder.string());
  m_view->SendMessage(WM_COMMAND, 33044, 0);
  EXPECT_GT(fs::file_size(In(shapeFile)), 3u);
}

}  // namespace
