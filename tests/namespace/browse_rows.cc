/*
 * Helpers for the browsing tests. SetResourceDetails writes one Resource row through
 * CResourceRecordSet, and ReadEntry unpacks a browse entry, a one-based array of six variants,
 * into an Entry. All shape checks are gtest expectations, so a malformed entry is recorded as a
 * failure and yields default values instead of stopping the test.
 */
#include "tests/namespace/browse_rows.h"

#include <gtest/gtest.h>

#include "store/resource_record_set.h"
#include "store/sql_text.h"
#include "tfplatform/com/unique_safearray.h"
#include "tfplatform/dao/operation_scope.h"

namespace tfs::browse_rows {

void SetResourceDetails(tf::dao::Database& database, std::string_view resource, std::string_view dcom_address,
                        std::string_view instance_name, DATE time_stamp) {
  tf::dao::OperationScope scope(&database);
  CResourceRecordSet rows(&database);
  // The resource id is passed through QuoteSqlText before it is placed in the quoted WHERE text.
  rows.Open("Select * FROM Resource WHERE [Resource ID] = '" + QuoteSqlText(resource) + "'");
  rows.Edit();
  rows.m_DCOMAddress = dcom_address;
  rows.m_InstanceName = instance_name;
  rows.m_TimeStamp = time_stamp;
  rows.Update();
  rows.Close();
}

namespace {

std::vector<tf::Variant> VariantsFromOne(const VARIANT& value) {
  std::vector<tf::Variant> values;
  EXPECT_EQ(value.vt, VT_ARRAY | VT_VARIANT);
  // On a wrong type or a null array it returns an empty list after recording the failure.
  if (value.vt != (VT_ARRAY | VT_VARIANT) || value.parray == nullptr) return values;
  EXPECT_EQ(SafeArrayGetDim(value.parray), 1u);
  LONG lower = 0;
  // If reading the bounds fails, they stay at lower 0 and upper -1, so the loop runs zero times.
  LONG upper = -1;
  SafeArrayGetLBound(value.parray, 1, &lower);
  SafeArrayGetUBound(value.parray, 1, &upper);
  EXPECT_EQ(lower, 1);
  for (LONG i = lower; i <= upper; ++i) {
    tf::Variant element;
    EXPECT_EQ(SafeArrayGetElement(value.parray, &i, element.Put()), S_OK);
    values.push_back(std::move(element));
  }
  return values;
}

}  // namespace

std::wstring TextOf(const tf::Variant& value) {
  EXPECT_EQ(value.Type(), VT_BSTR);
  if (value.Type() != VT_BSTR || value->bstrVal == nullptr) return L"<not a text>";
  // The copy uses SysStringLen, so embedded null characters are kept.
  return std::wstring(value->bstrVal, SysStringLen(value->bstrVal));
}

Entry ReadEntry(const VARIANT& entry) {
  Entry result;
  std::vector<tf::Variant> slots = VariantsFromOne(entry);
  EXPECT_EQ(slots.size(), 6u);
  if (slots.size() != 6) return result;
  result.name = TextOf(slots[0]);
  EXPECT_EQ(slots[1].Type(), VT_I4);
  EXPECT_EQ(slots[2].Type(), VT_I4);
  result.kind = slots[1]->lVal;
  result.flags = slots[2]->lVal;
  // Only the types of slots[3] and slots[4] are kept, as positions 4 and 5 counted from the
  // entry's lower bound of 1; slots[5] is itself unpacked as a one-based array.
  result.slot4 = slots[3].Type();
  result.slot5 = slots[4].Type();
  result.attributes = VariantsFromOne(*slots[5]);
  return result;
}

}  // namespace tfs::browse_rows
