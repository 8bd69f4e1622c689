// Values fixed by the build (CMake cache settings of ai/), not by the user.
#pragma once

#include <filesystem>
#include <string>

namespace vantrel {

// The Google service-account key used when no credentials are given;
// a relative build setting is taken from WORKING_PATH.
std::filesystem::path DefaultServiceAccountFile();

// The Vertex AI project: the build setting, or when that is empty the
// project of the service-account key file.
std::string VertexProjectId(const std::string& key_file_project);

// Azure OpenAI endpoints must have a host ending with this.
inline constexpr const char* AZURE_HOST_SUFFIX = ".openai.azure.com";

}  // namespace vantrel
