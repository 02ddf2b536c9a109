// In-process automation: argument conversion and the method table.
#include "platform/ui/framework/ole/OleAutomation.h"

#include <cmath>
#include <utility>

// Runs named methods by number with typed arguments. A method is added to the table, its name is
// looked up to get an id, and the id with its arguments reaches the handler. The arguments going
// in and the answer coming out pass through the same conversion, whose only targets are VT_I4 and
// VT_R8. An id is the method's position plus one and the table only grows, so an id once given
// keeps its meaning.
HRESULT ChangeVariantType(const COleVariant& value, VARTYPE type, COleVariant& out) {
  if (type == VT_R8) {
    if (value.vt == VT_R8) {
      out = COleVariant(value.dblVal);
      return S_OK;
    }
    if (value.vt == VT_I4) {
      out = COleVariant(static_cast<double>(value.lVal));
      return S_OK;
    }
    return DISP_E_TYPEMISMATCH;
  }
  if (type == VT_I4) {
    if (value.vt == VT_I4) {
      out = COleVariant(value.lVal);
      return S_OK;
    }
    if (value.vt == VT_R8) {
      if (!std::isfinite(value.dblVal)) return DISP_E_OVERFLOW;
      // The range is tested after rounding: 2147483647.4 becomes 2147483647 and fits, while
      // 2147483647.5 becomes 2147483648 and overflows.
      const double rounded = std::nearbyint(value.dblVal);
      if (rounded < -2147483648.0 || rounded > 2147483647.0) return DISP_E_OVERFLOW;
      out = COleVariant(static_cast<LONG>(rounded));
      return S_OK;
    }
    return DISP_E_TYPEMISMATCH;
  }
  return DISP_E_TYPEMISMATCH;
}

DISPID CDispatchTable::AddMethod(const CString& name, VARTYPE resultType, std::vector<VARTYPE> parameterTypes,
                                 Handler handler) {
  m_Methods.push_back({name, resultType, std::move(parameterTypes), std::move(handler)});
  return static_cast<DISPID>(m_Methods.size());
}

HRESULT CDispatchTable::GetIDOfName(const CString& name, DISPID* id) const {
  for (std::size_t i = 0; i < m_Methods.size(); ++i) {
    if (m_Methods[i].name.CompareNoCase(name) == 0) {
      if (id != nullptr) *id = static_cast<DISPID>(i + 1);
      return S_OK;
    }
  }
  if (id != nullptr) *id = DISPID_UNKNOWN;
  return DISP_E_UNKNOWNNAME;
}

HRESULT CDispatchTable::Invoke(DISPID id, const std::vector<COleVariant>& arguments, COleVariant* result,
                               UINT* argumentError) const {
  if (result != nullptr) *result = COleVariant();
  if (id < 1 || static_cast<std::size_t>(id) > m_Methods.size()) return DISP_E_MEMBERNOTFOUND;
  const Method& method = m_Methods[static_cast<std::size_t>(id) - 1];
  if (arguments.size() != method.parameterTypes.size()) return DISP_E_BADPARAMCOUNT;

  // The converted values go to a vector of their own, so the handler starts only once every
  // argument has passed.
  std::vector<COleVariant> converted(arguments.size());
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const HRESULT hr = ChangeVariantType(arguments[i], method.parameterTypes[i], converted[i]);
    if (FAILED(hr)) {
      if (argumentError != nullptr) *argumentError = static_cast<UINT>(i);
      return hr;
    }
  }

  // The handler runs even if the caller wants no result. An answer that does not convert is
  // reported after the handler's effects have happened, and argumentError is not set for it.
  const COleVariant answer = method.handler(converted);
  if (result == nullptr || method.resultType == VT_EMPTY) return S_OK;
  return ChangeVariantType(answer, method.resultType, *result);
}
