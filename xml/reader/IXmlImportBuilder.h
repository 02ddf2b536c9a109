// What the element handlers of the XML reader ask of the import: one
// interface, so that the handlers can be tested against a recording double
// and the builders against the real model.
#pragma once

#include "platform/base/CString.h"

// The value the handlers pass for a value the file does not give; the
// builders then leave their target unchanged.
constexpr int XmlNotGiven = -5;
constexpr double XmlNotGivenReal = -5.0;

// The section kinds of SetImportSectionKind.
constexpr int XmlSectionDefaults = 1;
constexpr int XmlSectionShapes = 7;

class IXmlImportBuilder {
 public:
  virtual ~IXmlImportBuilder() = default;

  // ---- the target document (the root element) ----
  // Makes the target document from the start template. Throws
  // ErrInternalError or ErrMemAlloc when none can be made.
  virtual void NewImportDocument() = 0;
  // Makes the target document from the template or document file the root
  // names; false when that file gave none (a new document was made
  // instead).
  virtual bool OpenImportTemplate(const char* path) = 0;
  virtual bool HasImportDocument() const = 0;
  // The measurement unit of the target document's drawing.
  virtual int GetDocumentUnit() const = 0;
  // Records the objects the target document's pages already hold.
  virtual void RegisterTemplateObjects() = 0;
  // The end of the root element: references and glue resolved, ids rebuilt.
  virtual void FinishImportedDocument() = 0;

  // ---- document properties and settings ----
  virtual void SetImportSectionKind(int kind) = 0;
  virtual void SetImportTitle(const CString& text) = 0;
  virtual void SetImportSubject(const CString& text) = 0;
  virtual void SetImportAuthor(const CString& text) = 0;
  virtual void SetImportCompany(const CString& text) = 0;
  virtual void SetImportDescription(const CString& text) = 0;
  virtual void SetImportPageSizeType(int type) = 0;
  virtual void SetImportPageWidthText(const char* text) = 0;
  virtual void SetImportPageHeightText(const char* text) = 0;
  virtual void SetImportPageWidth(int width) = 0;
  virtual void SetImportPageHeight(int height) = 0;
  virtual void SetImportPageOrientation(bool landscape) = 0;
  virtual void SetImportUnit(int index) = 0;
  virtual void SetImportUndoDepth(int depth) = 0;
  virtual void SetImportSnap(double snap) = 0;
  virtual void SetImportShadowOffset(double x, double y) = 0;
  // Called twice: first with the "Type" and "Custom" attributes (value not
  // given), then with the value text (no texts). Null: no such attribute.
  virtual void SetImportScale(double value, const char* typeText, const char* customText) = 0;

  // ---- pages and containers ----
  virtual void BeginPage(const CString& name, int id) = 0;
  virtual void EnterShapesGroup() = 0;
  virtual void LeaveShapesGroup() = 0;
  // The parser has reached line: the status window shows it at most every
  // 1000 lines.
  virtual void UpdateParseStatusLine(int line) = 0;
  // The description of the object being read (Desc under Shape or ServObj).
  virtual void SetImportObjectDescription(const CString& text) = 0;
};
