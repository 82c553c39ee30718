/*
 * Builds, once, an empty tag file holding one symbolic resource through the server object and
 * keeps it in the data folder as a versioned template. Each caller then gets a fresh copy under
 * its own name. The template is built under a .part name and renamed only after Close, so an
 * interrupted build never leaves a file that a later run would take as the template.
 */
#include "bench/engineering_data.h"

#include <stdexcept>

#include "bench/name_space_data.h"
#include "bench/raw_sqlite.h"
#include "tfplatform/com/unique_bstr.h"
#include "tfplatform/com/unique_variant.h"

namespace bench {

namespace {

namespace fs = std::filesystem;

// Changes whenever the template changes, so that an old one is not reused.
constexpr int kTemplateVersion = 1;

void RemoveDatabase(const fs::path& path) {
  // Removes the database together with its SQLite side files; a file that does not exist is simply
  // skipped.
  for (const char* suffix : {"", "-wal", "-shm", "-journal"}) fs::remove(path.string() + suffix);
}

void MakeTemplate(const fs::path& part) {
  tf::ComPtr<ITFEngineer2> server = NewServer();
  tf::Bstr path = tf::Bstr::FromUtf8(part.string());
  Check(server->put_TagFile(path.Get()), "put_TagFile");
  Check(server->Create(), "Create");
  {
    tf::ComPtr<IDispatch> dispatch;
    Check(server->get_Resources(dispatch.Put()), "get_Resources");
    tf::ComPtr<ITFResources2> resources;
    Check(dispatch.As(resources), "QueryInterface(ITFResources2)");
    tf::ComPtr<ITFResource2> resource;
    tf::Variant no_connection;
    Check(resources->Add(tf::Bstr::FromUtf8(kEmptyResource).Get(), tf::Bstr::FromUtf8("<Symbolic>").Get(),
                         tf::Bstr::FromUtf8("").Get(), tf::Bstr::FromUtf8("").Get(), *no_connection, resource.Put()),
          "ITFResources2::Add");
  }
  Check(server->Close(), "Close");
}

}  // namespace

fs::path FreshEmptyTagFile(const RunSettings& settings, std::string_view name) {
  PrepareServerThread(settings);
  fs::create_directories(settings.data_dir);
  // The version is part of the file name, so raising kTemplateVersion makes the next run build a
  // new template instead of reusing the old file.
  const fs::path original = settings.data_dir / ("engineering-empty-v" + std::to_string(kTemplateVersion) + ".ssd");
  if (!fs::exists(original)) {
    const fs::path part = original.string() + ".part";
    RemoveDatabase(part);
    MakeTemplate(part);
    fs::rename(part, original);
  }
  const fs::path copy = settings.data_dir / (std::string(name) + ".ssd");
  // copy_file fails by default when the target exists, so the older copy and its side files are
  // removed first.
  RemoveDatabase(copy);
  fs::copy_file(original, copy);
  return copy;
}

tf::ComPtr<ITFResource2> ResourceNamed(ITFEngineer2* server, std::string_view name) {
  tf::ComPtr<IDispatch> dispatch;
  Check(server->get_Resources(dispatch.Put()), "get_Resources");
  tf::ComPtr<ITFResources2> resources;
  Check(dispatch.As(resources), "QueryInterface(ITFResources2)");
  tf::Variant key = tf::Variant::FromUtf8(name);
  tf::ComPtr<ITFResource2> resource;
  Check(resources->get_Item(*key, resource.Put()), "ITFResources2::get_Item(name)");
  return resource;
}

std::string InsertEveryColumnSql(const tf::dao::TableDefInfo& layout) {
  std::string columns;
  std::string values;
  for (const tf::dao::FieldInfo& field : layout.fields) {
    columns += (columns.empty() ? "" : ", ") + Quoted(field.name);
    values += values.empty() ? "?" : ", ?";
  }
  // Example: fields A and B of table T give INSERT INTO "T" ("A", "B") VALUES (?, ?), each name
  // passed through Quoted.
  return "INSERT INTO " + Quoted(layout.name) + " (" + columns + ") VALUES (" + values + ")";
}

// E.g. 250,000 large rows give 100,000 calls, while 10,000 large rows give 10,000 calls.
long WriteCalls(const RunSettings& settings) { return std::min(settings.large_rows, 100'000L); }

}  // namespace bench
