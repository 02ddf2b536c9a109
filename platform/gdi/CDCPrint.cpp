// CDC's print-job calls over the printer functions.
#include "platform/gdi/CDC.h"
#include "platform/gdi/Printer.h"

// Creation hands a new global handle to Attach and returns its result, while the job calls pass
// m_hDC on, so a DC is attached first and pages run between StartDoc and EndDoc.
BOOL CDC::CreateDC(LPCSTR driver, LPCSTR device, LPCSTR output, const DEVMODE* devMode) {
  return Attach(::CreateDC(driver, device, output, devMode));
}

BOOL CDC::CreateIC(LPCSTR driver, LPCSTR device, LPCSTR output, const DEVMODE* devMode) {
  // Without the :: the name would find this member instead of the global function.
  return Attach(::CreateIC(driver, device, output, devMode));
}

int CDC::StartDoc(const DOCINFO* info) { return ::StartDoc(m_hDC, info); }

int CDC::StartDoc(LPCSTR documentName) {
  // Zeroed, so fields not set below, such as the output name, stay null.
  DOCINFO info{};
  info.cbSize = sizeof info;
  info.lpszDocName = documentName;
  return ::StartDoc(m_hDC, &info);
}

int CDC::StartPage() { return ::StartPage(m_hDC); }
int CDC::EndPage() { return ::EndPage(m_hDC); }
int CDC::EndDoc() { return ::EndDoc(m_hDC); }
int CDC::AbortDoc() { return ::AbortDoc(m_hDC); }
int CDC::Escape(int escape, int inBytes, LPCSTR in, LPVOID out) { return ::Escape(m_hDC, escape, inBytes, in, out); }
