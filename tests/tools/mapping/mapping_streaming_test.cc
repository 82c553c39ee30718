// The readers hand items out while they read: on a long input whose tail is
// broken, the sink has every item before the fault, and the first came while
// little of the input had been read.
#include <gtest/gtest.h>

#include <functional>
#include <istream>
#include <streambuf>
#include <string>

#include "tests/tools/mapping/recording_sink.h"
#include "tools/mapping/csv_description_reader.h"
#include "tools/mapping/input_error.h"
#include "tools/mapping/json_description_reader.h"

namespace mapping {
namespace {

constexpr int kSymbols = 20000;

// An input made piece by piece as it is read: the head, kSymbols pieces, the
// tail. Counts the bytes handed to the reader so far.
class GeneratedInput : public std::streambuf {
 public:
  GeneratedInput(std::string head, std::function<std::string(int)> piece, std::string tail)
      : head_(std::move(head)), piece_(std::move(piece)), tail_(std::move(tail)) {}

  std::size_t BytesHanded() const { return handed_; }

 protected:
  int_type underflow() override {
    if (next_ > kSymbols + 1) return traits_type::eof();
    current_ = next_ == 0 ? head_ : next_ <= kSymbols ? piece_(next_ - 1) : tail_;
    ++next_;
    handed_ += current_.size();
    setg(current_.data(), current_.data(), current_.data() + current_.size());
    return traits_type::to_int_type(current_.front());
  }

 private:
  std::string head_;
  std::function<std::string(int)> piece_;
  std::string tail_;
  std::string current_;
  int next_ = 0;
  std::size_t handed_ = 0;
};

struct Case {
  const char* name;
  std::string head;
  std::function<std::string(int)> piece;
  std::string tail;
  std::function<void(std::istream&, const std::string&, DescriptionSink&)> read;
};

TEST(MappingStreamingTest, ItemsArriveBeforeTheEndOfALongInput) {
  const Case cases[] = {
      {"json", R"({"resources": [{"name": "PLC1", "symbols": [)",
       [](int i) {
         return std::string(i == 0 ? "" : ",") + R"({"name": "S)" + std::to_string(i) + R"(", "dataType": 1})";
       },
       ", broken", &ReadJsonDescription},
      {"csv",
       "kind,resource,path,dataType,address,blockType,source,connection,visible,access,euHi,euLo,offset,size,"
       "dimensions,vextPath,dcomAddress,instanceName,moniker,version,default\nresource,PLC1,,,,,,,,,,,,,,,,,,,\n",
       [](int i) { return "symbol,PLC1,S" + std::to_string(i) + ",BOOL,,,,,,,,,,,,,,,,,\n"; }, "broken\n",
       &ReadCsvDescription},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GeneratedInput buffer(c.head, c.piece, c.tail);
    std::istream in(&buffer);
    RecordingSink sink;
    std::size_t read_at_first_symbol = 0;
    sink.after_item = [&] {
      if (sink.items.size() == 2) read_at_first_symbol = buffer.BytesHanded();
    };
    EXPECT_THROW(c.read(in, "plant", sink), InputError);
    EXPECT_EQ(sink.items.size(), static_cast<std::size_t>(kSymbols) + 1);
    EXPECT_LT(read_at_first_symbol, buffer.BytesHanded() / 100);
  }
}

}  // namespace
}  // namespace mapping
