// The one bound on how deeply the JSON the program reads may nest. Every
// value read from a file or a service is parsed through ParseJson, which
// refuses one nested deeper than MAX_JSON_DEPTH while it is read, so that
// no later step (a copy, a comparison, the file writer, a checksum) ever
// recurses over an unbounded value, and memory stays linear in the input.
#pragma once

#include <string>
#include <utility>

#include "support/errors.h"
#include "support/json.h"

namespace vantrel {

// Far deeper than any record, answer or configuration of ours nests, and
// shallow enough for every recursive step to stay well within the stack.
inline constexpr int MAX_JSON_DEPTH = 512;

// JSON nested deeper than MAX_JSON_DEPTH; the message names its source.
class JsonDepthError : public Error {
 public:
  explicit JsonDepthError(const std::string& source);
};

// Json::parse(input, nullptr, allow_exceptions) (text, a stream, a pair of
// iterators) that raises JsonDepthError naming source (a file's path, a
// service's name) at the first object or array beyond MAX_JSON_DEPTH.
template <class Json = ordered_json, class Input>
Json ParseJson(Input&& input, const std::string& source, bool allow_exceptions = true) {
  const typename Json::parser_callback_t bound =
      [&source](int depth, typename Json::parse_event_t event, Json&) {
        // depth counts the containers around the one that starts
        const bool starts =
            event == Json::parse_event_t::object_start || event == Json::parse_event_t::array_start;
        if (starts && depth >= MAX_JSON_DEPTH) throw JsonDepthError(source);
        return true;
      };
  return Json::parse(std::forward<Input>(input), bound, allow_exceptions);
}

}  // namespace vantrel
