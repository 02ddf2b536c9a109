// An accessor for one control of a dialog, a property page or a dialog bar:
// the owner says what kind of control it is and then reads and writes it
// only through one set of operations, each of which acts as suits the kind
// and does nothing (answering 0) for the others.
#pragma once

#include "platform/base/CString.h"
#include "platform/gdi/CDC.h"
#include "platform/ui/UiTypes.h"

class CWnd;

class CDlgControl {
 public:
  // The kinds every dialog passes; 3 is not used and no operation answers it.
  enum Kind : int {
    kEdit = 0,
    kStatic = 1,  // also a group box whose label carries the change mark
    kButton = 2,  // check box, radio button or push button
    kUnused = 3,
    kComboBox = 4,
    kOwnerDrawButton = 5,  // the colour buttons
    kTrackBar = 6,
    kListBox = 7,
  };

  CDlgControl() = default;
  CDlgControl(int id, int kind, CWnd* parent) : m_id(id), m_kind(kind), m_parent(parent) {}
  // Neither destroys nor detaches the control window.
  virtual ~CDlgControl() = default;
  CDlgControl(const CDlgControl&) = delete;
  CDlgControl& operator=(const CDlgControl&) = delete;

  // Finds the control in the parent by its id and keeps its handle; throws
  // CNotSupportedException when the parent has no such control.
  void Attach();

  int GetValue() const;
  void SetValue(int value);
  void GetText(CString& text) const;
  void SetText(LPCSTR text);
  void SetSel(int start, int end);
  int SetReadOnly(BOOL readOnly);
  void SetModify(BOOL modified);
  BOOL GetModify() const;
  void SetFocus();
  void Invalidate();
  void Update();
  void GetWindowRect(LPRECT rect) const;
  int Enable();
  int Disable();
  void Show();
  void Hide();
  void MarkChanged();
  void ClearChangedMark();
  int AddString(LPCSTR text);
  int InsertString(LPCSTR text, int index);
  void DeleteString(int index);
  void ResetContent();
  int GetCount() const;
  void GetItemText(int index, CString& text) const;
  void GetComboItemText(int index, CString& text) const;
  int SelectString(LPCSTR text);
  void ShowDropDown(BOOL show);
  int GetSelCount() const;
  int GetSelItems(int maximum, int* indexes) const;
  void SetRange(int minimum, int maximum);
  void SetTicFreq(int frequency);
  void SetImage(HENHMETAFILE metafile);

  virtual void OnAttached() {}
  virtual void OnChanged() {}

  int m_id = 0;
  int m_kind = kEdit;
  CWnd* m_parent = nullptr;  // not owned
  HWND m_hWnd = nullptr;

 private:
  // The control found again through the parent by its id.
  HWND Lookup() const;
  LRESULT SendToControl(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
  bool IsLabel() const { return m_kind == kStatic || m_kind == kButton; }
  bool IsList() const { return m_kind == kComboBox || m_kind == kListBox; }
  void SetDisabledBit(bool disabled);
};

// The change mark on a label: " *" appended at most once. An empty text
// counts as marked, so it stays empty.
bool AppendChangedMark(CString& text);
bool RemoveChangedMark(CString& text);
