// get_properties_L_vs_S and put_properties_L_vs_S: GetProperties and
// PutProperties of IUpdate2 for the members of a block of 1,000 members, by
// their full element names, must cost the same however large the tag file
// (each finds its row from the block's level-1 row).
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/attribute_figures.h"
#include "bench/name_space_data.h"
#include "tfplatform/com/unique_bstr.h"
#include "tfplatform/com/unique_safearray.h"
#include "tfplatform/com/unique_variant.h"
#include "tfserver/tfserver.h"

namespace bench {
namespace {

namespace fs = std::filesystem;

// Calls per side and repetition, taking the block's members in turn.
constexpr int kReads = 5'000;
constexpr int kWrites = 1'000;

// Builds a zero-based VT_I4 safe array holding `values` in order and hands it to a Variant;
// SafeArrayPutElement copies each LONG in, and any failure throws through Check.
tf::Variant LongArray(const std::vector<LONG>& values) {
  tf::SafeArray array = tf::SafeArray::CreateVector(VT_I4, 0, static_cast<ULONG>(values.size()));
  for (std::size_t i = 0; i < values.size(); ++i) {
    LONG index = static_cast<LONG>(i);
    LONG value = values[i];
    Check(SafeArrayPutElement(array.Get(), &index, &value), "SafeArrayPutElement");
  }
  return tf::Variant(std::move(array));
}

// Same shape with VT_VARIANT elements: each LONG is wrapped in a Variant that SafeArrayPutElement
// copies, so the local can go at the end of the iteration. The const_cast is only for the API's
// non-const pointer. Writes pairs this array with its ids by position, ACCESS_READABLE with
// ATTRIBUTE_ACCESS and ITEM_VISIBLE with ATTRIBUTE_VISIBLE.
tf::Variant VariantArray(const std::vector<LONG>& values) {
  tf::SafeArray array = tf::SafeArray::CreateVector(VT_VARIANT, 0, static_cast<ULONG>(values.size()));
  for (std::size_t i = 0; i < values.size(); ++i) {
    LONG index = static_cast<LONG>(i);
    tf::Variant value(values[i]);
    Check(SafeArrayPutElement(array.Get(), &index, const_cast<VARIANT*>(value.Get())), "SafeArrayPutElement");
  }
  return tf::Variant(std::move(array));
}

// Converts each member's full name to a Bstr once, before any server is opened, so no conversion
// falls inside a timed loop.
std::vector<tf::Bstr> MemberNames(const fs::path& file) {
  std::vector<tf::Bstr> names;
  for (const BlockMember& member : MiddleBlockMembers(file).members)
    names.push_back(tf::Bstr::FromUtf8(member.full_name));
  return names;
}

// Every attribute a member has a column for.
double Reads(const OpenServer& server, const std::vector<tf::Bstr>& names) {
  // Built before the stopwatch starts, as is the empty variant, so each timed call pays only for
  // GetProperties itself.
  const tf::Variant ids =
      LongArray({ATTRIBUTE_DATATYPE, ATTRIBUTE_ACCESS, ATTRIBUTE_EUHI, ATTRIBUTE_EULO, ATTRIBUTE_ADDRESS,
                 ATTRIBUTE_CONNECTION, ATTRIBUTE_VISIBLE, ATTRIBUTE_BLOCKTYPE, ATTRIBUTE_SIZE, ATTRIBUTE_OFFSET});
  const tf::Variant no_id;
  Stopwatch watch;
  // Members are taken in turn by i modulo their count: with 1,000 names, 5,000 reads ask about
  // each member five times.
  for (int i = 0; i < kReads; ++i) {
    tf::Variant values;
    tf::Variant errors;
    Check(server.Update()->GetProperties(names[static_cast<std::size_t>(i) % names.size()].Get(), *no_id, 1, *ids,
                                         values.Put(), errors.Put()),
          "IUpdate2::GetProperties");
  }
  // Seconds per call, so the two sides compare call for call.
  return watch.Seconds() / kReads;
}

// Access and visibility of each member, each call an operation of its own
// (one commit), on a fresh copy of the data set.
double Writes(const fs::path& original, const fs::path& copy, const std::vector<tf::Bstr>& names) {
  // Each repetition starts from the original file, so the previous repetition's writes never carry
  // over; copying and opening stay outside the stopwatch.
  CopyTagFile(original, copy);
  const OpenServer server(copy);
  const tf::Variant ids = LongArray({ATTRIBUTE_ACCESS, ATTRIBUTE_VISIBLE});
  const tf::Variant values = VariantArray({ACCESS_READABLE, ITEM_VISIBLE});
  const tf::Variant no_id;
  Stopwatch watch;
  // With 1,000 names, 1,000 writes change each member once. The server is closed when it goes out
  // of scope, after the time is taken.
  for (int i = 0; i < kWrites; ++i) {
    tf::Variant errors;
    Check(server.Update()->PutProperties(names[static_cast<std::size_t>(i) % names.size()].Get(), *no_id, 1, *ids,
                                         *values, errors.Put()),
          "IUpdate2::PutProperties");
  }
  return watch.Seconds() / kWrites;
}

// Member names are read before the servers open. Both servers then stay open over all repetitions,
// so only the calls are repeated.
std::vector<Sample> MeasureReads(const RunSettings& settings) {
  PrepareServerThread(settings);
  const fs::path large_file = NameSpaceTagFile(settings, settings.name_space_large);
  const fs::path small_file = NameSpaceTagFile(settings, settings.name_space_small);
  const std::vector<tf::Bstr> large_names = MemberNames(large_file);
  const std::vector<tf::Bstr> small_names = MemberNames(small_file);
  const OpenServer large(large_file);
  const OpenServer small(small_file);
  std::vector<Sample> samples;
  for (int r = 0; r < settings.repeat; ++r) {
    samples.push_back(Alternate(
        r, [&] { return Reads(large, large_names); }, [&] { return Reads(small, small_names); }));
  }
  return samples;
}

std::vector<Sample> MeasureWrites(const RunSettings& settings) {
  PrepareServerThread(settings);
  const fs::path large_file = NameSpaceTagFile(settings, settings.name_space_large);
  const fs::path small_file = NameSpaceTagFile(settings, settings.name_space_small);
  const std::vector<tf::Bstr> large_names = MemberNames(large_file);
  const std::vector<tf::Bstr> small_names = MemberNames(small_file);
  // One copy path per side, reused by every repetition, since Writes copies the original over it
  // each time.
  const fs::path large_copy = settings.data_dir / "put-properties-large.ssd";
  const fs::path small_copy = settings.data_dir / "put-properties-small.ssd";
  std::vector<Sample> samples;
  for (int r = 0; r < settings.repeat; ++r) {
    samples.push_back(Alternate(
        r, [&] { return Writes(large_file, large_copy, large_names); },
        [&] { return Writes(small_file, small_copy, small_names); }));
  }
  return samples;
}

}  // namespace

Figure GetPropertiesFigure() { return Figure{"get_properties_L_vs_S", 2.0, "large", "small", MeasureReads}; }

Figure PutPropertiesFigure() { return Figure{"put_properties_L_vs_S", 2.0, "large", "small", MeasureWrites}; }

}  // namespace bench
