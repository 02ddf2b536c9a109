// In-process automation: a small variant of 32-bit integers and doubles,
// and a table of named methods that callers reach as through IDispatch:
// a name gives a dispatch id, an id with its arguments gives the result.
#pragma once

#include <functional>
#include <vector>

#include "platform/base/CString.h"
#include "platform/base/WinTypes.h"
// The VT_ type codes are the property sets' ones.
#include "storage/CPropertySectionReader.h"

using DISPID = LONG;
using VARTYPE = unsigned short;

constexpr DISPID DISPID_UNKNOWN = -1;

constexpr HRESULT DISP_E_MEMBERNOTFOUND = static_cast<HRESULT>(0x80020003u);
constexpr HRESULT DISP_E_TYPEMISMATCH = static_cast<HRESULT>(0x80020005u);
constexpr HRESULT DISP_E_UNKNOWNNAME = static_cast<HRESULT>(0x80020006u);
constexpr HRESULT DISP_E_OVERFLOW = static_cast<HRESULT>(0x8002000Au);
constexpr HRESULT DISP_E_BADPARAMCOUNT = static_cast<HRESULT>(0x8002000Eu);

// VT_EMPTY, a 32-bit integer, a double or a text.
struct COleVariant {
  COleVariant() = default;
  explicit COleVariant(LONG value) : vt(VT_I4), lVal(value) {}
  explicit COleVariant(double value) : vt(VT_R8), dblVal(value) {}
  explicit COleVariant(const CString& value) : vt(VT_BSTR), strVal(value) {}

  VARTYPE vt = VT_EMPTY;
  LONG lVal = 0;
  double dblVal = 0.0;
  CString strVal;
};

// Converts value to VT_I4 or VT_R8 as automation does for a typed
// parameter: integers widen exactly; a double becomes an integer rounded
// half to even, DISP_E_OVERFLOW when it is not finite or does not fit;
// anything else is DISP_E_TYPEMISMATCH.
HRESULT ChangeVariantType(const COleVariant& value, VARTYPE type, COleVariant& out);

class CDispatchTable {
 public:
  // The arguments come converted to the declared types, in call order;
  // the answer is converted to the declared result type (VT_EMPTY: none).
  using Handler = std::function<COleVariant(const std::vector<COleVariant>& arguments)>;

  // Methods are numbered from 1 in the order they are added.
  DISPID AddMethod(const CString& name, VARTYPE resultType, std::vector<VARTYPE> parameterTypes, Handler handler);
  bool IsEmpty() const { return m_Methods.empty(); }

  // The id of a method; names match in any letter case. DISP_E_UNKNOWNNAME
  // leaves DISPID_UNKNOWN in id.
  HRESULT GetIDOfName(const CString& name, DISPID* id) const;
  // Calls the method with arguments in call order. DISP_E_MEMBERNOTFOUND
  // for an unknown id, DISP_E_BADPARAMCOUNT for a wrong number of
  // arguments, DISP_E_TYPEMISMATCH or DISP_E_OVERFLOW for an argument that
  // does not convert (its position in argumentError); the handler is not
  // called then and result stays VT_EMPTY.
  HRESULT Invoke(DISPID id, const std::vector<COleVariant>& arguments, COleVariant* result,
                 UINT* argumentError = nullptr) const;

 private:
  struct Method {
    CString name;
    VARTYPE resultType;
    std::vector<VARTYPE> parameterTypes;
    Handler handler;
  };
  std::vector<Method> m_Methods;
};
