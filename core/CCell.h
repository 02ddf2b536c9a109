// The shape-sheet cell family: a value of one type, optionally driven by a
// formula, with the two flag bytes that the whole model reads and writes.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "core/ReadAhead.h"
#include "platform/base/CString.h"
#include "platform/base/WinTypes.h"

class CArchive;
class CArchiveStream;

// A cell's formula text, held once for every cell of the process that has
// the same text: a map repeats a few hundred formula texts over millions of
// cells, and a string in each cell made a good part of a large map's
// memory. Cells live on the program's main thread only, as their handles do.
class CSharedFormulaText {
 public:
  CSharedFormulaText() = default;
  CSharedFormulaText(const CSharedFormulaText& other);
  CSharedFormulaText& operator=(const CSharedFormulaText& other);
  // Running out of memory leaves the text as it was.
  CSharedFormulaText& operator=(const CString& text) { return Assign(text.View()); }
  // The same for characters that may lie anywhere, even in this holder's
  // own text: a text held already is taken without a string of its own.
  CSharedFormulaText& Assign(std::string_view text);
  // Most cells hold no text: they go without a call.
  ~CSharedFormulaText() {
    if (m_Number != 0) Release();
  }

  // Stays valid until this holder's text changes.
  const CString& Get() const;
  bool IsEmpty() const { return m_Number == 0; }
  void Empty();
  // How many distinct texts the process holds; for tests.
  static int DistinctCount();

  // One text and the count of its holders.
  struct Entry;

 private:
  void Release();
  Entry* GetEntry() const;
  // The entry's number in the process's table of texts, 0 for none: half
  // a pointer, so that a cell's flags and a small value share the word
  // with it and the handle.
  std::uint32_t m_Number = 0;
};
class CFormulaTokenArray;
class CFormulaValue;
class CMapObject;

// Kind-and-marks byte. 0x01, 0x02 and 0x04 are the formula kind (one of
// them); 0x08 and 0x80 are marks added on top of a kind; 0x10, 0x20 and 0x40
// are independent marks that changing the kind leaves alone.
constexpr BYTE CellFormula = 0x01;
constexpr BYTE CellScaledReference = 0x02;
constexpr BYTE CellPlainValue = 0x04;
constexpr BYTE CellAutoScaleMark = 0x08;
constexpr BYTE CellReferenced = 0x10;
constexpr BYTE CellGlueMark = 0x20;
constexpr BYTE CellNoReferences = 0x40;
constexpr BYTE CellAutoEllipseMark = 0x80;

// State byte.
constexpr BYTE CellEvaluated = 0x01;
constexpr BYTE CellUserFormula = 0x02;
constexpr BYTE CellValid = 0x04;

class CCell {
 public:
  CCell() = default;
  // Deletes the compiled formula; does not touch any reference registry
  // (owners unregister their cells first). Ends the cell's handle.
  virtual ~CCell();
  CCell(const CCell&) = delete;
  CCell& operator=(const CCell&) = delete;

  // The 18 operations, in slot order after the destructor.
  virtual CCell* Clone() const = 0;
  // Formula text, kind and state from another cell of any class; the copy
  // has neither a compiled formula nor CellReferenced. The value stays.
  virtual void CopyFormulaFrom(const CCell& other);
  virtual void Serialize(CArchive& ar);
  virtual void Serialize(CArchiveStream& ar);
  // Once per recalculation; returns the CellEvaluated bit.
  virtual int Evaluate();
  virtual int ForceEvaluate();
  // For a cell that another formula reads while it is being evaluated.
  virtual int EvaluateNested();
  // Display text; "#ERROR!" while the value is not valid.
  virtual CString GetValueText() const = 0;
  // Text for writing formulas and files, whether valid or not.
  virtual CString GetPlainValueText() const = 0;
  // prefix followed by the factor, "%lf".
  virtual CString GetScaledReferenceText(const CString& prefix) const;
  virtual double GetDouble() const = 0;
  virtual void* GetValuePtr() = 0;
  virtual void SetDouble(double value) = 0;
  // Whether SetDouble keeps the value as it is, up to the cell type's own
  // rounding; a formula result the cell cannot hold fails its evaluation.
  virtual bool CanHold(double value) const { return std::isfinite(value); }
  virtual CString GetText() const;
  virtual void SetText(const CString& text);
  virtual void SetScaleFactor(double factor);
  // Makes the formula `referenced * factor`, held only as compiled tokens.
  virtual void SetScaledReference(CCell* referenced, double factor);

  // The only ways other code changes a formula.
  void SetFormula(const CString& text);
  // Compiles for the object that owns the cell; false when it does not
  // compile, leaving the cell as it was.
  bool CompileFormula(CMapObject* object);
  // A plain value that keeps the current value.
  void ClearFormula();
  void FreeCompiledFormula();
  bool HasNoCompiledFormula() const { return m_pCompiled == nullptr; }
  // What to write out: the plain value text, prefix + factor for a scaled
  // reference, else the formula text.
  CString GetFormulaText(const CString& prefix) const;

  // A real kind replaces the kind and both additive marks; CellAutoScaleMark
  // or CellAutoEllipseMark alone is added to the current kind.
  void SetKind(BYTE kind);
  BYTE GetKind() const { return m_Kind; }
  bool HasKind(BYTE bits) const { return (m_Kind & bits) != 0; }
  // The whole byte, as loading and undo put it back.
  void SetKindByte(BYTE kind) { m_Kind = kind; }
  void AddKindMarks(BYTE bits) { m_Kind = static_cast<BYTE>(m_Kind | bits); }
  void ClearKindMarks(BYTE bits) { m_Kind = static_cast<BYTE>(m_Kind & ~bits); }

  BYTE GetState() const { return static_cast<BYTE>(m_State & ~HiddenMarks); }
  bool HasState(BYTE bits) const { return (GetState() & bits) != 0; }
  // Setting CellEvaluated by a writer that gives the value itself also
  // leaves the evaluation note; an evaluation leaves it only when it stores
  // another value than the cell held.
  void SetStateBits(BYTE bits) {
    bits = static_cast<BYTE>(bits & ~HiddenMarks);
    if ((bits & CellEvaluated) != 0) bits = static_cast<BYTE>(bits | NewValueNote);
    m_State = static_cast<BYTE>(m_State | bits);
  }
  void ClearStateBits(BYTE bits) { m_State = static_cast<BYTE>(m_State & ~(bits & ~HiddenMarks)); }
  // Whether the cell took a new value (worked out, given by a writer, or
  // reported) since the last call; the call takes the note away. The
  // recalculation tells an object of a changed cell once for each new
  // value, not once for every cell it reads, and not at all when its value
  // came out as it was. A new cell has the note.
  bool TakeNewValueNote() {
    const bool noted = (m_State & NewValueNote) != 0;
    m_State = static_cast<BYTE>(m_State & ~NewValueNote);
    return noted;
  }
  // Whether the cell took a new value since the recalculation last took
  // the note: an evaluation stored another value (or validity) than it
  // held, or a writer reported it. The recalculation works out a reader
  // again only when something it reads took a new value.
  bool HasValueChangeNote() const { return (m_State & ValueChangeNote) != 0; }
  void NoteValueChange() { m_State = static_cast<BYTE>(m_State | ValueChangeNote | NewValueNote); }
  bool TakeValueChangeNote() {
    const bool noted = HasValueChangeNote();
    m_State = static_cast<BYTE>(m_State & ~ValueChangeNote);
    return noted;
  }
  // Whether a cell this one reads took a new value, or the cell's formula
  // changed, since the cell was last worked out; an evaluation takes the
  // note away.
  bool HasInputChangeNote() const { return (m_State & InputChangeNote) != 0; }
  void NoteInputChange() { m_State = static_cast<BYTE>(m_State | InputChangeNote); }
  // Marks the cell evaluated without working out its formula, for a cell
  // none of whose inputs changed: no evaluation note is left, as nothing
  // changed.
  void MarkUpToDate() { m_State = static_cast<BYTE>(m_State | CellEvaluated); }
  // Whether a reference registry may hold a node for the cell: the mark is
  // set as one is made and never cleared, so a cell without it has none,
  // and a walk over the readers of a changed cell, which has just read
  // each reader's state, passes the many that nothing reads without a
  // look-up in a table of every read cell.
  bool MayHaveNode() const { return (m_State & NodeMark) != 0; }
  // Brings the flag bytes into the cache ahead of a walk that reads and
  // writes them.
  void ReadAheadState() const { read_ahead::ForWrite(&m_State); }
  void NoteNode() { m_State = static_cast<BYTE>(m_State | NodeMark); }
  // The mark of the batch of recalculation that has taken the cell in, 0
  // for none; CBatchCellMarks alone gives it its meaning.
  BYTE GetBatchMark() const { return m_BatchMark; }
  void SetBatchMark(BYTE mark) { m_BatchMark = mark; }

  // The stored formula text, as written (possibly with a leading "=").
  const CString& GetFormula() const { return m_Formula.Get(); }
  // Replaces the text alone, for the compiler's object-id rewrite.
  void SetFormulaText(const CString& text) { m_Formula = text; }
  CFormulaTokenArray* GetCompiledFormula() const { return m_pCompiled; }

  // A handle that stands for this cell in 32-bit fields (link cells, hidden
  // operands, undo records); made on first use, ended by the destructor.
  // Few cells ever have one, so it is kept beside the cell, in a table of
  // the cells that have one, and not in every cell.
  int GetHandle();
  // The cell of a live handle, null for 0 or a stale one.
  static CCell* FromHandle(int handle);

 protected:
  // The evaluation slots' bodies for a cell of class Cell. A class whose
  // result kind, range and storing are final has them worked out without
  // a virtual call for each: nearly every cell a map evaluates is a double
  // cell, and those calls were a good part of a simple formula's cost.
  template <class Cell>
  static int ForceEvaluateCell(Cell& cell);
  template <class Cell>
  static int EvaluateNestedCell(Cell& cell);
  // The body of the numeric evaluation slots after the evaluated test.
  template <class Cell>
  static void RunFormula(Cell& cell);
  // The body of EvaluateNested after the evaluated test.
  template <class Cell>
  static void RunNestedFormula(Cell& cell);
  // Stores an evaluation's result when the evaluation succeeded and marks
  // the value valid or not.
  void StoreResult(const CFormulaValue& result);
  // The same for a cell that takes numbers, given the result's number.
  template <class Cell>
  static void StoreNumberResult(Cell& cell, double number);
  // Whether the result of an evaluation is taken as text.
  virtual bool TakesTextResult() const { return false; }
  // The value as stored, for telling whether an evaluation changed it;
  // a cell whose number reads as a constant overrides it.
  virtual double GetStoredNumber() const { return GetDouble(); }
  // Sets the value from a number, as SetDouble; whether the value as stored
  // (after the cell's own rounding) changed, bit for bit.
  virtual bool StoreNumber(double value) {
    const double before = GetStoredNumber();
    SetDouble(value);
    const double after = GetStoredNumber();
    return std::memcmp(&before, &after, sizeof before) != 0;
  }
  // Whether the cell holds text equal to text.
  virtual bool HoldsText(const CString& text) const { return GetText() == text; }
  // The value field alone, in the archive's byte layout.
  virtual void SerializeValue(CArchive& ar) = 0;
  virtual void SerializeValue(CArchiveStream& ar) = 0;
  // "#ERROR!" from the string table.
  static CString ErrorText();

 private:
  // Marks a cell that has a handle, in a bit of the state byte that the
  // state's readers and writers never see.
  static constexpr BYTE HandleMark = 0x80;
  // Marks a cell that took a new value since the recalculation last took
  // the note; as hidden from the state's readers and writers as the handle
  // mark.
  static constexpr BYTE NewValueNote = 0x40;
  // Marks a cell whose last evaluations stored a new value, until the
  // recalculation takes the note.
  static constexpr BYTE ValueChangeNote = 0x20;
  // Marks a cell waiting for evaluation one of whose inputs took a new value.
  static constexpr BYTE InputChangeNote = 0x10;
  // See MayHaveNode.
  static constexpr BYTE NodeMark = 0x08;
  static constexpr BYTE HiddenMarks = HandleMark | NewValueNote | ValueChangeNote | InputChangeNote | NodeMark;
  // The compiled formula, the text's number, then the three flag bytes: a
  // derived cell's value takes the padding after them, so that a double
  // cell, of which a map holds millions, is four words. The batch mark
  // shares the state's cache line, which the recalculation reads anyway.
  CFormulaTokenArray* m_pCompiled = nullptr;
  CSharedFormulaText m_Formula;
  BYTE m_Kind = CellPlainValue;
  BYTE m_State = CellEvaluated | CellValid | NewValueNote;
  BYTE m_BatchMark = 0;
};

// The factor that a scaled reference on size takes to give value: one
// whose product with size is exactly value where there is one, as there is
// whenever value was itself such a product; else value / size, which can
// give a unit in the last place more or less.
double ScaleFactorGiving(double value, double size);

class CDoubleCell : public CCell {
 public:
  CDoubleCell() = default;
  explicit CDoubleCell(double value) : m_Value(value) {}
  CCell* Clone() const override;
  void CopyFrom(const CDoubleCell& other);
  CString GetValueText() const override;
  CString GetPlainValueText() const override;
  double GetDouble() const override { return m_Value; }
  void* GetValuePtr() override { return &m_Value; }
  void SetDouble(double value) override { m_Value = value; }
  double GetValue() const { return m_Value; }
  int ForceEvaluate() override;
  int EvaluateNested() override;
  bool CanHold(double value) const final { return std::isfinite(value); }

 protected:
  // Its evaluations call the final overrides below directly.
  friend class CCell;
  // Compared in place: most evaluations are of double cells.
  bool StoreNumber(double value) final {
    const bool same = std::memcmp(&m_Value, &value, sizeof value) == 0;
    m_Value = value;
    return !same;
  }
  bool TakesTextResult() const final { return false; }
  double GetStoredNumber() const final { return m_Value; }
  void SerializeValue(CArchive& ar) override;
  void SerializeValue(CArchiveStream& ar) override;

 private:
  double m_Value = 0.0;
};

class CIntCell : public CCell {
 public:
  CIntCell() = default;
  explicit CIntCell(int value) : m_Value(value) {}
  CCell* Clone() const override;
  void CopyFrom(const CIntCell& other);
  CString GetValueText() const override;
  CString GetPlainValueText() const override;
  double GetDouble() const override { return m_Value; }
  void* GetValuePtr() override { return &m_Value; }
  // Nearest, halves away from zero.
  void SetDouble(double value) override;
  bool CanHold(double value) const override;
  int GetValue() const { return m_Value; }
  void SetValue(int value) { m_Value = value; }

 protected:
  void SerializeValue(CArchive& ar) override;
  void SerializeValue(CArchiveStream& ar) override;

 private:
  int m_Value = 0;
};

static_assert(sizeof(CIntCell) == sizeof(CDoubleCell), "an int cell is no larger than a double cell");

static_assert(sizeof(CDoubleCell) == 32, "a double cell is four words");

class CByteCell : public CCell {
 public:
  CByteCell() = default;
  explicit CByteCell(BYTE value) : m_Value(value) {}
  CCell* Clone() const override;
  void CopyFrom(const CByteCell& other);
  CString GetValueText() const override;
  CString GetPlainValueText() const override;
  double GetDouble() const override { return m_Value; }
  void* GetValuePtr() override { return &m_Value; }
  // Truncates toward zero and saturates at 0 and 255.
  void SetDouble(double value) override;
  bool CanHold(double value) const override;
  BYTE GetValue() const { return m_Value; }
  void SetValue(BYTE value) { m_Value = value; }
  // The value of a default format: a cell the user guarded with a formula
  // of their own keeps what its formula gives.
  void SetDefaultValue(BYTE value) {
    if (!HasState(CellUserFormula)) m_Value = value;
  }

 protected:
  void SerializeValue(CArchive& ar) override;
  void SerializeValue(CArchiveStream& ar) override;

 private:
  BYTE m_Value = 0;
};

static_assert(sizeof(CByteCell) == sizeof(CCell), "a byte cell's value fits beside the flag bytes");

// A byte that reads as false when zero and true otherwise.
class CBoolCell : public CCell {
 public:
  CBoolCell() = default;
  explicit CBoolCell(bool value) : m_Value(value ? 1 : 0) {}
  CCell* Clone() const override;
  void CopyFrom(const CBoolCell& other);
  CString GetValueText() const override;
  CString GetPlainValueText() const override;
  double GetDouble() const override { return m_Value; }
  void* GetValuePtr() override { return &m_Value; }
  // Zero (and NaN) is false. A true value keeps its whole part when that
  // is 1..255 and is stored as 1 otherwise, so -1, 0.5 or 256 stay true.
  void SetDouble(double value) override;
  bool IsTrue() const { return m_Value != 0; }
  BYTE GetValue() const { return m_Value; }
  void SetValue(BYTE value) { m_Value = value; }

 protected:
  void SerializeValue(CArchive& ar) override;
  void SerializeValue(CArchiveStream& ar) override;

 private:
  BYTE m_Value = 0;
};

static_assert(sizeof(CBoolCell) == sizeof(CCell), "a bool cell's value fits beside the flag bytes");

class CStringCell : public CCell {
 public:
  CStringCell() = default;
  explicit CStringCell(const CString& value) : m_Value(value) {}
  CCell* Clone() const override;
  void CopyFrom(const CStringCell& other);
  CString GetValueText() const override;
  CString GetPlainValueText() const override;
  CString GetScaledReferenceText(const CString& prefix) const override;
  double GetDouble() const override { return 0.0; }
  void* GetValuePtr() override { return &m_Value; }
  void SetDouble(double) override {}
  CString GetText() const override { return m_Value; }
  void SetText(const CString& text) override { m_Value = text; }
  bool HoldsText(const CString& text) const override { return m_Value == text; }
  void SetScaleFactor(double) override {}
  void SetScaledReference(CCell*, double) override {}

 protected:
  bool TakesTextResult() const override { return true; }
  void SerializeValue(CArchive& ar) override;
  void SerializeValue(CArchiveStream& ar) override;

 private:
  CString m_Value;
};

// A glue reference to another cell, kept as a cell handle (CCell::GetHandle)
// so that a cell that is gone reads as no cell. The value is not archived.
class CLinkCell : public CCell {
 public:
  CLinkCell() = default;
  CCell* Clone() const override;
  void CopyFrom(const CLinkCell& other);
  CString GetValueText() const override;
  CString GetPlainValueText() const override;
  double GetDouble() const override { return -1.0; }
  void* GetValuePtr() override { return nullptr; }
  // Truncates toward zero to 32 bits; a value out of range stores 0.
  void SetDouble(double value) override;
  bool CanHold(double value) const override;
  int GetValue() const { return m_Value; }
  void SetValue(int value) { m_Value = value; }
  // The referenced cell, or null when there is none or it is gone.
  CCell* GetLinkedCell() const { return CCell::FromHandle(m_Value); }
  void SetLinkedCell(CCell* cell) { m_Value = cell ? cell->GetHandle() : 0; }

 protected:
  double GetStoredNumber() const override { return m_Value; }
  void SerializeValue(CArchive&) override {}
  void SerializeValue(CArchiveStream&) override {}

 private:
  int m_Value = 0;
};

static_assert(sizeof(CLinkCell) == sizeof(CDoubleCell), "a link cell is no larger than a double cell");

// A cell that holds a formula only.
class CActionCell : public CCell {
 public:
  CActionCell() = default;
  CCell* Clone() const override;
  CString GetValueText() const override;
  CString GetPlainValueText() const override;
  double GetDouble() const override { return -1.0; }
  void* GetValuePtr() override { return nullptr; }
  void SetDouble(double) override {}

 protected:
  void SerializeValue(CArchive&) override {}
  void SerializeValue(CArchiveStream&) override {}
};
