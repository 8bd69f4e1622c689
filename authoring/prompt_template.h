// The prompt template files of the static folder's prompts/ folder: dollar
// templates ("$name" or "${name}", "$$" for a dollar sign) filled strictly,
// so a template that names a value the code does not supply is refused
// instead of reaching the AI with a hole in it.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>

namespace vantrel {

// STATIC_PATH/prompts/<file_name>
std::filesystem::path PromptTemplatePath(const std::string& file_name);

// The template file's text (UTF-8).
std::string ReadPromptTemplate(const std::filesystem::path& path);

// Every placeholder of text replaced by its value. Raises for a placeholder
// that values lacks and for a '$' that starts no placeholder.
std::string FillPromptTemplate(std::string_view text,
                               const std::map<std::string, std::string>& values);

}  // namespace vantrel
