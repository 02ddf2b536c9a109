#include "platform/gdi/ScratchMask.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

// Kept images are at most this many pixels; the surfaces of windows and
// of most bitmaps fit.
constexpr long long kMostKeptPixels = 4LL * 1024 * 1024;

}  // namespace

struct MaskArea::Kept {
  QImage image;
  QPainter painter;
  bool busy = false;
};

MaskArea::MaskArea(Slot slot, int width, int height) : m_width(std::max(width, 0)), m_height(std::max(height, 0)) {
  // Never destroyed: their painters would end after the toolkit is gone.
  thread_local Kept* kept = new Kept[kSlots];
  Kept& k = kept[slot];
  const long long pixels = static_cast<long long>(m_width) * m_height;
  if (!k.busy && pixels <= kMostKeptPixels) {
    if (k.image.width() < m_width || k.image.height() < m_height) {
      if (k.painter.isActive()) k.painter.end();
      int w = std::max(m_width, std::max(k.image.width(), 256));
      int h = std::max(m_height, std::max(k.image.height(), 64));
      // Grown in both directions at once it could pass the bound.
      if (static_cast<long long>(w) * h > kMostKeptPixels) {
        w = std::max(m_width, 256);
        h = std::max(m_height, 64);
      }
      k.image = QImage(w, h, QImage::Format_Alpha8);
    }
    if (!k.image.isNull()) {
      k.busy = true;
      m_kept = &k;
      m_bits = k.image.bits();
      m_stride = k.image.bytesPerLine();
      for (int y = 0; y < m_height; ++y) std::memset(Row(y), 0, static_cast<std::size_t>(m_width));
      return;
    }
  }
  m_own.emplace(std::max(m_width, 1), std::max(m_height, 1), QImage::Format_Alpha8);
  if (m_own->isNull()) {
    // Out of memory: an empty area, on which nothing is drawn.
    m_own.emplace(1, 1, QImage::Format_Alpha8);
    m_width = m_height = 0;
  }
  m_own->fill(0);
  m_bits = m_own->bits();
  m_stride = m_own->bytesPerLine();
}

MaskArea::~MaskArea() {
  if (m_ownPainter) m_ownPainter->end();
  if (m_kept != nullptr) m_kept->busy = false;
}

QPainter& MaskArea::Painter() {
  QPainter* painter = nullptr;
  if (m_kept == nullptr) {
    if (!m_ownPainter) m_ownPainter.emplace(&*m_own);
    painter = &*m_ownPainter;
  } else {
    painter = &m_kept->painter;
    if (!painter->isActive()) painter->begin(&m_kept->image);
  }
  if (!m_reset) {
    // What the drawing code may change, set back by hand where it was
    // changed: saving and restoring the whole state costs more than the
    // drawing of a glyph.
    if (!painter->transform().isIdentity()) painter->resetTransform();
    if (painter->hasClipping()) painter->setClipping(false);
    if (painter->renderHints() != QPainter::RenderHints()) painter->setRenderHints(painter->renderHints(), false);
    if (painter->pen() != QPen(Qt::black)) painter->setPen(Qt::black);
    if (painter->brush().style() != Qt::NoBrush) painter->setBrush(Qt::NoBrush);
    if (painter->opacity() != 1.0) painter->setOpacity(1.0);
    if (painter->compositionMode() != QPainter::CompositionMode_SourceOver) {
      painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
    m_reset = true;
  }
  return *painter;
}

QRect CoveredBox(const MaskArea& area) {
  const int width = area.Width();
  const int height = area.Height();
  int left = width;
  int right = -1;
  int top = -1;
  int bottom = -1;
  for (int y = 0; y < height; ++y) {
    const uchar* line = area.Row(y);
    // Most of a glyph's box is empty: eight bytes are looked at at once.
    int first = 0;
    for (std::uint64_t eight = 0; first + 8 <= width; first += 8) {
      std::memcpy(&eight, line + first, sizeof eight);
      if (eight != 0) break;
    }
    while (first < width && line[first] == 0) ++first;
    if (first == width) continue;
    int last = width - 1;
    while (line[last] == 0) --last;
    if (top < 0) top = y;
    bottom = y;
    left = std::min(left, first);
    right = std::max(right, last);
  }
  if (top < 0) return QRect();
  return QRect(QPoint(left, top), QPoint(right, bottom));
}
