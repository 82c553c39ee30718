// The public declarations of the module and of the host's name space: values
// of the enumerations and status codes, distinct identifiers, and the slot
// order of every interface.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

#include "tfplatform/host/configuration.h"
#include "tfserver/tfserver.h"

namespace {

// ---- Values, checked at compile time ------------------------------------

struct Value {
  // The constant as declared, converted to LONG.
  LONG actual;
  // The comparison widens actual to 64 bits before comparing it with this value.
  std::int64_t expected;
};

// consteval keeps the check at compile time; a mismatch fails the static_assert that calls it
// without saying which entry is wrong.
template <std::size_t kN>
consteval bool AllMatch(const Value (&table)[kN]) {
  for (const Value& v : table)
    if (v.actual != v.expected) return false;
  return true;
}

template <std::size_t kN>
consteval bool AllDistinct(const Value (&table)[kN]) {
  // Compares each pair once, i before j: the 21 status codes make 210 comparisons.
  for (std::size_t i = 0; i < kN; ++i)
    for (std::size_t j = i + 1; j < kN; ++j)
      if (table[i].actual == table[j].actual) return false;
  return true;
}

// HRESULTs are compared as their 32-bit patterns.
constexpr Value kStatusCodes[] = {
    {E_INVALIDITEMLEXICAL, TF_HR(0xC0040100)},
    {E_WRONGLEVEL, TF_HR(0xC0040101)},
    {E_NOSUCHCOOKIE, TF_HR(0xC0040003)},
    {E_CREATETABLEFAILED, TF_HR(0xC0040210)},
    {E_ALREADYEXISTS, TF_HR(0xC0040211)},
    {E_DATABASEERROR, TF_HR(0xC0040212)},
    {E_NOTAGFILEOPEN, TF_HR(0xC0040213)},
    {E_CREATEDATABASEFAILED, TF_HR(0xC0040214)},
    {E_ENTRYNOTFOUND, TF_HR(0xC0040215)},
    {E_BOUNDSINCOMPLETE, TF_HR(0xC0040218)},
    {E_NOSUCHITEM, TF_HR(0xC0048101)},
    {E_NOSUCHATTRIBUTE, TF_HR(0xC0048102)},
    // The runtime's codes that the system shares.
    {E_FAIL, TF_HR(0x80004005)},
    {E_POINTER, TF_HR(0x80004003)},
    {E_INVALIDARG, TF_HR(0x80070057)},
    {E_NOTIMPL, TF_HR(0x80004001)},
    {E_OUTOFMEMORY, TF_HR(0x8007000E)},
    {E_ACCESSDENIED, TF_HR(0x80070005)},
    {E_NOINTERFACE, TF_HR(0x80004002)},
    {CLASS_E_NOAGGREGATION, TF_HR(0x80040110)},
    {CLASS_E_CLASSNOTAVAILABLE, TF_HR(0x80040111)},
};
static_assert(AllMatch(kStatusCodes));
// Only the status codes are checked for distinctness; the enumerations below share values on
// purpose.
static_assert(AllDistinct(kStatusCodes));
// FAILED is true only for a negative HRESULT, so these module codes must have the high bit set, as
// 0xC004... does.
static_assert(FAILED(E_NOSUCHITEM) && FAILED(E_NOSUCHCOOKIE) && FAILED(E_BOUNDSINCOMPLETE));

// Only the listed values are checked; numbers between them, such as 13, are not.
constexpr Value kDataTypes[] = {
    {TYPE_NOCHANGE, 0}, {TYPE_BOOL, 1},   {TYPE_BYTE, 2},    {TYPE_CHAR, 3},   {TYPE_WORD, 4},
    {TYPE_INT, 5},      {TYPE_DWORD, 6},  {TYPE_DINT, 7},    {TYPE_REAL, 8},   {TYPE_DATE, 9},
    {TYPE_TOD, 10},     {TYPE_TIME, 11},  {TYPE_K3TIME, 12}, {TYPE_DT, 14},    {TYPE_STRING, 19},
    {TYPE_COUNTER, 28}, {TYPE_TIMER, 29}, {TYPE_STRUCT, 32}, {TYPE_BLOCK, 64}, {TYPE_SYMBOL, 128},
};
static_assert(AllMatch(kDataTypes));

// AllDistinct is not applied here: each enumeration's NOCHANGE is 0, and SOURCE, ITEM and ACCESS
// reuse 1 and 2.
constexpr Value kColumnEnumerations[] = {
    {SOURCE_NOCHANGE, 0}, {SOURCE_MAPPED, 1},   {SOURCE_EDITED, 2}, {SOURCE_INSERTED, 3},
    {ITEM_NOCHANGE, 0},   {ITEM_NOTVISIBLE, 1}, {ITEM_VISIBLE, 2},  {ACCESS_NOCHANGE, 0},
    {ACCESS_WRITABLE, 1}, {ACCESS_READABLE, 2}, {ACCESS_BOTH, 3},
};
static_assert(AllMatch(kColumnEnumerations));

// ATTRIBUTE_NOT_AVAILABLE shares 1 with ATTRIBUTE_DATATYPE and ATTRIBUTE_DONE is 0, so only the
// values are checked.
constexpr Value kAttributeIds[] = {
    {ATTRIBUTE_DATATYPE, 1},     {ATTRIBUTE_TIMESTAMP, 4},  {ATTRIBUTE_ACCESS, 5},        {ATTRIBUTE_EUHI, 102},
    {ATTRIBUTE_EULO, 103},       {ATTRIBUTE_ADDRESS, 5000}, {ATTRIBUTE_CONNECTION, 5001}, {ATTRIBUTE_VISIBLE, 5002},
    {ATTRIBUTE_BLOCKTYPE, 5003}, {ATTRIBUTE_SOURCE, 5004},  {ATTRIBUTE_LOWBOUNDS, 5005},  {ATTRIBUTE_HIGHBOUNDS, 5006},
    {ATTRIBUTE_SIZE, 5007},      {ATTRIBUTE_OFFSET, 5008},  {ATTRIBUTE_DONE, 0},          {ATTRIBUTE_NOT_AVAILABLE, 1},
    {ATTRIBUTE_WRONG_TYPE, 2},
};
static_assert(AllMatch(kAttributeIds));

constexpr Value kHostValues[] = {
    {NS_ORDER_PLAIN_NAMES, 0x1},
    {NS_ORDER_BRANCHES, 0x10},
    {NS_ORDER_LEAVES, 0x20},
    {NS_ORDER_HOST_OPTION1, 0x10000},
    {NS_ORDER_HOST_OPTION2, 0x20000},
    {NS_ORDER_KNOWN_BITS, 0x30031},
    {NS_BROWSE_TO, 0},
    {NS_BROWSE_DOWN, 1},
    {NS_BROWSE_UP, 2},
};
static_assert(AllMatch(kHostValues));
// The five flags must cover the known bits exactly: 0x1 | 0x10 | 0x20 | 0x10000 | 0x20000 gives
// 0x30031, so a new flag needs a new mask value.
static_assert((NS_ORDER_PLAIN_NAMES | NS_ORDER_BRANCHES | NS_ORDER_LEAVES | NS_ORDER_HOST_OPTION1 |
               NS_ORDER_HOST_OPTION2) == NS_ORDER_KNOWN_BITS);

// The enumerations travel as 32-bit integers through the interfaces.
static_assert(sizeof(DataTypeConstants) == 4 && sizeof(VisibleConstants) == 4 && sizeof(AccessConstants) == 4 &&
              sizeof(SourceConstants) == 4 && sizeof(NSOrderingFlags) == 4 && sizeof(NSBrowseDirection) == 4);

// ---- Identifiers ----------------------------------------------------------

// Fresh identifiers of ours, with the well-known ones they must not repeat.
constexpr GUID kIdentifiers[] = {
    IID_INSInfo2,           IID_INSEntries,
    IID_IHostConfiguration, CLSID_DistributionConfiguration,
    IID_ITFEngineer2,       IID_ITFResources2,
    IID_ITFResource2,       IID_IControlEngine,
    IID_ITFSymbolTable2,    IID_ITFSymbolTable3,
    IID_ITFBlocks2,         IID_ITFBlock2,
    IID_ITFConnections,     IID_ITFConnection,
    IID_ITFInterface2,      IID_IUpdate,
    IID_IUpdate2,           IID_ITFDataChangeSink,
    CLSID_TagFileServer,    CLSID_TagFileProvider,
    LIBID_TFSERVERLib,      GUID_NULL,
    IID_IUnknown,           IID_IDispatch,
    IID_IEnumVARIANT,       IID_ISupportErrorInfo,
};

// Compares each pair of the 26 identifiers once, 325 comparisons, so one of ours that repeats
// another or a well-known identifier fails the build.
consteval bool IdentifiersDistinct() {
  for (std::size_t i = 0; i < std::size(kIdentifiers); ++i)
    for (std::size_t j = i + 1; j < std::size(kIdentifiers); ++j)
      if (kIdentifiers[i] == kIdentifiers[j]) return false;
  return true;
}
static_assert(IdentifiersDistinct());
// __uuidof on the interface type must give the same identifier as its IID constant; two interfaces
// are checked this way.
static_assert(__uuidof(IUpdate2) == IID_IUpdate2 && __uuidof(INSInfo2) == IID_INSInfo2);

// ---- Shape of the interfaces ---------------------------------------------

// An interface is an abstract table of operations: one table pointer and no
// data, no virtual destructor, and not destroyed through the interface.
template <typename Interface, typename Base>
constexpr bool IsInterfaceOn() {
  // is_destructible_v is false when the destructor is not public, so code cannot delete an object
  // through the interface pointer; the size check leaves room for the table pointer alone.
  return std::is_base_of_v<Base, Interface> && std::is_abstract_v<Interface> &&
         !std::has_virtual_destructor_v<Interface> && !std::is_destructible_v<Interface> &&
         sizeof(Interface) == sizeof(void*);
}

template <typename... Interfaces>
constexpr bool AreDual() {
  // A fold over &&, true only when every listed interface passes IsInterfaceOn with IDispatch as
  // base.
  return (IsInterfaceOn<Interfaces, IDispatch>() && ...);
}
// These sixteen interfaces are the ones whose slots are checked from kFirstDispatchSlot below.
static_assert(AreDual<INSInfo2, INSEntries, ITFEngineer2, ITFResources2, ITFResource2, IControlEngine, ITFSymbolTable2,
                      ITFSymbolTable3, ITFBlocks2, ITFBlock2, ITFConnections, ITFConnection, ITFInterface2, IUpdate,
                      IUpdate2, ITFDataChangeSink>());
// Derived from IUnknown alone, so its operations start at slot 3 and not at kFirstDispatchSlot.
static_assert(IsInterfaceOn<IHostConfiguration, IUnknown>() && !std::is_base_of_v<IDispatch, IHostConfiguration>);
// Tables of their own, not extensions of their older versions.
static_assert(!std::is_base_of_v<IUpdate, IUpdate2> && !std::is_base_of_v<ITFSymbolTable2, ITFSymbolTable3>);

// ---- Slot order -------------------------------------------------------------

// The slot of a virtual operation in its interface's table, read from the
// pointer to member as the Itanium C++ ABI lays it out (the ARM variant
// keeps the virtual mark in the adjustment). -1 for a non-virtual member.
template <typename Member>
std::ptrdiff_t SlotOf(Member member) {
  // Under the Itanium ABI a pointer to member function is two words: the function pointer or table
  // offset, then the adjustment of this.
  static_assert(sizeof(Member) == 2 * sizeof(std::ptrdiff_t));
  std::ptrdiff_t words[2];
  // memcpy reads the member pointer's bytes without reinterpreting the object.
  std::memcpy(words, &member, sizeof words);
#if defined(__arm__) || defined(__aarch64__)
  // On ARM the virtual mark is the low bit of the adjustment, and the first word holds the byte
  // offset into the table.
  if ((words[1] & 1) == 0) return -1;
  return words[0] / static_cast<std::ptrdiff_t>(sizeof(void*));
#else
  if ((words[0] & 1) == 0) return -1;
  // Elsewhere a virtual member stores 1 plus its byte offset; with 8-byte pointers, slot 7 has
  // offset 56, is stored as 57, and (57 - 1) / 8 gives 7 back.
  return (words[0] - 1) / static_cast<std::ptrdiff_t>(sizeof(void*));
#endif
}

// A probe appended after the interface's last operation: its slot is the
// number of slots of the interface.
template <typename Interface>
struct Probe : Interface {
  // Probe stays abstract and is never built; only this member's address is taken, and its slot
  // comes right after every slot the interface inherits or declares.
  virtual void AfterLast() {}
};

constexpr std::ptrdiff_t kFirstDispatchSlot = 7;  // after IUnknown's 3 and IDispatch's 4

// The operations, given in the order the interface must hold them, occupy
// the slots from `first` on, one after the other, and nothing follows them.
template <typename Interface, typename... Members>
void ExpectSlotOrder(std::ptrdiff_t first, Members... operations) {
  // Pack expansion inside braces runs left to right, so actual[i] is the slot of the i-th
  // operation given.
  const std::vector<std::ptrdiff_t> actual{SlotOf(operations)...};
  std::vector<std::ptrdiff_t> expected;
  // Expected slots run first, first + 1, and so on, one for each operation.
  for (std::size_t i = 0; i < actual.size(); ++i) expected.push_back(first + static_cast<std::ptrdiff_t>(i));
  // Comparing whole vectors shows every slot in a failure message, not only the first that
  // differs.
  EXPECT_EQ(actual, expected);
  // Catches an operation declared after the last one listed: INSEntries' six operations fill slots
  // 7 to 12, so the probe must land on 13.
  EXPECT_EQ(SlotOf(&Probe<Interface>::AfterLast), first + static_cast<std::ptrdiff_t>(actual.size()));
}

TEST(Declarations, HostInterfacesHoldTheirOperationsInSlotOrder) {
  using I = INSInfo2;
  // Ten operations in slots 7 to 16; the probe must be at 17.
  ExpectSlotOrder<I>(kFirstDispatchSlot, &I::GetNSEntries, &I::ChangePos, &I::GetPos, &I::LookupVar, &I::GetDescription,
                     &I::QueryAttributeIDs, &I::GetRuntimeName, &I::GetElementName, &I::AdviseDataChange,
                     &I::UnadviseDataChange);
  using E = INSEntries;
  ExpectSlotOrder<E>(kFirstDispatchSlot, &E::get_Count, &E::get_Item, &E::_NewEnum, &E::Add, &E::Remove, &E::Sort);
  // One operation in slot 3 after IUnknown's three, so the probe must be at 4.
  ExpectSlotOrder<IHostConfiguration>(3, &IHostConfiguration::GetTable);
}

TEST(Declarations, EngineeringInterfacesHoldTheirOperationsInSlotOrder) {
  using G = ITFEngineer2;
  ExpectSlotOrder<G>(kFirstDispatchSlot, &G::get_TagFile, &G::put_TagFile, &G::get_Resources, &G::Open, &G::Create,
                     &G::Close);
  using Rs = ITFResources2;
  ExpectSlotOrder<Rs>(kFirstDispatchSlot, &Rs::_NewEnum, &Rs::get_Item, &Rs::get_Count, &Rs::Add, &Rs::GenerateMoniker);
  using R = ITFResource2;
  // Twenty-three operations in slots 7 to 29, ending with get_SymbolTable3; the probe must be at
  // 30.
  ExpectSlotOrder<R>(kFirstDispatchSlot, &R::get_Name, &R::get_VextPath, &R::put_VextPath, &R::get_DCOMAddress,
                     &R::put_DCOMAddress, &R::get_TimeStamp, &R::put_TimeStamp, &R::get_Blocks, &R::get_SymbolTable,
                     &R::get_Engineer, &R::Delete, &R::get_InstanceName, &R::put_InstanceName, &R::get_Moniker,
                     &R::put_Moniker, &R::get_Version, &R::put_Version, &R::get_Default, &R::put_Default,
                     &R::get_DirtyFlag, &R::put_DirtyFlag, &R::get_Connections, &R::get_SymbolTable3);
  using C = IControlEngine;
  ExpectSlotOrder<C>(kFirstDispatchSlot, &C::AddControlEngine, &C::EditControlEngine, &C::DeleteControlEngine,
                     &C::SetAsDefaultControlEngine);
  using S2 = ITFSymbolTable2;
  ExpectSlotOrder<S2>(kFirstDispatchSlot, &S2::_NewEnum, &S2::get_Resource, &S2::AddSymbol, &S2::UpdateSymbol,
                      &S2::GetSymbol, &S2::DeleteSymbol, &S2::GetTimeStamp, &S2::DeleteRelicts);
  using S3 = ITFSymbolTable3;
  // The same order as ITFSymbolTable2 but in a table of its own, since ITFSymbolTable3 does not
  // derive from it.
  ExpectSlotOrder<S3>(kFirstDispatchSlot, &S3::_NewEnum, &S3::get_Resource, &S3::AddSymbol, &S3::UpdateSymbol,
                      &S3::GetSymbol, &S3::DeleteSymbol, &S3::GetTimeStamp, &S3::DeleteRelicts);
  using Bs = ITFBlocks2;
  ExpectSlotOrder<Bs>(kFirstDispatchSlot, &Bs::_NewEnum, &Bs::get_Item, &Bs::get_Count, &Bs::Add);
  using B = ITFBlock2;
  ExpectSlotOrder<B>(kFirstDispatchSlot, &B::get_BlockType, &B::get_TimeStamp, &B::put_TimeStamp, &B::get_TagName,
                     &B::put_TagName, &B::get_Size, &B::put_Size, &B::get_Interface, &B::get_Resource, &B::Delete,
                     &B::Update);
  using Cs = ITFConnections;
  ExpectSlotOrder<Cs>(kFirstDispatchSlot, &Cs::Add, &Cs::get_Count, &Cs::get_Item, &Cs::_NewEnum,
                      &Cs::get_DefaultConnection);
  using Cn = ITFConnection;
  ExpectSlotOrder<Cn>(kFirstDispatchSlot, &Cn::get_Default, &Cn::put_Default, &Cn::get_Connection, &Cn::Delete,
                      &Cn::get_Resource);
}

TEST(Declarations, EditingInterfacesHoldTheirOperationsInSlotOrder) {
  using F = ITFInterface2;
  ExpectSlotOrder<F>(kFirstDispatchSlot, &F::get_Block, &F::get_Parent, &F::get_TimeStamp, &F::put_TimeStamp,
                     &F::AddTerminal, &F::AddBlock, &F::AddStruct, &F::InsertSymbol);
  using U = IUpdate;
  ExpectSlotOrder<U>(kFirstDispatchSlot, &U::GetEntries, &U::ChangePos, &U::GetPos, &U::get_Visible, &U::put_Visible,
                     &U::get_Connection, &U::put_Connection, &U::GetConnections, &U::CreateDatabase, &U::AddNewBlock,
                     &U::AddNewSymbol, &U::Delete, &U::get_AccessRights, &U::put_AccessRights, &U::get_Address,
                     &U::put_Address);
  using U2 = IUpdate2;
  // The first three slots match IUpdate, then GetProperties takes slot 10 where IUpdate has
  // get_Visible.
  ExpectSlotOrder<U2>(kFirstDispatchSlot, &U2::GetEntries, &U2::ChangePos, &U2::GetPos, &U2::GetProperties,
                      &U2::PutProperties, &U2::GetConnections, &U2::CreateDatabase, &U2::AddNewBlock, &U2::AddNewSymbol,
                      &U2::Delete, &U2::ClearUpdateFlags, &U2::DeleteRelicts, &U2::CreateLookUpTable);
  // A single operation in slot 7.
  ExpectSlotOrder<ITFDataChangeSink>(kFirstDispatchSlot, &ITFDataChangeSink::OnDataChanged);
}

}  // namespace
