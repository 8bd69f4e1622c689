#include "support/stringified_json.h"

#include <vector>

namespace vantrel {
namespace {

// SAX handler that appends each value to the container being read.
class OrderedBuilder : public nlohmann::json_sax<ordered_json> {
 public:
  ordered_json Take() { return std::move(root_); }

  bool null() override { return Add(nullptr); }
  bool boolean(bool value) override { return Add(value); }
  bool number_integer(number_integer_t value) override { return Add(value); }
  bool number_unsigned(number_unsigned_t value) override { return Add(value); }
  bool number_float(number_float_t value, const string_t&) override { return Add(value); }
  bool string(string_t& value) override { return Add(std::move(value)); }
  bool binary(binary_t& value) override { return Add(ordered_json::binary(std::move(value))); }
  bool start_object(std::size_t) override { return Open(ordered_json::object()); }
  bool key(string_t& value) override {
    key_ = std::move(value);
    return true;
  }
  bool end_object() override { return Close(); }
  bool start_array(std::size_t) override { return Open(ordered_json::array()); }
  bool end_array() override { return Close(); }
  bool parse_error(std::size_t, const std::string&,
                   const nlohmann::detail::exception& failure) override {
    throw static_cast<const nlohmann::detail::parse_error&>(failure);
  }

 private:
  // Appends to the open container; only the innermost one grows, so the
  // pointers to the outer ones stay valid.
  ordered_json* Append(ordered_json value) {
    if (open_.empty()) {
      root_ = std::move(value);
      return &root_;
    }
    ordered_json& parent = *open_.back();
    if (parent.is_array()) {
      auto& items = parent.get_ref<ordered_json::array_t&>();
      items.push_back(std::move(value));
      return &items.back();
    }
    // Straight onto the ordered map's vector: no search for the key.
    auto& entries =
        static_cast<ordered_json::object_t::Container&>(parent.get_ref<ordered_json::object_t&>());
    entries.emplace_back(std::move(key_), std::move(value));
    return &entries.back().second;
  }
  bool Add(ordered_json value) {
    Append(std::move(value));
    return true;
  }
  bool Open(ordered_json container) {
    open_.push_back(Append(std::move(container)));
    return true;
  }
  bool Close() {
    open_.pop_back();
    return true;
  }

  ordered_json root_;
  std::vector<ordered_json*> open_;
  std::string key_;
};

}  // namespace

ordered_json ParseStringifiedJson(std::string_view text) {
  OrderedBuilder builder;
  ordered_json::sax_parse(text, &builder);
  return builder.Take();
}

}  // namespace vantrel
