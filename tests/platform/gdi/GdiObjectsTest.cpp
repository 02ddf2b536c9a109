// Handles, stock objects, GDI object classes and selection.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <thread>
#include <utility>
#include <vector>

#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiDc.h"
#include "platform/gdi/CMetaFileDC.h"
#include "platform/gdi/EnhMetaFile.h"
#include "platform/gdi/GdiObjects.h"

TEST(GdiHandles, DeletedHandleIsRefusedEvenAfterItsSlotIsReused) {
  HPEN first = CreatePen(PS_SOLID, 1, RGB(1, 2, 3));
  ASSERT_NE(first, nullptr);
  ASSERT_TRUE(DeleteObject(first));
  EXPECT_EQ(GetObjectType(first), 0u);
  EXPECT_FALSE(DeleteObject(first));
  LOGPEN lp{};
  EXPECT_EQ(GetObject(first, sizeof(lp), &lp), 0);

  HBRUSH second = CreateSolidBrush(RGB(4, 5, 6));  // likely takes the freed slot
  EXPECT_NE(static_cast<HGDIOBJ>(second), static_cast<HGDIOBJ>(first));
  EXPECT_EQ(GetObjectType(first), 0u);
  EXPECT_EQ(GetObjectType(second), OBJ_BRUSH);
  HDC dc = CreateCompatibleDC(nullptr);
  EXPECT_EQ(SelectObject(dc, first), nullptr);
  DeleteDC(dc);
  DeleteObject(second);
}

// The last DC found is kept for the next call; a deleted DC's handle must
// stop naming it even while something still holds the DC, and a DC that
// takes its slot must not answer to it.
TEST(GdiHandles, DeletedDcHandleIsRefusedRightAfterItWasUsed) {
  // A wrapper that neither owns nor deletes the handle.
  auto pixel = [](HDC dc, int x, int y) {
    CDC view;
    view.m_hDC = view.m_hAttribDC = dc;
    const COLORREF colour = view.GetPixel(x, y);
    view.m_hDC = view.m_hAttribDC = nullptr;
    return colour;
  };
  HDC first = CreateRasterDC(4, 4, RGB(10, 20, 30));
  ASSERT_EQ(pixel(first, 1, 1), RGB(10, 20, 30));
  const std::shared_ptr<GdiDc> held = gdi::FindDc(first);
  ASSERT_NE(held, nullptr);
  ASSERT_TRUE(DeleteDC(first));
  EXPECT_EQ(gdi::FindDc(first), nullptr);
  EXPECT_EQ(pixel(first, 1, 1), CLR_INVALID);

  HDC second = CreateRasterDC(4, 4, RGB(40, 50, 60));
  // The freed slot is the next one taken, so the old handle differs from
  // the new one only by its generation.
  ASSERT_EQ(reinterpret_cast<std::uintptr_t>(second) & 0xFFFFFFFF, reinterpret_cast<std::uintptr_t>(first) & 0xFFFFFFFF);
  EXPECT_EQ(pixel(second, 1, 1), RGB(40, 50, 60));
  EXPECT_EQ(pixel(first, 1, 1), CLR_INVALID);
  EXPECT_EQ(pixel(second, 2, 2), RGB(40, 50, 60));
  DeleteDC(second);
}

// Each thread keeps the last DC it found; a DC deleted by another thread
// between two calls must not answer the next one, and a DC made there in
// its slot answers only to its own handle.
TEST(GdiHandles, DcDeletedOnAnotherThreadIsRefusedAtTheNextCall) {
  HDC first = CreateRasterDC(4, 4, RGB(10, 20, 30));
  CDC view;
  view.m_hDC = view.m_hAttribDC = first;
  ASSERT_EQ(view.GetPixel(1, 1), RGB(10, 20, 30));
  HDC second = nullptr;
  std::thread([&] {
    DeleteDC(first);
    second = CreateRasterDC(4, 4, RGB(40, 50, 60));
  }).join();
  EXPECT_EQ(view.GetPixel(1, 1), CLR_INVALID);
  EXPECT_FALSE(view.SetPixelV(1, 1, RGB(1, 2, 3)));
  view.m_hDC = view.m_hAttribDC = second;
  EXPECT_EQ(view.GetPixel(1, 1), RGB(40, 50, 60));
  view.m_hDC = view.m_hAttribDC = nullptr;
  DeleteDC(second);
}

// Callbacks run the caller's code in the middle of a call: one that deletes
// the DC it is called for leaves the rest of the call failing cleanly on
// the stale handle instead of drawing on what was freed.
TEST(GdiHandles, CallbackDeletingItsOwnDcEndsTheCallCleanly) {
  CMetaFileDC recorder;
  ASSERT_TRUE(recorder.CreateEnhanced(nullptr, nullptr, nullptr, nullptr));
  recorder.Rectangle(1, 1, 3, 3);
  recorder.MoveTo(0, 0);
  recorder.LineTo(4, 4);
  HENHMETAFILE metafile = recorder.CloseEnhanced();
  ASSERT_NE(metafile, nullptr);

  int records = 0;
  HDC dc = CreateRasterDC(4, 4, RGB(10, 20, 30));
  const RECT frame{0, 0, 4, 4};
  auto play = [](HDC target, HANDLETABLE* table, const ENHMETARECORD* record, int objects, LPARAM data) {
    if (++*reinterpret_cast<int*>(data) == 2) DeleteDC(target);
    PlayEnhMetaFileRecord(target, table, record, static_cast<UINT>(objects));
    return 1;
  };
  EXPECT_TRUE(EnumEnhMetaFile(dc, metafile, play, &records, &frame));
  EXPECT_GT(records, 3);
  EXPECT_EQ(GetObjectType(dc), 0u);
  DeleteEnhMetaFile(metafile);

  CDC fonts;
  fonts.Attach(CreateRasterDC(4, 4));
  auto deleteOwnDc = [](const LOGFONT*, const TEXTMETRIC*, DWORD, LPARAM data) {
    DeleteDC(reinterpret_cast<HDC>(data));
    return 0;
  };
  LOGFONT filter{};
  filter.lfCharSet = DEFAULT_CHARSET;
  fonts.EnumFontFamiliesEx(&filter, deleteOwnDc, reinterpret_cast<LPARAM>(fonts.m_hDC), 0);
  EXPECT_EQ(fonts.GetPixel(1, 1), CLR_INVALID);
  EXPECT_FALSE(fonts.DeleteDC());
}

TEST(GdiHandles, GarbageAndMistypedHandlesFailCleanly) {
  const HGDIOBJ garbage[] = {reinterpret_cast<HGDIOBJ>(1), reinterpret_cast<HGDIOBJ>(0xFFFFFFFFFFull),
                             reinterpret_cast<HGDIOBJ>(~std::uintptr_t{0})};
  for (HGDIOBJ h : garbage) {
    EXPECT_EQ(GetObjectType(h), 0u);
    EXPECT_FALSE(DeleteObject(h));
  }
  HPEN pen = CreatePen(PS_SOLID, 1, 0);
  EXPECT_EQ(GetRgnBox(reinterpret_cast<HRGN>(pen), nullptr), ERROR);
  RECT box{};
  EXPECT_EQ(GetRgnBox(reinterpret_cast<HRGN>(pen), &box), ERROR);
  DeleteObject(pen);
}

TEST(GdiHandles, StockObjectsAreSharedAndSurviveDeletion) {
  struct Case {
    int index;
    DWORD type;
  };
  const Case cases[] = {{WHITE_BRUSH, OBJ_BRUSH}, {NULL_BRUSH, OBJ_BRUSH}, {BLACK_PEN, OBJ_PEN},
                        {NULL_PEN, OBJ_PEN},       {SYSTEM_FONT, OBJ_FONT}, {DEFAULT_GUI_FONT, OBJ_FONT},
                        {DEFAULT_PALETTE, OBJ_PAL}};
  for (const Case& c : cases) {
    HGDIOBJ h = GetStockObject(c.index);
    EXPECT_EQ(GetObjectType(h), c.type) << c.index;
    EXPECT_TRUE(DeleteObject(h));
    EXPECT_EQ(GetStockObject(c.index), h);
    EXPECT_EQ(GetObjectType(h), c.type);
  }
  EXPECT_EQ(GetStockObject(9), nullptr);
  EXPECT_EQ(GetStockObject(-1), nullptr);
  LOGBRUSH lb{};
  ASSERT_EQ(GetObject(GetStockObject(LTGRAY_BRUSH), sizeof(lb), &lb), static_cast<int>(sizeof(lb)));
  EXPECT_EQ(lb.lbColor, RGB(192, 192, 192));
}

TEST(GdiObjects, LogicalObjectsRoundTrip) {
  CPen pen(PS_DASH, 0, RGB(10, 20, 30));
  LOGPEN lp{};
  ASSERT_TRUE(pen.GetLogPen(&lp));
  EXPECT_EQ(lp.lopnStyle, PS_DASH);
  EXPECT_EQ(lp.lopnColor, RGB(10, 20, 30));

  LOGBRUSH brush{BS_SOLID, RGB(1, 1, 1), 0};
  CPen geometric(PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_FLAT | PS_JOIN_MITER, 7, &brush);
  EXTLOGPEN ext{};
  ASSERT_GT(geometric.GetExtLogPen(&ext), 0);
  EXPECT_EQ(ext.elpWidth, 7u);
  EXPECT_EQ(ext.elpPenStyle, PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_FLAT | PS_JOIN_MITER);
  ASSERT_TRUE(geometric.GetLogPen(&lp));
  EXPECT_EQ(lp.lopnWidth.x, 7);

  CBrush hatch(HS_DIAGCROSS, RGB(9, 8, 7));
  LOGBRUSH lb{};
  ASSERT_TRUE(hatch.GetLogBrush(&lb));
  EXPECT_EQ(lb.lbStyle, BS_HATCHED);
  EXPECT_EQ(lb.lbHatch, static_cast<ULONG_PTR>(HS_DIAGCROSS));

  CFont font;
  ASSERT_TRUE(font.CreateFont(-13, 0, 0, 0, FW_BOLD, 1, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Arial"));
  LOGFONT lf{};
  ASSERT_TRUE(font.GetLogFont(&lf));
  EXPECT_EQ(lf.lfHeight, -13);
  EXPECT_EQ(lf.lfWeight, FW_BOLD);
  EXPECT_STREQ(lf.lfFaceName, "Arial");
}

TEST(GdiObjects, InvalidCreationRequestsAreRefused) {
  LOGBRUSH solid{BS_SOLID, 0, 0};
  const DWORD tooManyDashes[17] = {};
  EXPECT_EQ(CreateHatchBrush(6, 0), nullptr);
  EXPECT_EQ(CreatePen(9, 1, 0), nullptr);
  EXPECT_EQ(ExtCreatePen(PS_COSMETIC | PS_SOLID, 3, &solid, 0, nullptr), nullptr);
  EXPECT_EQ(ExtCreatePen(PS_GEOMETRIC | PS_USERSTYLE, 3, &solid, 17, tooManyDashes), nullptr);
  EXPECT_EQ(CreateBitmap(100000, 100000, 1, 32, nullptr), nullptr);
  EXPECT_EQ(CreateBitmap(-1, 10, 1, 32, nullptr), nullptr);
  EXPECT_EQ(CreateBitmap(10, 10, 2, 1, nullptr), nullptr);
  CBitmap missing;
  EXPECT_FALSE(missing.LoadBitmap(30996));
}

TEST(GdiObjects, BitmapResourcesComeFromTheRegisteredLoader) {
  // A 1 x 1 24-bit packed DIB holding one red pixel.
  static const BYTE kDib[] = {40, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 24, 0, 0, 0, 0, 0, 4, 0, 0, 0,
                              0,  0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  0, 0, 0, 255, 0};
  SetBitmapResourceLoader([](UINT id, const BYTE** data, std::size_t* size) {
    if (id != 7) return false;
    *data = kDib;
    *size = sizeof(kDib);
    return true;
  });
  CBitmap bitmap;
  EXPECT_FALSE(bitmap.LoadBitmap(8));
  ASSERT_TRUE(bitmap.LoadBitmap(7));
  CDC memory;
  memory.CreateCompatibleDC(nullptr);
  CBitmap* old = memory.SelectObject(&bitmap);
  EXPECT_EQ(memory.GetPixel(0, 0), RGB(255, 0, 0));
  memory.SelectObject(old);
  SetBitmapResourceLoader(nullptr);
}

TEST(CDCSelection, ReturnsThePreviousObjectOfEachKind) {
  CDC dc;
  ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
  CPen red(PS_SOLID, 1, RGB(255, 0, 0));
  CPen blue(PS_SOLID, 1, RGB(0, 0, 255));
  CBrush green(RGB(0, 255, 0));

  CPen* original = dc.SelectObject(&red);
  ASSERT_NE(original, nullptr);
  EXPECT_EQ(original->m_hObject, GetStockObject(BLACK_PEN));
  EXPECT_EQ(dc.SelectObject(&blue), &red);  // the owning object, not a copy
  EXPECT_EQ(dc.SelectObject(original), &blue);
  CBrush* oldBrush = dc.SelectObject(&green);
  EXPECT_EQ(oldBrush->m_hObject, GetStockObject(WHITE_BRUSH));
  EXPECT_EQ(dc.SelectStockObject(NULL_BRUSH)->m_hObject, green.m_hObject);
  EXPECT_EQ(dc.GetCurrentBrush()->m_hObject, GetStockObject(NULL_BRUSH));
}

TEST(CDCSelection, WrapperOfADeletedObjectStaysUsable) {
  CDC dc;
  ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
  CPen* previous = nullptr;
  {
    CPen temporary(PS_SOLID, 1, RGB(1, 1, 1));
    HPEN raw = CreatePen(PS_SOLID, 1, RGB(2, 2, 2));
    dc.SelectObject(raw);
    previous = dc.SelectObject(&temporary);  // a lasting wrapper for raw
    ASSERT_NE(previous, nullptr);
    EXPECT_EQ(previous->m_hObject, raw);
    dc.SelectStockObject(BLACK_PEN);
    DeleteObject(raw);
  }
  // Selecting the stale wrapper fails and leaves the selection alone.
  EXPECT_EQ(dc.SelectObject(previous), nullptr);
  EXPECT_EQ(dc.GetCurrentPen()->m_hObject, GetStockObject(BLACK_PEN));
}

TEST(CDCSelection, BitmapGoesIntoOneMemoryDCAtATime) {
  CBitmap bitmap;
  ASSERT_TRUE(bitmap.CreateBitmap(4, 4, 1, 32, nullptr));
  CDC a, b;
  a.CreateCompatibleDC(nullptr);
  b.CreateCompatibleDC(nullptr);
  ASSERT_NE(a.SelectObject(&bitmap), nullptr);
  EXPECT_EQ(b.SelectObject(&bitmap), nullptr);
  HDC screen = GetDC(nullptr);
  EXPECT_EQ(SelectObject(screen, bitmap.m_hObject), nullptr);  // only memory DCs take bitmaps
  ReleaseDC(nullptr, screen);
}

TEST(GdiObjects, PaletteEntriesAndNearestIndex) {
  BYTE block[4 + 3 * 4] = {0x00, 0x03, 3, 0};
  auto* lp = reinterpret_cast<LOGPALETTE*>(block);
  lp->palPalEntry[0] = {0, 0, 0, 0};
  (&lp->palPalEntry[0])[1] = {255, 0, 0, 0};
  (&lp->palPalEntry[0])[2] = {0, 0, 250, 0};
  CPalette palette;
  ASSERT_TRUE(palette.CreatePalette(lp));
  EXPECT_EQ(palette.GetEntryCount(), 3);
  EXPECT_EQ(palette.GetNearestPaletteIndex(RGB(200, 10, 10)), 1u);
  EXPECT_EQ(palette.GetNearestPaletteIndex(RGB(0, 0, 255)), 2u);
  PALETTEENTRY e{};
  EXPECT_EQ(palette.GetPaletteEntries(1, 1, &e), 1u);
  EXPECT_EQ(e.peRed, 255);

  // Selecting and realizing is accepted; PALETTEINDEX colours resolve
  // through the selected palette.
  HDC dc = CreateRasterDC(2, 1);
  CDC cdc;
  cdc.Attach(dc);
  EXPECT_NE(cdc.SelectPalette(&palette, FALSE), nullptr);
  EXPECT_EQ(cdc.RealizePalette(), 0u);
  cdc.SetPixel(0, 0, PALETTEINDEX(2));
  EXPECT_EQ(cdc.GetPixel(0, 0), RGB(0, 0, 250));
}

TEST(GdiObjects, SystemColoursAreTheClassicScheme) {
  EXPECT_EQ(GetSysColor(COLOR_BTNFACE), RGB(192, 192, 192));
  EXPECT_EQ(GetSysColor(COLOR_BTNSHADOW), RGB(128, 128, 128));
  EXPECT_EQ(GetSysColor(COLOR_WINDOW), RGB(255, 255, 255));
  LOGBRUSH lb{};
  HBRUSH face = GetSysColorBrush(COLOR_BTNFACE);
  ASSERT_TRUE(GetObject(face, sizeof(lb), &lb));
  EXPECT_EQ(lb.lbColor, GetSysColor(COLOR_BTNFACE));
  EXPECT_EQ(GetSysColorBrush(COLOR_BTNFACE), face);
  EXPECT_EQ(GetSysColorBrush(99), nullptr);
}

// The C++ object that owns a handle is what selection hands back for it,
// for as long as it owns it: not after it let go, not for a handle that
// took its slot, not where another class is asked for.
TEST(GdiHandles, OwnersAnswerForTheirHandlesUntilTheyLetGo) {
  CDC dc;
  dc.Attach(CreateRasterDC(4, 4));
  auto first = std::make_unique<CFont>();
  CFont second;
  first->CreatePointFont(100, "Arial");
  second.CreatePointFont(120, "Arial");
  CFont* stock = dc.SelectObject(first.get());
  EXPECT_EQ(dc.SelectObject(&second), first.get());
  EXPECT_EQ(dc.SelectObject(first.get()), &second);
  EXPECT_EQ(CGdiObject::FromHandle(second.m_hObject), &second);
  EXPECT_NE(static_cast<CGdiObject*>(CPen::FromHandle(reinterpret_cast<HPEN>(second.m_hObject))), &second);

  // Deleted while selected, the handle names nothing; its slot's next
  // object has a wrapper of its own.
  const HGDIOBJ gone = first->m_hObject;
  first.reset();
  EXPECT_EQ(CGdiObject::FromHandle(gone), nullptr);
  EXPECT_EQ(dc.SelectObject(stock), nullptr);
  CFont third;
  third.CreatePointFont(140, "Arial");
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(third.m_hObject) & 0xFFFFFFFF,
            reinterpret_cast<std::uintptr_t>(gone) & 0xFFFFFFFF);
  const HGDIOBJ unowned = third.Detach();
  CGdiObject* lasting = CGdiObject::FromHandle(unowned);
  ASSERT_NE(lasting, nullptr);
  EXPECT_EQ(lasting->m_hObject, unowned);
  EXPECT_EQ(CFont::FromHandle(static_cast<HFONT>(unowned)), lasting);
  EXPECT_TRUE(DeleteObject(unowned));

  // Two owners of one stock object: the later answers, and once it lets
  // go the handle has no owner rather than a stale one.
  {
    CBrush earlier, later;
    earlier.CreateStockObject(GRAY_BRUSH);
    later.CreateStockObject(GRAY_BRUSH);
    EXPECT_EQ(CBrush::FromHandle(static_cast<HBRUSH>(later.m_hObject)), &later);
    later.Detach();
    CBrush* wrapper = CBrush::FromHandle(static_cast<HBRUSH>(earlier.m_hObject));
    EXPECT_NE(wrapper, &later);
    EXPECT_NE(wrapper, nullptr);
  }

  // Selection and deletion take each kind of handle for what it is.
  EXPECT_EQ(dc.SelectObject(reinterpret_cast<HGDIOBJ>(dc.m_hDC)), nullptr);
  EXPECT_FALSE(DeleteObject(dc.m_hDC));
  EXPECT_EQ(dc.GetPixel(0, 0), RGB(255, 255, 255));
  CRgn clip;
  clip.CreateRectRgn(0, 0, 2, 2);
  EXPECT_EQ(dc.SelectObject(clip.m_hObject), reinterpret_cast<HGDIOBJ>(SIMPLEREGION));
  EXPECT_EQ(dc.SetPixel(3, 3, RGB(1, 2, 3)), CLR_INVALID);
}

// Surfaces of a size that comes and goes share buffers; a new one must
// still start wholly in its own fill, whatever the one before left, and be
// writable to its last pixel (a kept buffer is fenced off while kept).
TEST(GdiSurfaces, NewSurfaceStartsInItsFillWhateverWentBefore) {
  struct Case {
    int width, height;
    std::uint32_t fill;
  };
  const Case cases[] = {{400, 300, 0x123456u}, {400, 300, 0u}, {390, 300, 0xFFFFFFu}, {500, 300, 0xABCDEFu}};
  for (const Case& c : cases) {
    { GdiSurface(c.width, c.height, false, 0x00FF00FFu).pixels.back() = 7; }
    GdiSurface surface(c.width, c.height, false, c.fill);
    ASSERT_EQ(surface.pixels.size(), static_cast<std::size_t>(c.width) * c.height);
    for (std::uint32_t p : surface.pixels) ASSERT_EQ(p, c.fill) << c.width << "x" << c.height;
    surface.pixels.back() = 1;
  }
}

// Unowned handles asked for in a mixed order, by more handles and classes
// than a thread keeps aside, while owners take stock objects and let them
// go: each answer is the owner while there is one, and otherwise the one
// lasting wrapper of that handle and class, naming the handle.
TEST(GdiHandles, LastingWrappersStayOnePerHandleAndClassWhateverTheOrder) {
  std::vector<HGDIOBJ> handles;
  for (int index : {WHITE_BRUSH, GRAY_BRUSH, BLACK_BRUSH, NULL_BRUSH, WHITE_PEN, BLACK_PEN, NULL_PEN})
    handles.push_back(GetStockObject(index));
  std::vector<HGDIOBJ> made;
  for (int i = 0; i < 5; ++i) made.push_back(CreatePen(PS_SOLID, 1, RGB(i, 0, 0)));
  handles.insert(handles.end(), made.begin(), made.end());

  std::map<std::pair<HGDIOBJ, bool>, CGdiObject*> first;
  CPen owner;
  unsigned seed = 7;
  for (int step = 0; step < 600; ++step) {
    seed = seed * 1103515245u + 12345u;
    const HGDIOBJ handle = handles[(seed >> 16) % handles.size()];
    const bool asPen = ((seed >> 8) & 1) != 0;
    SCOPED_TRACE(step);
    if (step % 50 == 25) {
      // An owner takes a stock pen for a while.
      owner.Detach();
      owner.CreateStockObject(step % 100 == 25 ? BLACK_PEN : WHITE_PEN);
    } else if (step % 50 == 40) {
      owner.Detach();
    }
    CGdiObject* answer = asPen ? CPen::FromHandle(static_cast<HPEN>(handle)) : CGdiObject::FromHandle(handle);
    ASSERT_NE(answer, nullptr);
    const bool pen = GetObjectType(handle) == OBJ_PEN;
    if (owner.m_hObject == handle && (pen || !asPen)) {
      EXPECT_EQ(answer, &owner);
      continue;
    }
    EXPECT_EQ(answer->m_hObject, handle);
    EXPECT_TRUE(!asPen || answer->IsKindOf(RUNTIME_CLASS(CPen)));
    auto [at, added] = first.emplace(std::make_pair(handle, asPen), answer);
    if (!added) EXPECT_EQ(answer, at->second);
  }
  owner.Detach();
  for (HGDIOBJ handle : made) DeleteObject(handle);
}
