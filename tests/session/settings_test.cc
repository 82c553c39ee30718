/*
 * Tests how settings are read from the machine registry. The trace switch comes from INSInfoTrace
 * under the general key. The configuration file path comes from OPC_BinPath, or failing that
 * ORVEN_Path, under the paths key. The distribution table is loaded from that file through the
 * configuration class and its IVAR2 table, and ReadSettings gathers all three. A fake
 * configuration object checks how the file is loaded and how a two-dimensional variant array
 * becomes the prefix and server lists.
 */
#include "session/settings.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "session/trace_log.h"
#include "tests/session/settings_fixture.h"
#include "tfplatform/activation/activation.h"
#include "tfplatform/activation/persist.h"
#include "tfplatform/com/unique_safearray.h"
#include "tfplatform/com/unique_variant.h"
#include "tfplatform/host/configuration.h"
#include "tfplatform/registry/registry.h"

namespace tfs::settings_test {
namespace {

using Texts = std::vector<std::string>;

// A comment line, the IVAR2 header, then three quoted pairs; the last row has an empty prefix.
constexpr char kTable[] =
    "# distribution of the OPC server\n"
    "[IVAR2]\n"
    "\"Vext:\", \"@OPC.Vext\"\n"
    "\"DB1, W\", \"@S7 Server: line 2\"\n"
    "\"\", \"@Catch all\"\n";

// Tracing is on only when the value's first character is '1'. "10" and "1 and more" turn it on,
// while " 1", "" and a missing value leave it off.
struct TraceCase {
  std::optional<std::string> value;  // none: the value is missing
  bool on;
};

TEST_F(SettingsTest, TheTraceSwitchIsOnWhenTheFirstCharacterIsOne) {
  const TraceCase cases[] = {
      {"1", true},  {"0", false},         {"yes", false}, {std::nullopt, false},
      {"10", true}, {"1 and more", true}, {"", false},    {" 1", false},
  };
  for (const TraceCase& c : cases) {
    // Each case starts from an empty SOFTWARE tree, so the previous case's value cannot leak in.
    RegDeleteTree(HKEY_LOCAL_MACHINE, "SOFTWARE");
    CreateMachineKey(kGeneralKey);
    if (c.value) SetMachineText(kGeneralKey, "INSInfoTrace", *c.value);
    EXPECT_EQ(ReadTraceSwitch(), c.on) << "INSInfoTrace=" << c.value.value_or("<missing>");
    // ReadSettings gives the same answer as the switch read on its own.
    EXPECT_EQ(ReadSettings().trace_on, c.on) << "INSInfoTrace=" << c.value.value_or("<missing>");
  }
}

TEST_F(SettingsTest, WithoutTheGeneralKeyTracingIsOff) { EXPECT_FALSE(ReadTraceSwitch()); }

// With tracing on, the default trace log is created in TFSERVER_TRACE_DIR.
TEST_F(SettingsTest, TracingOnOpensTheTraceLogInItsFolder) {
  SetMachineText(kGeneralKey, "INSInfoTrace", "1");
  const Settings settings = ReadSettings();
  ASSERT_TRUE(settings.trace_on);
  TraceLog log;
  ASSERT_TRUE(log.OpenDefault());
  log.Write("> CTagFileServer2::Open()\n");
  EXPECT_TRUE(std::filesystem::exists(folder_ / "trace" / "INSInfo2_Trace.log"));
}

struct PathCase {
  const char* name;
  std::optional<std::string> opc_bin_path;
  std::optional<std::string> orven_path;
  std::optional<std::string> expected;
};

// A readable OPC_BinPath wins and gets "/distrconfig.dcf"; otherwise ORVEN_Path gets
// "/opc2/bin/distrconfig.dcf". The folder is used as stored, and an empty value still counts as
// read. A value must fit in 255 bytes with its zero: 254 characters fit, while 255 characters
// count as missing and the next value is tried.
TEST_F(SettingsTest, TheConfigurationPathComesFromTheFirstFolderValueThatReads) {
  const std::string fits(254, 'f');      // with its zero: 255 bytes
  const std::string too_long(255, 'l');  // with its zero: 256 bytes
  const PathCase cases[] = {
      {"both set: only OPC_BinPath", "/opt/opc/bin", "/opt/orven", "/opt/opc/bin/distrconfig.dcf"},
      {"only ORVEN_Path", std::nullopt, "/opt/orven", "/opt/orven/opc2/bin/distrconfig.dcf"},
      {"neither", std::nullopt, std::nullopt, std::nullopt},
      {"a folder is used as it stands", "/opt/opc/bin/", std::nullopt, "/opt/opc/bin//distrconfig.dcf"},
      {"an empty folder reads", "", "/opt/orven", "/distrconfig.dcf"},
      {"254 bytes fit", fits, "/opt/orven", fits + "/distrconfig.dcf"},
      {"255 bytes do not fit: missing", too_long, "/opt/orven", "/opt/orven/opc2/bin/distrconfig.dcf"},
      {"neither fits", too_long, too_long, std::nullopt},
  };
  for (const PathCase& c : cases) {
    RegDeleteTree(HKEY_LOCAL_MACHINE, "SOFTWARE");
    CreateMachineKey(kPathsKey);
    if (c.opc_bin_path) SetMachineText(kPathsKey, "OPC_BinPath", *c.opc_bin_path);
    if (c.orven_path) SetMachineText(kPathsKey, "ORVEN_Path", *c.orven_path);
    EXPECT_EQ(ReadDistributionConfigurationPath(), c.expected) << c.name;
  }
}

// Without the paths key there is no path, even though a file exists where ORVEN_Path would point;
// the trace switch is still read.
TEST_F(SettingsTest, WithoutThePathsKeyThereIsNoPathAndNoTable) {
  SetMachineText(kGeneralKey, "INSInfoTrace", "1");
  WriteFile("opc2/bin/distrconfig.dcf", kTable);
  EXPECT_EQ(ReadDistributionConfigurationPath(), std::nullopt);
  const Settings settings = ReadSettings();
  EXPECT_TRUE(settings.trace_on);
  EXPECT_TRUE(settings.distribution.empty());
}

// This goes through the real module: rows come back in file order, with the comma and space inside
// the quotes kept.
TEST_F(SettingsTest, TheTableIsBoundThroughTheRegisteredModuleAndReadInRowOrder) {
  WriteFile("opc/distrconfig.dcf", kTable);
  SetMachineText(kPathsKey, "OPC_BinPath", (folder_ / "opc").string());
  const Settings settings = ReadSettings();
  EXPECT_FALSE(settings.trace_on);
  EXPECT_EQ(settings.distribution.prefixes, (Texts{"Vext:", "DB1, W", ""}));
  EXPECT_EQ(settings.distribution.servers, (Texts{"@OPC.Vext", "@S7 Server: line 2", "@Catch all"}));
  EXPECT_EQ(settings.distribution.RowCount(), 3u);
}

TEST_F(SettingsTest, TheProductFolderHoldsTheFileUnderOpc2Bin) {
  WriteFile("orven/opc2/bin/distrconfig.dcf", kTable);
  SetMachineText(kPathsKey, "ORVEN_Path", (folder_ / "orven").string());
  EXPECT_EQ(ReadSettings().distribution.prefixes, (Texts{"Vext:", "DB1, W", ""}));
}

// A readable OPC_BinPath is used even though its folder holds no file, so ORVEN_Path is never
// tried.
TEST_F(SettingsTest, OnlyTheProgramFolderIsUsedEvenWhenItHoldsNoFile) {
  WriteFile("orven/opc2/bin/distrconfig.dcf", kTable);
  SetMachineText(kPathsKey, "OPC_BinPath", (folder_ / "opc").string());
  SetMachineText(kPathsKey, "ORVEN_Path", (folder_ / "orven").string());
  EXPECT_TRUE(ReadSettings().distribution.empty());
}

// A malformed file, a missing IVAR2 table and an empty one all give an empty table, both when
// loaded directly and through ReadSettings.
TEST_F(SettingsTest, AConfigurationThatCannotBeReadGivesAnEmptyTable) {
  struct FileCase {
    const char* name;
    const char* text;
  };
  const FileCase cases[] = {
      {"malformed", "[IVAR2]\n\"Vext:\" \"@OPC\"\n"},
      {"no IVAR2 table", "[OTHER]\n\"Vext:\", \"@OPC\"\n"},
      {"an empty IVAR2 table", "[IVAR2]\n"},
  };
  SetMachineText(kPathsKey, "OPC_BinPath", (folder_ / "opc").string());
  for (const FileCase& c : cases) {
    WriteFile("opc/distrconfig.dcf", c.text);
    EXPECT_TRUE(LoadDistributionTable((folder_ / "opc/distrconfig.dcf").string()).empty()) << c.name;
    EXPECT_TRUE(ReadSettings().distribution.empty()) << c.name;
  }
}

// Removing the .dcf key from the classes root leaves the file with no class to load it.
TEST_F(SettingsTest, AClassThatIsNotRegisteredGivesAnEmptyTable) {
  WriteFile("opc/distrconfig.dcf", kTable);
  SetMachineText(kPathsKey, "OPC_BinPath", (folder_ / "opc").string());
  RegDeleteTree(HKEY_CLASSES_ROOT, ".dcf");
  EXPECT_TRUE(ReadSettings().distribution.empty());
}

// A configuration object of the test's own: registered in code for the
// configuration class, it records how it was loaded and hands out a table
// prepared by the test.
class FakeConfiguration final : public IPersistFile, public IHostConfiguration, public IClassFactory {
 public:
  // One object answers for all three interfaces; IUnknown and IPersist go through IPersistFile.
  STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
    if (riid == IID_IUnknown || riid == IID_IPersist || riid == IID_IPersistFile)
      *ppv = static_cast<IPersistFile*>(this);
    else if (riid == IID_IHostConfiguration)
      *ppv = static_cast<IHostConfiguration*>(this);
    else if (riid == IID_IClassFactory)
      *ppv = static_cast<IClassFactory*>(this);
    else
      return *ppv = nullptr, E_NOINTERFACE;
    // Each pointer handed out is counted, as COM requires.
    AddRef();
    return S_OK;
  }
  // The counters only count and never free, because the object lives on the stack. Starting at 1
  // for the test's own hold means a final count of 1 shows every reference was released.
  STDMETHODIMP_(ULONG) AddRef() override { return ++references; }
  STDMETHODIMP_(ULONG) Release() override { return --references; }

  // The factory hands out the fake itself.
  STDMETHODIMP CreateInstance(IUnknown*, REFIID riid, void** ppv) override { return QueryInterface(riid, ppv); }
  STDMETHODIMP LockServer(BOOL) override { return S_OK; }

  STDMETHODIMP GetClassID(CLSID* clsid) override {
    *clsid = CLSID_DistributionConfiguration;
    return S_OK;
  }
  STDMETHODIMP IsDirty() override { return S_FALSE; }
  // Records the file and mode so the test can check how the configuration was loaded.
  STDMETHODIMP Load(LPCOLESTR file, DWORD mode) override {
    loaded_file = file;
    load_mode = mode;
    return S_OK;
  }
  STDMETHODIMP Save(LPCOLESTR, BOOL) override { return E_NOTIMPL; }
  STDMETHODIMP SaveCompleted(LPCOLESTR) override { return E_NOTIMPL; }
  STDMETHODIMP GetCurFile(LPOLESTR*) override { return E_NOTIMPL; }

  // The output is initialised before anything else, so it is valid even when a failing answer is
  // returned. Otherwise a copy is returned and the fake keeps its own table.
  STDMETHODIMP GetTable(LPCOLESTR name, VARIANT* table) override {
    asked_for = name;
    VariantInit(table);
    if (FAILED(answer)) return answer;
    return VariantCopy(table, table_.Get());
  }

  void SetTable(tf::Variant table) { table_ = std::move(table); }

  ULONG references = 1;
  std::wstring loaded_file;
  // All bits set, so an untouched mode cannot pass as STGM_READWRITE.
  DWORD load_mode = 0xFFFFFFFF;
  std::wstring asked_for;
  HRESULT answer = S_OK;

 private:
  tf::Variant table_;
};

// A rows x columns array of variants; each cell as `cell(row, column)` makes it.
template <typename MakeCell>
tf::Variant MakeTable(LONG row_lower, ULONG rows, LONG column_lower, ULONG columns, MakeCell cell) {
  // The arguments are the element type, the row lower bound and count, then the column lower bound
  // and count.
  tf::SafeArray array = tf::SafeArray::Create2D(VT_VARIANT, row_lower, rows, column_lower, columns);
  for (ULONG r = 0; r < rows; ++r) {
    for (ULONG c = 0; c < columns; ++c) {
      // Array indices are offset by the lower bounds, while the cell maker gets zero-based
      // positions.
      LONG indices[2] = {row_lower + static_cast<LONG>(r), column_lower + static_cast<LONG>(c)};
      tf::Variant value = cell(r, c);
      EXPECT_EQ(SafeArrayPutElement(array.Get(), indices, value.Get()), S_OK);
    }
  }
  return tf::Variant(std::move(array));
}

// Column 0 gives "p<row>" and any other column "s<row>". Row is the zero-based position, so a
// table whose rows start at -1 still begins with "p0".
tf::Variant TextCell(ULONG row, ULONG column) {
  return tf::Variant::FromUtf8(std::string(column == 0 ? "p" : "s").append(std::to_string(row)));
}

// The fake is registered as the class object, so ReadSettings gets it instead of the module's
// object; the file's content is never parsed.
TEST_F(SettingsTest, TheBindingUsesReadWriteModeAndAsksForIvar2) {
  FakeConfiguration fake;
  fake.SetTable(MakeTable(0, 2, 0, 2, TextCell));
  DWORD cookie = 0;
  ASSERT_EQ(CoRegisterClassObject(CLSID_DistributionConfiguration, static_cast<IClassFactory*>(&fake),
                                  CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie),
            S_OK);
  const std::filesystem::path file = WriteFile("opc/distrconfig.dcf", "not read by the fake");
  SetMachineText(kPathsKey, "OPC_BinPath", (folder_ / "opc").string());

  const Settings settings = ReadSettings();
  // Revoking right after the read means the stack object is no longer reachable through the
  // registration.
  EXPECT_EQ(CoRevokeClassObject(cookie), S_OK);
  EXPECT_EQ(fake.load_mode, STGM_READWRITE);
  EXPECT_EQ(fake.loaded_file, file.wstring());
  EXPECT_EQ(fake.asked_for, L"IVAR2");
  EXPECT_EQ(settings.distribution.prefixes, (Texts{"p0", "p1"}));
  EXPECT_EQ(settings.distribution.servers, (Texts{"s0", "s1"}));
  // Every reference ReadSettings took has been released, leaving only the test's own.
  EXPECT_EQ(fake.references, 1u) << "the configuration object is released";
}

struct TableCase {
  const char* name;
  tf::Variant table;
  Texts prefixes;
  Texts servers;
};

// Rows are read from the array's row lower bound. The cells at column index 0 become prefixes and
// those at index 1 become servers. A cell that is not a text is skipped in its own list only, so
// the lists can differ in length.
TEST_F(SettingsTest, TheTableReadsTheTextsOfColumnsZeroAndOne) {
  std::vector<TableCase> cases;
  cases.push_back(
      {"rows from their lower bound", MakeTable(-1, 3, 0, 2, TextCell), {"p0", "p1", "p2"}, {"s0", "s1", "s2"}});
  cases.push_back({"a third column is not read", MakeTable(0, 1, 0, 3, TextCell), {"p0"}, {"s0"}});
  cases.push_back({"one column: no server names", MakeTable(0, 2, 0, 1, TextCell), {"p0", "p1"}, {}});
  // Columns 1 and 2 exist, so index 0 is missing and index 1, holding the "p" texts, is read as
  // servers.
  cases.push_back({"columns from 1: column 0 is missing", MakeTable(0, 2, 1, 2, TextCell), {}, {"p0", "p1"}});
  // Row 1's prefix is a number, so there are two prefixes against three servers.
  cases.push_back({"a cell that is not a text adds nothing",
                   MakeTable(0, 3, 0, 2,
                             [](ULONG row, ULONG column) {
                               return row == 1 && column == 0 ? tf::Variant(LONG{7}) : TextCell(row, column);
                             }),
                   {"p0", "p2"},
                   {"s0", "s1", "s2"}});
  cases.push_back({"no rows", MakeTable(0, 0, 0, 2, TextCell), {}, {}});
  cases.push_back({"not an array", tf::Variant(L"IVAR2"), {}, {}});
  cases.push_back({"one dimension", tf::Variant(tf::SafeArray::CreateVector(VT_VARIANT, 0, 2)), {}, {}});
  {
    tf::SafeArray texts = tf::SafeArray::Create2D(VT_BSTR, 0, 1, 0, 2);
    cases.push_back({"an array of texts, not of variants", tf::Variant(std::move(texts)), {}, {}});
  }
  for (TableCase& c : cases) {
    FakeConfiguration fake;
    fake.SetTable(std::move(c.table));
    const DistributionTable table = ReadDistributionTable(&fake);
    EXPECT_EQ(table.prefixes, c.prefixes) << c.name;
    EXPECT_EQ(table.servers, c.servers) << c.name;
    // RowCount is the length of the shorter list.
    EXPECT_EQ(table.RowCount(), std::min(c.prefixes.size(), c.servers.size())) << c.name;
  }
}

// A failing GetTable gives an empty table even though a table was prepared.
TEST_F(SettingsTest, ATableThatCannotBeHadIsEmpty) {
  FakeConfiguration fake;
  fake.SetTable(MakeTable(0, 1, 0, 2, TextCell));
  fake.answer = E_INVALIDARG;
  EXPECT_TRUE(ReadDistributionTable(&fake).empty());
  // A null configuration pointer also gives an empty table.
  EXPECT_TRUE(ReadDistributionTable(nullptr).empty());
}

}  // namespace
}  // namespace tfs::settings_test
