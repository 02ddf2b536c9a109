// CImageList over the raster blits.
#include "platform/gdi/CImageList.h"

#include <algorithm>

#include "platform/gdi/CDCInternal.h"
#include "platform/gdi/GdiRaster.h"

// Cuts bitmap strips into equal cells and keeps each cell as two surfaces, one with its colours
// and one telling where it shows; Draw combines the two in one raster operation. Both Add
// overloads find the bitmap's surface and leave the cutting to AddImages, and Replace goes through
// Add as well. Create has to come before images are added, since it fixes the cell size and the
// ILC_MASK flag that cutting and drawing both consult. Images are addressed by position, so
// removing one moves those behind it down.
IMPLEMENT_DYNCREATE(CImageList, CObject)

struct CImageList::Image {
  GdiSurface pixels;
  GdiSurface opaque;  // white where the image shows
};

CImageList::CImageList() = default;
CImageList::~CImageList() = default;

BOOL CImageList::Create(int cx, int cy, UINT flags, int initial, int grow) {
  if (m_created || cx <= 0 || cy <= 0 || !GdiSurfaceSizeAllowed(cx, cy)) return FALSE;
  m_cx = cx;
  m_cy = cy;
  m_flags = flags;
  m_created = true;
  // The clamp makes the hint harmless: -5 reserves nothing and 5000 reserves 1024, while the
  // vector still grows past that when images are added.
  m_images.reserve(static_cast<std::size_t>(std::clamp(initial, 0, 1024)));
  return TRUE;
}

// The background colour is left as it was, so it carries over to the list that the next Create
// starts.
BOOL CImageList::DeleteImageList() {
  if (!m_created) return FALSE;
  m_images.clear();
  m_created = false;
  return TRUE;
}

int CImageList::GetImageCount() const { return static_cast<int>(m_images.size()); }

BOOL CImageList::GetIconSize(int* cx, int* cy) const {
  if (!m_created || !cx || !cy) return FALSE;
  *cx = m_cx;
  *cy = m_cy;
  return TRUE;
}

// Only whole cells are cut: a strip 50 wide with 16-wide cells gives images at 0, 16 and 32, and
// the last two columns are dropped. Rows below the cell height are not read.
int CImageList::AddImages(const GdiSurface& strip, const GdiSurface* maskStrip, std::optional<COLORREF> maskColor) {
  if (!m_created || strip.width < m_cx || strip.height < m_cy) return -1;
  const int first = GetImageCount();
  const std::uint32_t key = maskColor ? gdi::ToPixel(*maskColor) : 0;
  for (int n = 0; n + m_cx <= strip.width; n += m_cx) {
    auto image = std::make_shared<Image>();
    image->pixels = GdiSurface(m_cx, m_cy, false);
    image->opaque = GdiSurface(m_cx, m_cy, true, 0xFFFFFF);
    for (int y = 0; y < m_cy; ++y) {
      for (int x = 0; x < m_cx; ++x) {
        // The top byte is dropped so that it can neither upset the comparison with the key nor
        // reach the stored image.
        const std::uint32_t p = strip.Row(y)[n + x] & 0xFFFFFF;
        bool transparent = false;
        // Without ILC_MASK every pixel stays opaque, even if a mask or key was passed. With it, a
        // mask strip takes precedence over the key colour.
        if (m_flags & ILC_MASK) {
          if (maskStrip) {
            // A mask smaller than the strip leaves the pixels outside it opaque; the bounds are
            // tested first so that its rows are not read past their end.
            transparent = n + x < maskStrip->width && y < maskStrip->height &&
                          (maskStrip->Row(y)[n + x] & 0xFFFFFF) != 0;
          } else if (maskColor) {
            transparent = p == key;
          }
        }
        // Masked pixels are kept black, so the image can be ORed onto a
        // screen cleared by its mask, as the classic two-pass drawing does.
        image->pixels.Row(y)[x] = transparent ? 0 : p;
        image->opaque.Row(y)[x] = transparent ? 0 : 0xFFFFFF;
      }
    }
    m_images.push_back(std::move(image));
  }
  return first;
}

int CImageList::Add(CBitmap* bitmap, COLORREF maskColor) {
  auto b = gdi::FindAs<GdiBitmap>(bitmap ? bitmap->m_hObject : nullptr, OBJ_BITMAP);
  if (!b) return -1;
  b->StoreToDibBits();
  return AddImages(*b->surface, nullptr, maskColor);
}

// A missing mask, or a handle that is not a bitmap, does not fail the call: the images are then
// added fully opaque.
int CImageList::Add(CBitmap* bitmap, CBitmap* mask) {
  auto b = gdi::FindAs<GdiBitmap>(bitmap ? bitmap->m_hObject : nullptr, OBJ_BITMAP);
  if (!b) return -1;
  auto m = gdi::FindAs<GdiBitmap>(mask ? mask->m_hObject : nullptr, OBJ_BITMAP);
  return AddImages(*b->surface, m ? m->surface.get() : nullptr, std::nullopt);
}

BOOL CImageList::Remove(int index) {
  // Index -1 empties the list but leaves it created, so images can be added again at once.
  if (index == -1) {
    m_images.clear();
    return TRUE;
  }
  if (index < 0 || index >= GetImageCount()) return FALSE;
  m_images.erase(m_images.begin() + index);
  return TRUE;
}

// The new images are first added at the end. In a list of five, a strip of three lands at 5, 6 and
// 7; image 5 is then shared into the wanted slot and the resize drops all three tail entries. If
// Add fails, the list is unchanged.
BOOL CImageList::Replace(int index, CBitmap* bitmap, CBitmap* mask) {
  if (index < 0 || index >= GetImageCount()) return FALSE;
  std::vector<std::shared_ptr<Image>> saved = m_images;
  const int added = Add(bitmap, mask);
  if (added < 0) return FALSE;
  m_images[static_cast<std::size_t>(index)] = m_images[static_cast<std::size_t>(added)];
  m_images.resize(saved.size());
  return TRUE;
}

BOOL CImageList::ReplaceWithImage(int index, const CImageList& source, int sourceIndex) {
  if (index < 0 || index >= GetImageCount() || sourceIndex < 0 || sourceIndex >= source.GetImageCount()) return FALSE;
  const Image& from = *source.m_images[static_cast<std::size_t>(sourceIndex)];
  // A separate image is filled before the slot changes, so source may be this same list, and even
  // the same slot.
  auto image = std::make_shared<Image>();
  image->pixels = GdiSurface(m_cx, m_cy, false);
  image->opaque = GdiSurface(m_cx, m_cy, true, 0);
  const int width = std::min(m_cx, source.m_cx);
  const int height = std::min(m_cy, source.m_cy);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      image->pixels.Row(y)[x] = from.pixels.Row(y)[x];
      image->opaque.Row(y)[x] = from.opaque.Row(y)[x];
    }
  }
  m_images[static_cast<std::size_t>(index)] = std::move(image);
  return TRUE;
}

COLORREF CImageList::SetBkColor(COLORREF color) {
  const COLORREF old = m_bkColor;
  m_bkColor = color;
  return old;
}

BOOL CImageList::Draw(CDC* dc, int image, POINT point, UINT style) {
  if (!dc || image < 0 || image >= GetImageCount()) return FALSE;
  auto d = cdc::Dc(dc->m_hDC);
  if (!d) return FALSE;
  cdc::Trace(*d, [&] { return cdc::Format("ImageList_Draw(%d,%d,%d,%u)", image, point.x, point.y, style); });
  // A recording DC gets the trace call and a success answer, but no blit.
  if (cdc::Recording(*d)) return TRUE;
  const Image& img = *m_images[static_cast<std::size_t>(image)];
  // Only the corner passes through the DC's mapping. The cell size is used as device pixels, so
  // images are not scaled with the mapping mode.
  const POINT a = d->ToDevice(point);
  GdiBlt blt;
  blt.dst = {a.x, a.y, a.x + m_cx, a.y + m_cy};
  blt.src = {0, 0, m_cx, m_cy};
  if (style & ILD_MASK) {
    blt.source = &img.opaque;
    // The stored surface is white where the image shows; inverting it draws the image's shape
    // black on white.
    blt.rop = NOTSRCCOPY;
    blt.textColor = 0;
    blt.bkColor = 0xFFFFFF;
    return d->Backend().Blt(blt, d->Clip()) ? TRUE : FALSE;
  }
  const bool masked = (m_flags & ILC_MASK) != 0;
  // The whole cell is filled first, because the masked blit below leaves transparent pixels alone
  // and so lets this colour show through them.
  if (masked && !(style & ILD_TRANSPARENT) && m_bkColor != CLR_NONE) {
    GdiBlt fill = blt;
    fill.source = nullptr;
    GdiPaint paint;
    paint.color = d->Resolve(m_bkColor);
    fill.pattern = paint;
    fill.rop = PATCOPY;
    d->Backend().Blt(fill, d->Clip());
  }
  blt.source = &img.pixels;
  blt.rop = SRCCOPY;
  if (masked) {
    // Opaque pixels take the image, the others keep the destination.
    blt.mask = &img.opaque;
    blt.rop = MAKEROP4(SRCCOPY, 0x00AA0029);
  }
  return d->Backend().Blt(blt, d->Clip()) ? TRUE : FALSE;
}
