// The services' documented rules as the fake enforces them, each refusal in
// the service's own status and error body: which models exist (the
// scenario's list or the built-in one), the parameters a model takes, image
// sides and bytes, and the total request size. Also the list endpoints.
#pragma once

#include <string>
#include <utility>

#include "tools/fake_ai/scenario.h"
#include "tools/fake_ai/wire_format.h"

namespace vantrel::fake_ai {

// Raises Refusal for a request the service would refuse.
void CheckRequest(Service service, const std::string& model, const ordered_json& body,
                  const Prompt& prompt, std::size_t body_bytes, const Scenario& scenario);

// The list endpoint's status and body.
std::pair<int, std::string> ModelListAnswer(Service service, const Scenario& scenario);

// The list a service's calls are checked against; nothing for Azure, whose
// deployments the fake does not list.
const ModelList* ModelsOf(Service service, const Scenario& scenario);

}  // namespace vantrel::fake_ai
