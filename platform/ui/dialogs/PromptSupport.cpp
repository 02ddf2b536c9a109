// Shared helpers of the prompts: whether anyone can answer, and text at the
// toolkit boundary.
#include "platform/ui/dialogs/PromptSupport.h"

#include <QGuiApplication>

#include "platform/base/CodePage.h"

namespace ui {

bool PromptsUnattended() {
  const QString platform = QGuiApplication::platformName();
  return platform == QLatin1String("offscreen") || platform == QLatin1String("minimal");
}

QString ToQt(const char* ansiText) {
  const std::string_view bytes(ansiText ? ansiText : "");
  const std::u16string wide = CodePageToUtf16(bytes, CP_ACP);
  return QString::fromUtf16(wide.data(), static_cast<qsizetype>(wide.size()));
}

CString FromQt(const QString& text) {
  const std::u16string wide(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<size_t>(text.size()));
  return CString(std::string_view(Utf16ToCodePage(wide, CP_ACP)));
}

}  // namespace ui
