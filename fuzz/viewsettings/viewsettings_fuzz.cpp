// Fuzz target: the view settings a read document leaves for its first map
// view (four grid doubles, four grid options and fourteen flags, any bits
// at all) taken over by the view. Every value the view and its page context
// end with stays within its meaning, and the document keeps no record.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "core/CPageContext.h"
#include "document/CPendingViewState.h"
#include "document/CPlexarDoc.h"
#include "view/mapview/CPlexarView.h"

namespace {

class ViewsettingsFuzzInput {
 public:
  ViewsettingsFuzzInput(const std::uint8_t* data, std::size_t size) : m_Data(data), m_Size(size) {}
  template <class T>
  T Next() {
    unsigned char bytes[sizeof(T)] = {};
    for (unsigned char& byte : bytes) byte = m_At < m_Size ? m_Data[m_At++] : 0;
    T value;
    std::memcpy(&value, bytes, sizeof(T));
    return value;
  }

 private:
  const std::uint8_t* m_Data;
  std::size_t m_Size;
  std::size_t m_At = 0;
};

bool IsSwitch(int value) { return value == 0 || value == 1; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 256) return 0;
  ViewsettingsFuzzInput in(data, size);
  auto* record = new CPendingViewState;
  for (double& value : record->gridValues) value = in.Next<double>();
  for (int& value : record->gridOptions) value = in.Next<std::int32_t>();
  // Mostly bytes, as the file stores them; now and then any word.
  const bool words = (in.Next<std::uint8_t>() & 1) != 0;
  for (int& flag : record->flags) flag = words ? in.Next<std::int32_t>() : in.Next<std::uint8_t>();

  CPlexarDoc document;
  document.m_bAutoDelete = FALSE;
  auto* view = new CPlexarView;
  document.AddView(view);
  document.m_pPendingViewState = record;
  view->ApplyLoadedViewSettings();

  bool inRange = document.m_pPendingViewState == nullptr && view->m_dZoom == 1.0;
  // The spacings stay unset (0) or finite and positive; the origin finite;
  // the fourth value, never applied, at its start.
  for (int i = 0; i < 2; ++i)
    inRange = inRange && (view->m_rulerValues[i] == 0.0 ||
                          (std::isfinite(view->m_rulerValues[i]) && view->m_rulerValues[i] > 0.0));
  inRange = inRange && std::isfinite(view->m_rulerValues[2]) && view->m_rulerValues[3] == 0.0;
  for (int i = 0; i < 2; ++i) inRange = inRange && view->m_gridSwitches[i] >= 0 && view->m_gridSwitches[i] <= 2;
  for (int i = 2; i < 4; ++i) inRange = inRange && IsSwitch(view->m_gridSwitches[i]);
  for (int option : view->m_snapOptions) inRange = inRange && IsSwitch(option);
  for (int i = 0; i < CPageContext::kViewSettingCount; ++i)
    inRange = inRange && IsSwitch(view->GetPageContext()->GetViewSetting(i));
  if (!inRange) std::abort();

  document.RemoveView(view);
  delete view;
  return 0;
}
