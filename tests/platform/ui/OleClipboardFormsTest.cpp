// The clipboard's data object: pictures on the media readers ask for, the
// forms the clipboard derives, another program's pictures and text, a
// clipboard that cannot be opened, and the controls sharing the clipboard.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/base/CodePage.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/CMetaFileDC.h"
#include "platform/gdi/Dib.h"
#include "platform/gdi/GdiFunctions.h"
#include "platform/gdi/WinMetaFile.h"
#include "platform/ui/UiTestDriver.h"
#include "platform/ui/controls/CEdit.h"
#include "platform/ui/framework/ole/COleDataObject.h"
#include "platform/ui/framework/ole/COleDataSource.h"
#include "tests/platform/ui/RichEditTestSupport.h"

namespace {

// Copies the bytes into a new movable block with no terminator added, so the block's size is
// exactly what the test gave. The copy is skipped for empty input. Callers pass the block on to a
// data source and do not free it.
HGLOBAL Block(const std::string& bytes) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
  if (!bytes.empty()) {
    std::memcpy(GlobalLock(block), bytes.data(), bytes.size());
    GlobalUnlock(block);
  }
  return block;
}

// Takes ownership: the block is freed once its bytes are copied, so a handle can be read this way
// once. The whole block is returned, terminators included, and a null handle gives a text that
// shows up clearly in a failed comparison.
std::string TakeBytes(HGLOBAL block) {
  if (block == nullptr) return "<none>";
  std::string bytes(static_cast<const char*>(GlobalLock(block)), GlobalSize(block));
  GlobalUnlock(block);
  GlobalFree(block);
  return bytes;
}

// The bytes carry no terminator; where one is expected, the tests append two zero bytes.
std::string Wide(const std::u16string& text) {
  return std::string(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(char16_t));
}

// A 40 x 20 metafile (0.01 mm) with one rectangle.
HENHMETAFILE MakeEnhMetafile() {
  CMetaFileDC recorder;
  // In hundredths of a millimetre, so 4000 by 2000 means 40 by 20 mm. The caller owns the metafile
  // returned below and deletes it.
  const RECT frame{0, 0, 4000, 2000};
  if (!recorder.CreateEnhanced(nullptr, nullptr, &frame, nullptr)) return nullptr;
  recorder.Rectangle(0, 0, 100, 50);
  return recorder.CloseEnhanced();
}

std::string EnhMetafileBytes(HENHMETAFILE metafile) {
  // The first call, with no buffer, returns the size needed; the second fills the string.
  std::string bytes(GetEnhMetaFileBits(metafile, 0, nullptr), '\0');
  GetEnhMetaFileBits(metafile, static_cast<UINT>(bytes.size()), reinterpret_cast<BYTE*>(bytes.data()));
  return bytes;
}

// A 3 x 2 bitmap file: blue, green, grey over white, black, red.
std::string SmallBmpFile() {
  const auto layout = MakeDibLayout(3, 2, 24, false, BI_RGB, nullptr, 0);
  std::vector<BYTE> packed = DibInfoBytes(*layout);
  // Written as 0x00RRGGBB, with the top row first, so 0x0000FF is blue at (0, 0) and 0xFF0000 is
  // red at (2, 1).
  const std::uint32_t pixels[] = {0x0000FF, 0x00FF00, 0x808080, 0xFFFFFF, 0x000000, 0xFF0000};
  std::vector<BYTE> bits;
  PixelsToDib(pixels, 3, *layout, bits);
  // A packed bitmap is its header with the pixel bits directly after it, in one run of bytes,
  // which is the form handed to WriteBmpFile.
  packed.insert(packed.end(), bits.begin(), bits.end());
  const std::vector<BYTE> file = WriteBmpFile(packed.data(), packed.size());
  return std::string(file.begin(), file.end());
}

// The bitmap's pixel at (x, y) as 0x00RRGGBB.
std::uint32_t PixelOf(HBITMAP bitmap, int x, int y) {
  BITMAP shape{};
  GetObject(bitmap, sizeof shape, &shape);
  std::vector<BYTE> bits(static_cast<size_t>(GetBitmapBits(bitmap, 0, nullptr)));
  GetBitmapBits(bitmap, static_cast<LONG>(bits.size()), bits.data());
  std::uint32_t pixel = 0;
  // Rows are bmWidthBytes apart and a pixel takes 4 bytes, so this holds for 32-bit bitmaps only.
  // For (1, 1) in a bitmap 2 pixels wide the offset is 8 + 4 = 12. The fourth byte is no colour
  // and is masked off.
  std::memcpy(&pixel, bits.data() + static_cast<size_t>(y) * shape.bmWidthBytes + static_cast<size_t>(x) * 4, 4);
  return pixel & 0xFFFFFF;
}

CString RichText(const CRichEditCtrl& edit) {
  CString text;
  edit.GetWindowText(text);
  return text;
}

class ClipboardForms : public ::testing::Test {
 protected:
  // The clipboard's content would outlast the test. This body runs before the members are
  // destroyed, so the driver still exists while the clipboard is emptied.
  ~ClipboardForms() override { COleDataSource::ClearClipboard(); }
  UiTestDriver driver;
};

TEST_F(ClipboardForms, BitmapsTravelOnTheirOwnMediumAsCopies) {
  HBITMAP bitmap = CreateBitmap(2, 2, 1, 32, nullptr);
  // Only the lower right pixel is green, so reading (1, 1) also checks that rows and columns kept
  // their places.
  const std::uint32_t red[] = {0xFF0000, 0xFF0000, 0xFF0000, 0x00FF00};
  SetBitmapBits(bitmap, sizeof red, red);
  STGMEDIUM medium;
  medium.tymed = TYMED_GDI;
  medium.hBitmap = bitmap;
  auto* source = new COleDataSource;
  source->CacheData(CF_BITMAP, &medium);
  source->SetClipboard();
  // Gives up the creator's reference. The clipboard keeps the source alive from here on, so the
  // pointer is not used again.
  source->InternalRelease();

  COleDataObject data;
  ASSERT_TRUE(data.AttachClipboard());
  EXPECT_TRUE(data.IsDataAvailable(CF_BITMAP));
  EXPECT_EQ(data.GetGlobalData(CF_BITMAP), nullptr);  // no global block of it
  FORMATETC gdi;
  gdi.tymed = TYMED_GDI;
  // Releasing the first copy destroys it. The second round shows that the clipboard's bitmap was
  // not destroyed with it.
  for (int round = 0; round < 2; ++round) {
    STGMEDIUM got;
    ASSERT_TRUE(data.GetData(CF_BITMAP, &got, &gdi));
    EXPECT_EQ(got.tymed, static_cast<DWORD>(TYMED_GDI));
    EXPECT_NE(got.hBitmap, bitmap);
    EXPECT_EQ(PixelOf(got.hBitmap, 1, 1), 0x00FF00u);
    ReleaseStgMedium(&got);  // the clipboard's own stays
  }
}

TEST_F(ClipboardForms, AWindowsMetafileIsAlsoReadAsAnEnhancedOneFromTheClipboardOnly) {
  HENHMETAFILE enhanced = MakeEnhMetafile();
  ASSERT_NE(enhanced, nullptr);
  std::vector<BYTE> wmf(GetWinMetaFileBits(enhanced, 0, nullptr, MM_ANISOTROPIC, nullptr));
  ASSERT_FALSE(wmf.empty());
  GetWinMetaFileBits(enhanced, static_cast<UINT>(wmf.size()), wmf.data(), MM_ANISOTROPIC, nullptr);
  DeleteEnhMetaFile(enhanced);
  // Builds a fresh source each time, with its own metafile handle made from the same bits, so the
  // clipboard and the drag below do not share a handle.
  auto metafilePict = [&] {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, sizeof(METAFILEPICT));
    const METAFILEPICT picture{MM_ANISOTROPIC, 4000, 2000, SetMetaFileBitsEx(static_cast<UINT>(wmf.size()), wmf.data())};
    std::memcpy(GlobalLock(block), &picture, sizeof picture);
    GlobalUnlock(block);
    STGMEDIUM medium;
    medium.tymed = TYMED_MFPICT;
    medium.hGlobal = block;
    auto* source = new COleDataSource;
    source->CacheData(CF_METAFILEPICT, &medium);
    return source;
  };

  COleDataSource* onClipboard = metafilePict();
  onClipboard->SetClipboard();
  onClipboard->InternalRelease();
  COleDataObject data;
  ASSERT_TRUE(data.AttachClipboard());
  EXPECT_TRUE(data.IsDataAvailable(CF_ENHMETAFILE));
  FORMATETC request;
  request.tymed = TYMED_ENHMF;
  STGMEDIUM medium;
  ASSERT_TRUE(data.GetData(CF_ENHMETAFILE, &medium, &request));
  ASSERT_EQ(medium.tymed, static_cast<DWORD>(TYMED_ENHMF));
  ENHMETAHEADER header{};
  ASSERT_EQ(GetEnhMetaFileHeader(medium.hEnhMetaFile, sizeof header, &header), sizeof header);
  // The size passes through the conversion from the older format, so a difference of up to 40
  // units, one per cent of the width, is accepted.
  EXPECT_NEAR(header.rclFrame.right - header.rclFrame.left, 4000, 40);
  ReleaseStgMedium(&medium);
  // The derived metafile comes as a metafile handle only; a request for it in a global block must
  // fail.
  request.tymed = TYMED_HGLOBAL;
  EXPECT_FALSE(data.GetData(CF_ENHMETAFILE, &medium, &request));

  // A drag's data is what its source offers, nothing derived.
  COleDataSource* dragged = metafilePict();
  COleDataObject drop;
  drop.Attach(dragged, TRUE);
  // The drop object was attached before this, and the source must remain usable through it after
  // the creator lets go.
  dragged->InternalRelease();
  EXPECT_TRUE(drop.IsDataAvailable(CF_METAFILEPICT));
  EXPECT_FALSE(drop.IsDataAvailable(CF_ENHMETAFILE));
}

TEST_F(ClipboardForms, TextIsReadInEitherFormWhicheverWasOffered) {
  const std::u16string cyrillic = u"\u0416\u0443\u043a";
  struct Case {
    CLIPFORMAT offered;
    std::string bytes;
    std::string text;     // CF_TEXT; derived ones in code page 1252, terminated
    std::string unicode;  // CF_UNICODETEXT; derived ones terminated
  };
  // The first row maps the byte E9 to é and back through code page 1252. In the last row the three
  // Cyrillic letters do not exist in that code page, so each becomes a question mark. Lengths are
  // given explicitly because the strings contain a zero byte.
  const Case cases[] = {
      {CF_TEXT, std::string("caf\xe9\0", 5), std::string("caf\xe9\0", 5), Wide(u"caf\u00e9") + std::string(2, '\0')},
      // Up to the block's end where no terminator comes.
      {CF_TEXT, "ab", "ab", Wide(u"ab") + std::string(2, '\0')},
      {CF_UNICODETEXT, Wide(cyrillic) + std::string(2, '\0'), std::string("???\0", 4),
       Wide(cyrillic) + std::string(2, '\0')},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.offered);
    auto* source = new COleDataSource;
    source->CacheGlobalData(each.offered, Block(each.bytes));
    source->SetClipboard();
    source->InternalRelease();
    COleDataObject data;
    ASSERT_TRUE(data.AttachClipboard());
    // The form that was offered comes back byte for byte, so the unterminated "ab" stays two bytes
    // long. Only the derived form gains a terminator.
    EXPECT_EQ(TakeBytes(data.GetGlobalData(CF_TEXT)), each.text);
    EXPECT_EQ(TakeBytes(data.GetGlobalData(CF_UNICODETEXT)), each.unicode);
  }
}

TEST_F(ClipboardForms, AnotherProgramsPicturesAndTextAreRead) {
  HENHMETAFILE enhanced = MakeEnhMetafile();
  const std::string emf = EnhMetafileBytes(enhanced);
  DeleteEnhMetaFile(enhanced);
  driver.OfferForeignClipboard({{"image/bmp", SmallBmpFile()},
                                {"image/x-emf", emf},
                                {"text/plain", "\xd0\x96 and caf\xc3\xa9"}});  // UTF-8
  COleDataObject data;
  ASSERT_TRUE(data.AttachClipboard());
  // The content came from outside, so no data source of this program is the owner.
  EXPECT_EQ(COleDataSource::GetClipboardOwner(), nullptr);

  FORMATETC gdi;
  gdi.tymed = TYMED_GDI;
  STGMEDIUM bitmap;
  ASSERT_TRUE(data.GetData(CF_BITMAP, &bitmap, &gdi));
  BITMAP shape{};
  ASSERT_EQ(GetObject(bitmap.hBitmap, sizeof shape, &shape), static_cast<int>(sizeof shape));
  EXPECT_EQ(shape.bmWidth, 3);
  EXPECT_EQ(shape.bmHeight, 2);
  // Top left, top right and bottom right together would expose flipped rows or swapped red and
  // blue.
  EXPECT_EQ(PixelOf(bitmap.hBitmap, 0, 0), 0x0000FFu);
  EXPECT_EQ(PixelOf(bitmap.hBitmap, 2, 0), 0x808080u);
  EXPECT_EQ(PixelOf(bitmap.hBitmap, 2, 1), 0xFF0000u);
  ReleaseStgMedium(&bitmap);

  FORMATETC emfRequest;
  emfRequest.tymed = TYMED_ENHMF;
  STGMEDIUM metafile;
  ASSERT_TRUE(data.GetData(CF_ENHMETAFILE, &metafile, &emfRequest));
  EXPECT_EQ(EnhMetafileBytes(metafile.hEnhMetaFile), emf);
  ReleaseStgMedium(&metafile);

  // The foreign text is UTF-8. For CF_TEXT the Cyrillic letter becomes a question mark and é the
  // single byte E9, giving ten characters and a terminator, 11 bytes in all.
  EXPECT_EQ(TakeBytes(data.GetGlobalData(CF_TEXT)), std::string("? and caf\xe9\0", 11));
  EXPECT_EQ(TakeBytes(data.GetGlobalData(CF_UNICODETEXT)), Wide(u"\u0416 and caf\u00e9") + std::string(2, '\0'));

  // Bytes that are no picture are not one.
  driver.OfferForeignClipboard({{"image/x-emf", "not a metafile"}, {"image/png", "not a png"}});
  // Attached again, so that the requests below go to the new offer and not to the earlier one.
  ASSERT_TRUE(data.AttachClipboard());
  EXPECT_FALSE(data.GetData(CF_ENHMETAFILE, &metafile, &emfRequest));
  EXPECT_FALSE(data.GetData(CF_BITMAP, &bitmap, &gdi));
}

TEST_F(ClipboardForms, AClipboardKeptOpenElsewhereCannotBeRead) {
  auto* source = new COleDataSource;
  source->CacheGlobalData(CF_TEXT, Block(std::string("x\0", 2)));
  source->SetClipboard();
  source->InternalRelease();
  driver.HoldClipboard(true);
  // A pointer that is not null beforehand, so the check below proves that the failing call sets it
  // to null.
  COleDataSource* clipboard = reinterpret_cast<COleDataSource*>(1);
  EXPECT_EQ(OleGetClipboard(&clipboard), CLIPBRD_E_CANT_OPEN);
  EXPECT_EQ(clipboard, nullptr);
  COleDataObject data;
  EXPECT_FALSE(data.AttachClipboard());
  EXPECT_FALSE(IsClipboardFormatAvailable(CF_TEXT));
  driver.HoldClipboard(false);
  ASSERT_EQ(OleGetClipboard(&clipboard), S_OK);
  // A successful OleGetClipboard hands out a reference that the caller must release.
  clipboard->InternalRelease();
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
}

TEST_F(ClipboardForms, EditsRichEditsAndDataSourcesShareOneClipboard) {
  RichEditFixture rich;
  CEdit edit;
  ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE, CRect(10, 120, 210, 140), &rich.parent, 31));

  // Rich text copied pastes as CF_TEXT elsewhere.
  rich.edit.ReplaceSel("from rich");
  // Characters 5 to 9 of "from rich" are the word "rich", so a copy that ignored the selection
  // would be noticed.
  rich.edit.SetSel(5, 9);
  rich.edit.Copy();
  COleDataObject data;
  ASSERT_TRUE(data.AttachClipboard());
  EXPECT_EQ(TakeBytes(data.GetGlobalData(CF_TEXT)), std::string("rich\0", 5));
  data.Release();
  edit.Paste();
  EXPECT_STREQ(rich.driver.WindowText(edit.m_hWnd), "rich");

  // An edit's copy is CF_TEXT for everyone.
  edit.SetWindowText("plain words");
  edit.SetSel(0, 5);
  edit.Copy();
  ASSERT_TRUE(data.AttachClipboard());
  EXPECT_EQ(TakeBytes(data.GetGlobalData(CF_TEXT)), std::string("plain\0", 6));
  data.Release();
  // 0 to -1 selects the whole text, so the paste replaces it and the comparison sees the pasted
  // word alone.
  rich.edit.SetSel(0, -1);
  rich.edit.Paste();
  EXPECT_STREQ(RichText(rich.edit), "plain");

  // A data source's CF_TEXT pastes into both.
  auto* source = new COleDataSource;
  source->CacheGlobalData(CF_TEXT, Block("shared"));  // no terminator
  source->SetClipboard();
  source->InternalRelease();
  rich.edit.SetSel(0, -1);
  // With no terminator in the block, both controls must stop at its end after six characters.
  rich.edit.Paste();
  EXPECT_STREQ(RichText(rich.edit), "shared");
  edit.SetSel(0, -1);
  edit.Paste();
  EXPECT_STREQ(rich.driver.WindowText(edit.m_hWnd), "shared");
}

}  // namespace
