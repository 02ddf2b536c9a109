// The typed cells: value texts, conversions, typed copies and value fields.
#include <cmath>

#include "core/CArchiveStream.h"
#include "core/CCell.h"
#include "core/GeometryHelpers.h"
#include "platform/base/CArchive.h"
#include "platform/base/CrtCompat.h"

namespace {
CString Formatted(const char* format, double value) {
  CString text;
  text.Format(format, value);
  return text;
}

CString Formatted(int value) {
  CString text;
  text.Format("%d", value);
  return text;
}

// Truncation toward zero; a value that no int holds gives 0, as the
// original's conversion left no usable low bits either.
int TruncatedOrZero(double value) {
  // The result of the conversion is used only when it succeeds, so a failed one cannot leak a
  // partial number.
  int result = 0;
  return CrtTryDoubleToInt(value, &result) ? result : 0;
}

bool HoldsInt(double value) {
  int unused = 0;
  return CrtTryDoubleToInt(value, &unused);
}

bool HoldsByte(double value) { return value > -1.0 && value < 256.0; }

// Bytes out of range are clamped: wrapping 300 to 44 would silently pick an
// unrelated colour or mode.
BYTE ClampedByte(double value) {
  // Written as a negated test so that NaN, which compares false, gives 0 along with zero and the
  // negatives. The cast below then sees only values between 0 and 255, where it is well defined:
  // 254.9 gives 254.
  if (!(value > 0.0)) return 0;
  if (value >= 255.0) return 255;
  return static_cast<BYTE>(value);
}

// Stored like a byte, so a fraction truncates toward zero: 0.5 is false.
// A whole value the byte cannot hold (-1, 256) stays true instead of
// wrapping to some other byte or to false; whole values a byte holds keep
// their value, as stored files and formulas that read them expect.
BYTE BoolByte(double value) {
  // Without this test NaN would fail both range checks below and come out as true.
  if (std::isnan(value)) return 0;
  const double whole = std::trunc(value);
  if (whole == 0.0) return 0;
  // 2.9 is stored as 2 and 255.5 as 255; 300 and -4 miss this range and become 1. A value such as
  // -0.7 truncates to negative zero, which equals 0.0 and has already returned false.
  if (whole >= 1.0 && whole < 256.0) return static_cast<BYTE>(whole);
  return 1;
}

const char* BoolText(BYTE value) { return value != 0 ? "TRUE" : "FALSE"; }
}  // namespace

// ---- CDoubleCell ----

CCell* CDoubleCell::Clone() const {
  // The caller owns the new cell. CopyFrom brings over the formula part and then the typed value,
  // so a member added to the class has to be added there to survive cloning.
  auto* copy = new CDoubleCell;
  copy->CopyFrom(*this);
  return copy;
}

void CDoubleCell::CopyFrom(const CDoubleCell& other) {
  CopyFormulaFrom(other);
  m_Value = other.m_Value;
}

CString CDoubleCell::GetValueText() const {
  // The number shows only while CellValid is set; otherwise the error text takes its place. The
  // other typed cells follow the same rule.
  return HasState(CellValid) ? Formatted("%.3f", m_Value) : ErrorText();
}

CString CDoubleCell::GetPlainValueText() const {
  // Gives the number whatever the valid state. 100000 itself still prints as 100000.000000, while
  // 250000 switches to 2.500000e+05.
  return Formatted(m_Value > 100000.0 ? "%e" : "%lf", m_Value);
}

// Handles both directions, so the stored and the loaded type stay the same. Only the value passes
// through here, not the formula or the state bits.
void CDoubleCell::SerializeValue(CArchive& ar) {
  if (ar.IsStoring())
    ar << m_Value;
  else
    ar >> m_Value;
}

void CDoubleCell::SerializeValue(CArchiveStream& ar) {
  if (ar.IsStoring())
    ar << m_Value;
  else
    ar >> m_Value;
}

// ---- CIntCell ----

CCell* CIntCell::Clone() const {
  auto* copy = new CIntCell;
  copy->CopyFrom(*this);
  return copy;
}

void CIntCell::CopyFrom(const CIntCell& other) {
  CopyFormulaFrom(other);
  m_Value = other.m_Value;
}

CString CIntCell::GetValueText() const { return HasState(CellValid) ? Formatted(m_Value) : ErrorText(); }

CString CIntCell::GetPlainValueText() const { return Formatted(m_Value); }

// Goes through RoundToInt, unlike CLinkCell, which cuts the fraction off.
void CIntCell::SetDouble(double value) { m_Value = RoundToInt(value); }

bool CIntCell::CanHold(double value) const { return HoldsInt(value); }

void CIntCell::SerializeValue(CArchive& ar) {
  if (ar.IsStoring())
    ar << m_Value;
  else
    ar >> m_Value;
}

void CIntCell::SerializeValue(CArchiveStream& ar) {
  if (ar.IsStoring())
    ar << m_Value;
  else
    ar >> m_Value;
}

// ---- CByteCell ----

CCell* CByteCell::Clone() const {
  auto* copy = new CByteCell;
  copy->CopyFrom(*this);
  return copy;
}

void CByteCell::CopyFrom(const CByteCell& other) {
  CopyFormulaFrom(other);
  m_Value = other.m_Value;
}

CString CByteCell::GetValueText() const { return HasState(CellValid) ? Formatted(m_Value) : ErrorText(); }

CString CByteCell::GetPlainValueText() const { return Formatted(m_Value); }

// Out-of-range input is stored at the nearest limit, not refused: 300 becomes 255 and -5 becomes
// 0. A caller that must notice the loss asks CanHold first, which is false for both.
void CByteCell::SetDouble(double value) { m_Value = ClampedByte(value); }

bool CByteCell::CanHold(double value) const { return HoldsByte(value); }

void CByteCell::SerializeValue(CArchive& ar) {
  if (ar.IsStoring())
    ar << m_Value;
  else
    ar >> m_Value;
}

void CByteCell::SerializeValue(CArchiveStream& ar) {
  if (ar.IsStoring())
    ar << m_Value;
  else
    ar >> m_Value;
}

// ---- CBoolCell ----

CCell* CBoolCell::Clone() const {
  auto* copy = new CBoolCell;
  copy->CopyFrom(*this);
  return copy;
}

void CBoolCell::CopyFrom(const CBoolCell& other) {
  CopyFormulaFrom(other);
  m_Value = other.m_Value;
}

// Any non-zero byte reads as TRUE, so a stored 2 shows the same text as a 1 although the values
// differ.
CString CBoolCell::GetValueText() const { return HasState(CellValid) ? CString(BoolText(m_Value)) : ErrorText(); }

CString CBoolCell::GetPlainValueText() const { return BoolText(m_Value); }

void CBoolCell::SetDouble(double value) { m_Value = BoolByte(value); }

void CBoolCell::SerializeValue(CArchive& ar) {
  if (ar.IsStoring())
    ar << m_Value;
  else
    ar >> m_Value;
}

void CBoolCell::SerializeValue(CArchiveStream& ar) {
  if (ar.IsStoring())
    ar << m_Value;
  else
    ar >> m_Value;
}

// ---- CStringCell ----

CCell* CStringCell::Clone() const {
  auto* copy = new CStringCell;
  copy->CopyFrom(*this);
  return copy;
}

void CStringCell::CopyFrom(const CStringCell& other) {
  CopyFormulaFrom(other);
  m_Value = other.m_Value;
}

CString CStringCell::GetValueText() const { return HasState(CellValid) ? m_Value : ErrorText(); }

// The quotes are part of the result, so an empty value gives a pair of quotes, whereas
// GetValueText gives the bare text.
CString CStringCell::GetPlainValueText() const { return "\"" + m_Value + "\""; }

// A string has no number to scale, so the answer is empty whatever the argument.
CString CStringCell::GetScaledReferenceText(const CString&) const { return CString(); }

void CStringCell::SerializeValue(CArchive& ar) {
  if (ar.IsStoring())
    ar << m_Value;
  else
    ar >> m_Value;
}

void CStringCell::SerializeValue(CArchiveStream& ar) {
  if (ar.IsStoring())
    ar << m_Value;
  else
    ar >> m_Value;
}

// ---- CLinkCell ----

CCell* CLinkCell::Clone() const {
  auto* copy = new CLinkCell;
  copy->CopyFrom(*this);
  return copy;
}

void CLinkCell::CopyFrom(const CLinkCell& other) {
  CopyFormulaFrom(other);
  m_Value = other.m_Value;
}

// The stored integer is not shown; a valid cell gives this fixed text whatever m_Value is.
CString CLinkCell::GetValueText() const { return HasState(CellValid) ? CString("NO DATA") : ErrorText(); }

CString CLinkCell::GetPlainValueText() const { return "NO DATA"; }

// 7.9 is stored as 7. A value outside the int range is stored as 0, which looks the same as a real
// 0; CanHold tells the two apart.
void CLinkCell::SetDouble(double value) { m_Value = TruncatedOrZero(value); }

bool CLinkCell::CanHold(double value) const { return HoldsInt(value); }

// ---- CActionCell ----

CCell* CActionCell::Clone() const {
  auto* copy = new CActionCell;
  // Only the formula part is copied; this class has no typed CopyFrom step as the other cells do.
  copy->CopyFormulaFrom(*this);
  return copy;
}

CString CActionCell::GetValueText() const { return HasState(CellValid) ? CString("NO DATA") : ErrorText(); }

CString CActionCell::GetPlainValueText() const { return "NO DATA"; }
