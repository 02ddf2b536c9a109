// Gradient description kept in a shared, counted body that is copied only when one holder changes it.
#include "storage/CGradient.h"

#include <algorithm>

// Implements copy-on-write for gradient settings. Copies of a CGradient point to one body and
// raise its useCount; the holder that brings the count to 0 deletes it. Setters call MakeOwnBody
// before writing, so a change never shows in other holders. The count is a plain integer, so
// holders of one body on different threads need outside locking.
struct CGradientBody {
  std::uint32_t useCount = 1;
  std::uint32_t kind = 0;
  std::uint32_t startColor = 0;
  std::uint32_t endColor = 0xFFFFFF;
  std::uint16_t parameters[CGradient::PARAMETER_COUNT] = {0, 0, 50, 50, 100, 100, 0};
};

CGradient::CGradient() : m_body(new CGradientBody) {}

CGradient::CGradient(std::uint32_t kind) : CGradient() {
  // The delegated constructor has just made this body with a count of 1, so it can be written
  // directly.
  m_body->kind = kind;
}

CGradient::CGradient(std::uint32_t kind, std::uint32_t startColor, std::uint32_t endColor) : CGradient(kind) {
  m_body->startColor = startColor;
  m_body->endColor = endColor;
}

CGradient::CGradient(const CGradient& other) : m_body(other.m_body) {
  ++m_body->useCount;
}

CGradient& CGradient::operator=(const CGradient& other) {
  // The other body is counted up before ours is counted down, so assigning a gradient to itself
  // cannot delete the body still in use.
  ++other.m_body->useCount;
  if (--m_body->useCount == 0) delete m_body;
  m_body = other.m_body;
  return *this;
}

CGradient::~CGradient() {
  if (--m_body->useCount == 0) delete m_body;
}

void CGradient::MakeOwnBody() {
  if (m_body->useCount == 1) return;
  auto* own = new CGradientBody(*m_body);
  // The copy also took over the old useCount and must start again with one holder.
  own->useCount = 1;
  --m_body->useCount;
  m_body = own;
}

bool CGradient::operator==(const CGradient& other) const {
  const CGradientBody& a = *m_body;
  const CGradientBody& b = *other.m_body;
  return m_body == other.m_body ||
         (a.kind == b.kind && a.startColor == b.startColor && a.endColor == b.endColor &&
          std::equal(a.parameters, a.parameters + PARAMETER_COUNT, b.parameters));
}

std::uint32_t CGradient::GetKind() const { return m_body->kind; }
std::uint32_t CGradient::GetStartColor() const { return m_body->startColor; }
std::uint32_t CGradient::GetEndColor() const { return m_body->endColor; }

// An index out of range gives 0, which looks the same as a stored 0.
std::uint16_t CGradient::GetParameter(int index) const {
  return index >= 0 && index < PARAMETER_COUNT ? m_body->parameters[index] : 0;
}

void CGradient::SetKind(std::uint32_t kind) {
  MakeOwnBody();
  m_body->kind = kind;
}

void CGradient::SetStartColor(std::uint32_t color) {
  MakeOwnBody();
  m_body->startColor = color;
}

void CGradient::SetEndColor(std::uint32_t color) {
  MakeOwnBody();
  m_body->endColor = color;
}

void CGradient::SetParameter(int index, std::uint16_t value) {
  // Tested before MakeOwnBody, so a rejected index does not cost a copy.
  if (index < 0 || index >= PARAMETER_COUNT) return;
  MakeOwnBody();
  m_body->parameters[index] = value;
}
