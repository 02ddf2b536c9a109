// How Export to Outline reaches the writer of outline files (text, HTML and
// RTF), which the structure subsystem registers when it has one; until then
// the command stays disabled.
#pragma once

class CMapObject;
class CMapOperations;

class IOutlineExporter {
 public:
  virtual ~IOutlineExporter() = default;
  // Asks for a file and writes the outline of theme's map into it; the
  // controller is bound to the exporting view's page context.
  virtual void ExportOutline(CMapOperations& operations, CMapObject* theme) = 0;
};

// Answers the exporter registered before; null unregisters.
IOutlineExporter* SetOutlineExporter(IOutlineExporter* exporter);
// Null while none is registered.
IOutlineExporter* GetOutlineExporter();
