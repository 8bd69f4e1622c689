// The display values of the report page. The template is logic-less, so
// everything it shows is prepared here: section flags, counts per priority
// band, score bars, badges, and safe addresses. Texts from the page under
// test or from the AI stay texts (the template escapes them); an address
// becomes a link only when it is http(s), and a picture only when it is one
// of the run's own files (or the user's target icon).
#pragma once

#include <string>
#include <vector>

#include "report/view_inputs.h"
#include "support/json.h"

namespace vantrel::report {

// The picture shown for a persona, tester or icon that has none we may show.
inline constexpr const char* DEFAULT_PICTURE = "images/custom_persona.jpg";

// The template's data for the interactive page, the one place it is built:
// the report record's keys, `summary` (an empty object when there is none),
// `as_pdf` (false), and `view` with the display values (`interactive` true,
// `linked_pictures` false); callers flip those three for the print and the
// linked variants. The pictures of personas and testers are shipped ones
// ("images/<file>"), which the renderer copies into the run folder.
ordered_json TemplateData(const ViewInputs& inputs);

// The grade badge's colour band ("a", "b", "c", "d"; "none" without a
// grade): a critical issue never sits beside a green one.
std::string GradeLevel(const std::string& grade, bool has_critical);
// The shipped pictures ("images/<file>") that data shows, each once, in the
// order first shown; DEFAULT_PICTURE among them.
std::vector<std::string> ShownPictures(const ordered_json& data);

// The address as a link target when it is http or https, else "".
std::string SafeLink(const std::string& address);

}  // namespace vantrel::report
