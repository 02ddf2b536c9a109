// Platform-internal: cleared one-byte coverage areas to draw figures and
// text into before they go to a surface. Making an image and starting a
// painter on it for every line or run of text costs more than drawing it,
// so each thread keeps a few images with their painters running and hands
// out cleared corners of them; an area larger than they keep, or asked for
// while its slot is in use, gets an image of its own.
#pragma once

#include <QImage>
#include <QPainter>
#include <QRect>
#include <optional>

class MaskArea {
 public:
  // Slots keep apart areas that are alive at the same time (a figure's
  // outline and fill).
  enum Slot { kOutline, kFill, kText, kSlots };

  MaskArea(Slot slot, int width, int height);
  // An area over coverage someone else holds, only to be read.
  MaskArea(const uchar* bits, qsizetype stride, int width, int height)
      : m_bits(const_cast<uchar*>(bits)), m_stride(stride), m_width(width), m_height(height) {}
  ~MaskArea();
  MaskArea(const MaskArea&) = delete;
  MaskArea& operator=(const MaskArea&) = delete;

  int Width() const { return m_width; }
  int Height() const { return m_height; }
  qsizetype Stride() const { return m_stride; }
  uchar* Row(int y) { return m_bits + y * m_stride; }
  const uchar* Row(int y) const { return m_bits + y * m_stride; }
  // A painter on the area in its first state: no transform, clip or
  // hints, a black pen and no brush.
  QPainter& Painter();

 private:
  struct Kept;
  Kept* m_kept = nullptr;
  uchar* m_bits = nullptr;
  qsizetype m_stride = 0;
  std::optional<QImage> m_own;
  std::optional<QPainter> m_ownPainter;
  bool m_reset = false;
  int m_width = 0;
  int m_height = 0;
};

// The smallest rectangle holding every covered byte of the area, in the
// area's coordinates; empty when nothing is covered.
QRect CoveredBox(const MaskArea& area);
