// The conversion from a framework document to the archive document.
#include "core/IArchiveDocument.h"

namespace {
ArchiveDocumentConversion g_conversion = nullptr;
}  // namespace

void SetArchiveDocumentConversion(ArchiveDocumentConversion conversion) { g_conversion = conversion; }

IArchiveDocument* ArchiveDocumentOf(CDocument* document) {
  return document != nullptr && g_conversion != nullptr ? g_conversion(document) : nullptr;
}
